#include "reference/ReferenceList.h"

#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QString>
#include <QTableView>

#include <string_view>
#include <vector>

namespace {

struct Row {
    int32_t id;
    int32_t distance;
    int64_t julianDay;
    int32_t secondOfDay;
    std::string label, from, to, purpose;
};

QString toQ(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString shortFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

class Model final : public QAbstractTableModel {
public:
    std::vector<Row> rows;
    QString dateFormat = shortFormat();

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const headings[] = {"Date", "Description", "Tarvo"};
        return QString::fromLatin1(headings[section]);
    }
    QString text(int row, int column) const {
        const Row& r = rows[size_t(row)];
        switch (column) {
            case 0: return QLocale().toString(QDate::fromJulianDay(r.julianDay), dateFormat);
            case 1: {
                std::string description = r.label;
                if (!r.to.empty() && !r.from.empty()) description += " ( " + r.from + " - " + r.to + " ) ";
                if (!r.purpose.empty()) description += ": " + r.purpose;
                return toQ(description).trimmed();
            }
            default: return QString::number(r.distance);
        }
    }
    void replace(std::vector<Row> replacement) {
        beginResetModel();
        rows = std::move(replacement);
        endResetModel();
    }
};

int digits(const unsigned char* p, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (p[i] - '0');
    return value;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

}  // namespace

struct ReferenceList::Impl {
    std::string path;
    QTableView view;
    Model model;
    int64_t total = 0;
    int64_t vehicleTotal = 0;
};

ReferenceList::ReferenceList(std::string documentPath) : d(std::make_unique<Impl>()) {
    d->path = std::move(documentPath);
    d->view.setWindowTitle(QStringLiteral("Reference"));
    d->view.resize(640, 430);
    d->view.verticalHeader()->hide();
    d->view.verticalHeader()->setDefaultSectionSize(20);
    d->view.setSelectionBehavior(QAbstractItemView::SelectRows);
    d->view.setSelectionMode(QAbstractItemView::SingleSelection);
    d->view.setModel(&d->model);
    d->view.setColumnWidth(0, 120);
    d->view.setColumnWidth(1, 430);
    d->view.setColumnWidth(2, 70);
}

ReferenceList::~ReferenceList() { d->view.setModel(nullptr); }

int ReferenceList::fill(int32_t vehicleId, const std::string& filter) {
    const int selected = selectedRow();
    const int32_t selectedId = selected >= 0 ? idAt(selected) : -1;

    const QString needle = toQ(filter);
    const bool all = filter == "All";
    const bool thisYear = filter == "This Year";
    const int64_t yearStart = QDate(QDate::currentDate().year(), 1, 1).toJulianDay();
    const int64_t yearEnd = QDate(QDate::currentDate().year(), 12, 31).toJulianDay();

    std::vector<Row> rows;
    int64_t total = 0, vehicleTotal = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(d->path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* stmt = nullptr;
    const std::string sql =
        "SELECT id, from_loc, to_loc, label, date, memo, odo_start, odo_end, purpose, vehicle_id FROM trip "
        "WHERE vehicle_id=" + std::to_string(vehicleId) + " ORDER BY date ASC";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    int64_t lastDay = -1;
    QString longDate;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* date = sqlite3_column_text(stmt, 4);
        int64_t julianDay = 0;
        int32_t second = 0;
        if (date && sqlite3_column_bytes(stmt, 4) >= 10) {
            julianDay = QDate(digits(date, 4), digits(date + 5, 2), digits(date + 8, 2)).toJulianDay();
            if (sqlite3_column_bytes(stmt, 4) >= 19)
                second = digits(date + 11, 2) * 3600 + digits(date + 14, 2) * 60 + digits(date + 17, 2);
        }
        const int64_t start = sqlite3_column_int64(stmt, 6);
        const int64_t end = sqlite3_column_int64(stmt, 7);
        vehicleTotal += end - start;
        if (thisYear) {
            if (julianDay < yearStart || julianDay > yearEnd) continue;
        } else if (!all) {
            if (julianDay != lastDay) {
                longDate = QLocale().toString(QDate::fromJulianDay(julianDay), QLocale::LongFormat);
                lastDay = julianDay;
            }
            const QString text = longDate + ' ' + toQ(columnText(stmt, 1)) + ' ' + toQ(columnText(stmt, 3)) + ' ' +
                                 toQ(columnText(stmt, 5)) + ' ' + QString::number(end) + ' ' +
                                 QString::number(start) + ' ' + toQ(columnText(stmt, 8)) + ' ' +
                                 toQ(columnText(stmt, 2));
            if (!text.contains(needle, Qt::CaseInsensitive)) continue;
        }
        Row row{int32_t(sqlite3_column_int(stmt, 0)), int32_t(end - start), julianDay, second,
                columnText(stmt, 3), columnText(stmt, 1), columnText(stmt, 2), columnText(stmt, 8)};
        total += row.distance;
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    d->model.replace(std::move(rows));
    d->total = total;
    d->vehicleTotal = vehicleTotal;
    for (int row = 0; selectedId >= 0 && row < rowCount(); ++row)
        if (idAt(row) == selectedId) select(row);
    return rowCount();
}

void ReferenceList::show() { d->view.show(); }

int ReferenceList::rowCount() const { return int(d->model.rows.size()); }

int64_t ReferenceList::visibleTotal() const { return d->total; }

int64_t ReferenceList::vehicleTotal() const { return d->vehicleTotal; }

int32_t ReferenceList::idAt(int row) const { return d->model.rows[size_t(row)].id; }

void ReferenceList::select(int row) {
    d->view.selectionModel()->setCurrentIndex(d->model.index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ReferenceList::selectedRow() const {
    const auto rows = d->view.selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

std::string ReferenceList::cellText(int row, int column) const {
    return d->model.text(row, column).toStdString();
}

bool ReferenceList::execute(const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(d->path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
