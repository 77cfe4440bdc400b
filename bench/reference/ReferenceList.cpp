/*
 * Lists one vehicle's trips from a SQLite trip document in a bare Qt table. fill opens the file,
 * reads the vehicle's trips in date order, keeps those that match "This Year", "All" or a
 * case-insensitive search text, and swaps them into the model in a single reset. Rows hold plain
 * numbers plus ids into a Texts pool, so a place name that repeats is stored once; the model
 * builds each cell's text only when the cell is asked for. fill and execute each open and close
 * their own connection, so a write made through execute shows only after the next fill.
 */
#include "reference/ReferenceList.h"

#include <sqlite3.h>

#include <QAbstractTableModel>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPalette>
#include <QString>
#include <QTableView>

#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// One listed trip: plain values, its texts by number.
struct Row {
    int32_t id;
    int32_t distance;
    int32_t julianDay;
    int32_t secondOfDay;
    uint32_t label, from, to, purpose;
};

// Each distinct text once; text 0 is the empty text.
class Texts {
public:
    Texts() { clear(); }
    // NULL or empty text gets id 0, which is why a Row can test an id for presence. Otherwise
    // known bytes return their id and new bytes get the next one: "Home", "Office 3", "Home" give
    // 1, 2, 1.
    uint32_t id(const unsigned char* text, int bytes) {
        if (!text || bytes <= 0) return 0;
        const std::string_view view(reinterpret_cast<const char*>(text), size_t(bytes));
        const auto found = mIds.find(view);
        if (found != mIds.end()) return found->second;
        const auto id = uint32_t(mTexts.size());
        // The key views the pool's own copy, not SQLite's buffer, which becomes invalid at the
        // next step.
        mIds.emplace(mTexts.emplace_back(view), id);
        return id;
    }
    const std::string& text(uint32_t id) const { return mTexts[id]; }
    // Entry 0 is put back so text(0) stays valid and means the empty text.
    void clear() {
        mIds.clear();
        mTexts.clear();
        mTexts.emplace_back();
    }

private:
    std::deque<std::string> mTexts;  // never moves a text: the keys point into it
    std::unordered_map<std::string_view, uint32_t> mIds;
};

QString toQ(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A two-digit year is widened: "M/d/yy" becomes "M/d/yyyy"; a format that already has "yyyy" is
// left as it is.
QString shortFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

class Model final : public QAbstractTableModel {
public:
    std::vector<Row> rows;
    Texts texts;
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
    // The description is the label, then " ( from - to ) " only when both places are present, then
    // ": purpose"; trimming drops the edge spaces. "Commute", "Home", "Office 3", "Work" give
    // "Commute ( Home - Office 3 ) : Work".
    QString text(int row, int column) const {
        const Row& r = rows[size_t(row)];
        switch (column) {
            case 0: return QLocale().toString(QDate::fromJulianDay(r.julianDay), dateFormat);
            case 1: {
                std::string description = texts.text(r.label);
                if (r.to && r.from)
                    description += " ( " + texts.text(r.from) + " - " + texts.text(r.to) + " ) ";
                if (r.purpose) description += ": " + texts.text(r.purpose);
                return toQ(description).trimmed();
            }
            default: return QString::number(r.distance);
        }
    }
    // Rows and their text pool change together inside one reset, so the view never pairs new rows
    // with old text ids.
    void replace(std::vector<Row>&& replacement, Texts&& replacementTexts) {
        beginResetModel();
        rows = std::move(replacement);
        texts = std::move(replacementTexts);
        endResetModel();
    }
};

// Reads count ASCII digits without checking them; it is used at fixed places of "YYYY-MM-DD
// HH:MM:SS".
int digits(const unsigned char* p, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value * 10 + (p[i] - '0');
    return value;
}

// A NULL column gives an empty view; the view is valid only until the next step or finalize.
std::string_view columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string_view();
}

// Opens the document as the program does: no locking of the connection's
// own on every call, a busy timeout, and a first read of the schema.
sqlite3* openDocument(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 3000);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_stmt* probe = nullptr;
    // The probe reads the schema, so a file that is not a usable database fails here rather than
    // at the first query.
    const bool ok = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr) == SQLITE_OK &&
                    sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Gives 0 when preparing fails, when there is no row, or when the value is NULL, as max(id) is on
// an empty trip table.
int64_t singleNumber(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int64_t value = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

}  // namespace

// total sums the distances of the listed rows; vehicleTotal sums every trip of the vehicle,
// whatever the filter.
struct ReferenceList::Impl {
    std::string path;
    QTableView view;
    Model model;
    int64_t total = 0;
    int64_t vehicleTotal = 0;
};

ReferenceList::ReferenceList(std::string documentPath) : d(std::make_unique<Impl>()) {
    d->path = std::move(documentPath);
    QTableView& view = d->view;
    view.setWindowTitle(QStringLiteral("Reference"));
    view.resize(640, 430);
    // Fixed row heights: the view keeps no layout item per row.
    view.verticalHeader()->hide();
    view.verticalHeader()->setMinimumSectionSize(1);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setShowGrid(false);
    view.setWordWrap(false);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every other row tinted, in the program's colour.
    QPalette palette = view.palette();
    // The bench's first-frame check looks for this tint to tell that rows are drawn.
    palette.setColor(QPalette::AlternateBase, QColor(0xF1, 0xF5, 0xFA));
    view.setPalette(palette);
    view.setAlternatingRowColors(true);
    view.setModel(&d->model);
    view.setColumnWidth(0, 120);
    view.setColumnWidth(1, 430);
    view.setColumnWidth(2, 70);
}

