/*
 * Builds a table from rows that share the table's style and hands them out one at a time for page
 * flow. An index walks the body rows. On a new page the header goes first as a mirror. After the
 * last row, or when a row no longer fits beside the footer, the footer goes out as a mirror.
 * Column settings reach body, header and footer rows alike.
 */
#include "layout/LYTTable.h"

#include "layout/LYTMirrorContent.h"
#include "platform/Exceptions.h"

std::shared_ptr<LYTTableRow> LYTTable::newRow(
    const std::vector<std::string>& texts, const std::shared_ptr<platform::Dictionary>& attributes) {
    auto r = LYTObject::make<LYTTableRow>();
    // Table style goes in first and the row's own attributes after, so they override table keys of
    // the same name.
    r->inheritDefaults(shared_from_this());
    if (attributes)
        for (const platform::Variant& key : attributes->Keys())
            r->properties->Value(key, attributes->Value(key));
    r->BuildCellList(texts);
    return r;
}

void LYTTable::AddRowData(const std::vector<std::string>& texts,
                          const std::shared_ptr<platform::Dictionary>& attributes) {
    row.push_back(newRow(texts, attributes));
}

void LYTTable::SetHeaderData(const std::vector<std::string>& texts) {
    header = newRow(texts, nullptr);
}

std::shared_ptr<LYTContent> LYTTable::getHeaderContent() {
    if (!header) return nullptr;
    return LYTMirrorContent::initWithContent(header);
}

template <class F>
void LYTTable::eachRow(F f) {
    for (auto& r : row) f(*r);
    if (header) f(*header);
    if (footer) f(*footer);
}

void LYTTable::AutoSize(double width, double height, const std::shared_ptr<LYTRuler>& ruler) {
    eachRow([&](LYTTableRow& r) { r.AutoSize(width, height, ruler); });
}

void LYTTable::setColumnWidth(int32_t column, double width) {
    eachRow([&](LYTTableRow& r) {
        if (column >= 0 && static_cast<size_t>(column) < r.cell.size()) r.cell[column]->width = width;
    });
}

void LYTTable::setColumnAlignment(int32_t column, int32_t alignment) {
    eachRow([&](LYTTableRow& r) {
        if (column >= 0 && static_cast<size_t>(column) < r.cell.size())
            r.cell[column]->alignment = alignment;
    });
}

// A negative index also counts as exhausted.
bool LYTTable::IsEOF() { return index < 0 || static_cast<size_t>(index) >= row.size(); }

double LYTTable::NextRowHeight() {
    if (IsEOF()) return 0.0;
    return row[index]->getHeight();
}

std::shared_ptr<LYTContent> LYTTable::NextContent(double height, bool newPage) {
    // On a new page only the header is offered, and body rows wait for a call with newPage false;
    // a header taller than the height gives nil.
    if (newPage && header) {
        if (height >= header->getHeight()) return LYTMirrorContent::initWithContent(header);
        return nullptr;
    }
    if (IsEOF()) {
        // Past the last row the index no longer moves, so each call returns a fresh footer mirror.
        if (footer) return LYTMirrorContent::initWithContent(footer);
        return nullptr;
    }
    auto next = row[index];
    if (footer) {
        // Row and footer together must stay strictly below the offered height.
        if (next->getHeight() + footer->getHeight() < height) {
            ++index;
            return next;
        }
        // For example, with a row of 1.0, a footer of 0.5 and a height of 1.4, the footer is
        // returned: 1.5 is not below 1.4, but 0.5 is.
        if (footer->getHeight() < height) return LYTMirrorContent::initWithContent(footer);
        return nullptr;
    }
    // Without a footer, a row exactly as tall as the offered height still fits.
    if (height >= next->getHeight()) {
        ++index;
        return next;
    }
    return nullptr;
}
