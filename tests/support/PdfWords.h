#pragma once
// Reads a printed PDF the way a user sees it: the words of a page with
// their boxes in points from the paper's top-left corner (pdftotext -bbox).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace pdftest {

// What the command writes to its standard output.
inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    return out;
}

struct Word {
    std::string text;
    double xMin, yMin, xMax;
};

// The words of one page (1-based) with their boxes, in the PDF's order.
inline std::vector<Word> words(const std::filesystem::path& pdf, int page) {
    const std::string xml = run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf.string() + "' -");
    std::vector<Word> found;
    const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
        found.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return found;
}

// The words of a page in reading order: printed line by printed line from
// the top (words within 2 points of height share a line), each from the left.
inline std::vector<Word> readingOrder(const std::filesystem::path& pdf, int page) {
    auto all = words(pdf, page);
    std::stable_sort(all.begin(), all.end(), [](const Word& a, const Word& b) {
        return a.yMin + 2 < b.yMin || (std::abs(a.yMin - b.yMin) <= 2 && a.xMin < b.xMin);
    });
    return all;
}

// The first word with exactly this text, or nil.
inline const Word* find(const std::vector<Word>& in, const std::string& text) {
    for (const auto& w : in)
        if (w.text == text) return &w;
    return nullptr;
}

}  // namespace pdftest
