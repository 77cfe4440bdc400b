#pragma once
// One line of text divided into cells side by side. Sizes itself to the
// width given and one line of its font; draws each cell's text left,
// centred or right within the cell, condensing what does not fit.
#include <vector>

#include "layout/LYTContent.h"
#include "layout/LYTTableCell.h"

class LYTTableRow : public LYTContent {
public:
    std::vector<std::shared_ptr<LYTTableCell>> cell;

    bool Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                const std::shared_ptr<LYTRuler>& ruler) override;
    void AutoSize(double width, double height, const std::shared_ptr<LYTRuler>& ruler) override;
    virtual void BuildCellList(const std::vector<std::string>& texts);
};
