#pragma once
// One page of a layout document: the boxes placed on it and mirrors of the
// document's headers and footers, drawn through the document's ruler.
#include <vector>

#include "layout/LYTContent.h"

class LYTDocument;

class LYTPage : public LYTObject {
public:
    std::weak_ptr<LYTDocument> owner;  // never set by the kit
    std::vector<std::shared_ptr<LYTContent>> content;
    std::vector<std::shared_ptr<LYTContent>> header;
    std::vector<std::shared_ptr<LYTContent>> footer;
    std::shared_ptr<LYTRuler> ruler;

    // Draws headers, footers, then contents with the page's top-left corner
    // at device pixel (x, y). The ruler argument is not used: the page
    // draws through its own.
    bool Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                const std::shared_ptr<LYTRuler>& unusedRuler) override;
};