// Members are destroyed in reverse order, model before view, so the view is detached first and
// never holds a destroyed model.
ReferenceList::~ReferenceList() { d->view.setModel(nullptr); }

int ReferenceList::fill(int32_t vehicleId, const std::string& filter) {
    // The reset clears the selection, so the selected trip's id is kept here and selected again
    // after the rows are replaced.
    const int selected = selectedRow();
    const int32_t selectedId = selected >= 0 ? idAt(selected) : -1;

    const QString needle = QString::fromStdString(filter);
    const bool all = filter == "All";
    const bool thisYear = filter == "This Year";
    const int64_t yearStart = QDate(QDate::currentDate().year(), 1, 1).toJulianDay();
    const int64_t yearEnd = QDate(QDate::currentDate().year(), 12, 31).toJulianDay();

    sqlite3* db = openDocument(d->path);
    if (!db) return -1;
    std::vector<Row> rows;
    // Room for every trip of the document (its largest id is found without
    // a scan): pages that no row reaches are never touched, and no row is
    // ever moved.
    rows.reserve(size_t(std::max<int64_t>(0, singleNumber(db, "SELECT max(id) FROM trip"))));
    Texts texts;
    int64_t total = 0, vehicleTotal = 0;
    sqlite3_stmt* stmt = nullptr;
    const std::string sql =
        "SELECT id, from_loc, to_loc, label, date, memo, odo_start, odo_end, purpose, vehicle_id FROM trip "
        "WHERE vehicle_id=" + std::to_string(vehicleId) + " ORDER BY date ASC";
    // If preparing fails, stmt stays null, the loop is skipped, and the list is replaced with no
    // rows.
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    int64_t lastDay = -1;
    std::string longDate;
    std::string searched;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* date = sqlite3_column_text(stmt, 4);
        int32_t julianDay = 0;
        int32_t second = 0;
        // The date is read by position: a time part "14:30:00" gives 52200 seconds. A NULL date or
        // one shorter than 10 bytes gives day 0 and second 0.
        if (date && sqlite3_column_bytes(stmt, 4) >= 10) {
            julianDay = int32_t(QDate(digits(date, 4), digits(date + 5, 2), digits(date + 8, 2)).toJulianDay());
            if (sqlite3_column_bytes(stmt, 4) >= 19)
                second = digits(date + 11, 2) * 3600 + digits(date + 14, 2) * 60 + digits(date + 17, 2);
        }
        const int64_t start = sqlite3_column_int64(stmt, 6);
        const int64_t end = sqlite3_column_int64(stmt, 7);
        // Added before any filtering, so it covers all of the vehicle's trips; the bench compares
        // it with the program's "Total:".
        vehicleTotal += end - start;
        if (thisYear) {
            if (julianDay < yearStart || julianDay > yearEnd) continue;
        } else if (!all) {
            // Rows come in date order, so trips on the same day reuse the long date.
            if (julianDay != lastDay) {
                longDate = QLocale().toString(QDate::fromJulianDay(julianDay), QLocale::LongFormat).toStdString();
                lastDay = julianDay;
            }
            // The text searched is the long date, from, label, memo, end, start, purpose and to,
            // joined by spaces. The needle may match anywhere in it, so "place 12" also keeps
            // "Place 120".
            searched = longDate;
            const auto add = [&](std::string_view part) {
                searched += ' ';
                searched += part;
            };
            for (const int column : {1, 3, 5}) add(columnText(stmt, column));
            add(std::to_string(end));
            add(std::to_string(start));
            for (const int column : {8, 2}) add(columnText(stmt, column));
            if (!toQ(searched).contains(needle, Qt::CaseInsensitive)) continue;
        }
        const auto text = [&](int column) {
            return texts.id(sqlite3_column_text(stmt, column), sqlite3_column_bytes(stmt, column));
        };
        // Texts are pooled only for kept rows, so the pool holds only the texts of listed trips.
        rows.push_back(Row{int32_t(sqlite3_column_int(stmt, 0)), int32_t(end - start), julianDay, second, text(3),
                           text(1), text(2), text(8)});
        total += end - start;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    d->model.replace(std::move(rows), std::move(texts));
    d->total = total;
    d->vehicleTotal = vehicleTotal;
    // If the trip is gone or filtered out, nothing is selected.
    for (int row = 0; selectedId >= 0 && row < rowCount(); ++row)
        if (idAt(row) == selectedId) select(row);
    return rowCount();
}

void ReferenceList::show() { d->view.show(); }

int ReferenceList::rowCount() const { return int(d->model.rows.size()); }

int64_t ReferenceList::visibleTotal() const { return d->total; }

int64_t ReferenceList::vehicleTotal() const { return d->vehicleTotal; }

// row must be in 0 .. rowCount() - 1.
int32_t ReferenceList::idAt(int row) const { return d->model.rows[size_t(row)].id; }

void ReferenceList::select(int row) {
    d->view.selectionModel()->setCurrentIndex(d->model.index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The view allows a single selection, so this is its row or -1.
int ReferenceList::selectedRow() const {
    const auto rows = d->view.selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// The same text the view shows, so the bench can compare it with the program's cells.
std::string ReferenceList::cellText(int row, int column) const {
    return d->model.text(row, column).toStdString();
}

// Runs on its own connection and closes it; sqlite3_close does nothing with a null connection.
bool ReferenceList::execute(const std::string& sql) {
    sqlite3* db = openDocument(d->path);
    const bool ok = db && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}
