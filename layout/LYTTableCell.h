#pragma once
// One cell of a table row: its text, width in inches and alignment
// (0 left, 1 centre, 2 right; any other value draws as left).
#include <cstdint>
#include <string>

class LYTTableCell {
public:
    std::string text;
    double width = 0.0;
    int32_t alignment = 0;
};
