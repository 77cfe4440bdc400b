#pragma once
// A print layout document: flows content boxes onto pages like lines of
// text, takes its page size and margins from the printer settings, repeats
// its headers and footers on every page appended after them, and places
// page-spanning sources (tables) piece by piece. Lengths are inches.
#include <memory>
#include <vector>

#include "layout/LYTContent.h"
#include "layout/LYTPage.h"
#include "layout/LYTRuler.h"
#include "layout/LYTSpannable.h"

namespace platform {
class PrinterSetup;
}

class LYTDocument : public std::enable_shared_from_this<LYTDocument> {
public:
    virtual ~LYTDocument() = default;

    // A new document with its Constructor run.
    static std::shared_ptr<LYTDocument> make();

    std::vector<std::shared_ptr<LYTPage>> Page;
    std::shared_ptr<LYTObject> defaults;  // page size and margins
    std::shared_ptr<LYTRuler> ruler;
    bool dynamicHeight = false;  // grow the page instead of breaking it

    virtual void AppendContent(const std::shared_ptr<LYTContent>& content);
    virtual void AppendSpannable(const std::shared_ptr<LYTSpannable>& source);
    virtual void Constructor();
    virtual void setMargin(double x);
    virtual double availableContentWidth();
    virtual void setupForPrinter(const platform::PrinterSetup& settings);
    virtual void AppendHeader(const std::shared_ptr<LYTContent>& content);
    virtual void AppendFooter(const std::shared_ptr<LYTContent>& content);
    // The width and height that a whole empty page offers to content.
    virtual void availableArea(double& width, double& height);

protected:
    virtual std::shared_ptr<LYTPage> AppendPage();

private:
    double margin(const char* key);
    double headerHeight();
    double footerHeight();

    std::vector<std::shared_ptr<LYTContent>> header;
    std::vector<std::shared_ptr<LYTContent>> footer;
    double mFlowX = 0.0;
    double mFlowY = 0.0;
    double mLineHeight = 0.0;
};
