#pragma once
// A table of text rows that spans pages: body rows handed out one by one,
// an optional header row (as a new mirror whenever a new page begins) and
// an optional footer row (a mirror, in place of a row that no longer fits
// together with it).
#include <vector>

#include "layout/LYTSpannable.h"
#include "layout/LYTTableRow.h"

class LYTTable : public LYTSpannable {
public:
    std::vector<std::shared_ptr<LYTTableRow>> row;
    std::shared_ptr<LYTTableRow> header;
    std::shared_ptr<LYTTableRow> footer;  // set by the client directly
    int32_t index = 0;                    // next body row to hand out

    std::shared_ptr<LYTContent> NextContent(double height, bool newPage) override;
    bool IsEOF() override;
    double NextRowHeight() override;

    // Appends a body row with the table's style, then attributes (may be
    // nil) on top, and one cell per text.
    virtual void AddRowData(const std::vector<std::string>& texts,
                            const std::shared_ptr<platform::Dictionary>& attributes);
    // Sizes every row (body rows, header, footer) to width and one line.
    virtual void AutoSize(double width, double height, const std::shared_ptr<LYTRuler>& ruler);
    // Set one column's cell in every row; rows without that column are
    // left alone.
    virtual void setColumnWidth(int32_t column, double width);
    virtual void setColumnAlignment(int32_t column, int32_t alignment);
    virtual void SetHeaderData(const std::vector<std::string>& texts);
    // A new mirror of the header, or nil without one.
    virtual std::shared_ptr<LYTContent> getHeaderContent();

private:
    std::shared_ptr<LYTTableRow> newRow(const std::vector<std::string>& texts,
                                        const std::shared_ptr<platform::Dictionary>& attributes);
    template <class F>
    void eachRow(F f);
};
