#include "layout/LYTDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/LYTMirrorContent.h"
#include "layout/LYTTable.h"
#include "platform/Exceptions.h"
#include "platform/PrinterSetup.h"

namespace {
// Lengths closer than this count as equal in the fit tests. Row heights such
// as 14/72 inch have no exact binary form, and a running sum of them drifts by
// a few units in the last place: without the slack a row ending exactly on the
// bottom limit would be judged past it and pushed to the next page. A
// billionth of an inch is far below a device pixel at any resolution.
constexpr double kFitSlack = 1e-9;
}  // namespace

std::shared_ptr<LYTDocument> LYTDocument::make() {
    auto document = std::make_shared<LYTDocument>();
    document->Constructor();
    return document;
}

void LYTDocument::Constructor() {
    defaults = LYTObject::make<LYTObject>();
    ruler = std::make_shared<LYTRuler>();
}

double LYTDocument::margin(const char* key) {
    return defaults->FindAttribute(key, platform::Variant()).DoubleValue();
}

double LYTDocument::headerHeight() {
    double sum = 0.0;
    for (const auto& h : header) sum += h->getHeight();
    return sum;
}

double LYTDocument::footerHeight() {
    double sum = 0.0;
    for (const auto& f : footer) sum += f->getHeight();
    return sum;
}

void LYTDocument::setMargin(double x) {
    for (const char* key : {"margin-left", "margin-top", "margin-right", "margin-bottom"})
        defaults->properties->Value(platform::Variant(key), platform::Variant(x));
}

double LYTDocument::availableContentWidth() {
    return defaults->getWidth() - (margin("margin-left") + margin("margin-right"));
}

void LYTDocument::availableArea(double& width, double& height) {
    width = defaults->MaxWidth - margin("margin-right") - margin("margin-left");
    height = defaults->MaxHeight - margin("margin-bottom") - margin("margin-top") - headerHeight() -
             footerHeight();
}

void LYTDocument::setupForPrinter(const platform::PrinterSetup& settings) {
    const double left = std::fabs(static_cast<double>(settings.PageLeft()));
    const double top = std::fabs(static_cast<double>(settings.PageTop()));
    ruler->verticalResolution = settings.VerticalResolution();
    ruler->horizontalResolution = settings.HorizontalResolution();
    const double pageWidth = settings.PageWidth();
    const double pageHeight = settings.PageHeight();
    defaults->SetWidth(ruler->pixelsToInches(pageWidth, 1));
    defaults->SetHeight(ruler->pixelsToInches(pageHeight, 2));
    auto set = [&](const char* key, double inches) {
        defaults->properties->Value(platform::Variant(key), platform::Variant(inches));
    };
    set("margin-left", ruler->pixelsToInches(left, 1));
    set("margin-right", ruler->pixelsToInches(pageWidth - settings.Width() - left, 1));
    set("margin-top", ruler->pixelsToInches(top, 2));
    set("margin-bottom", ruler->pixelsToInches(pageHeight - settings.Height() - top, 2));
}

std::shared_ptr<LYTPage> LYTDocument::AppendPage() {
    auto page = LYTObject::make<LYTPage>();
    page->ruler = ruler;
    Page.push_back(page);

    mFlowX = margin("margin-left");
    mFlowY = margin("margin-top");
    mLineHeight = 0.0;
    mFlowY += headerHeight();

    for (const auto& h : header) page->header.push_back(LYTMirrorContent::initWithContent(h));
    for (const auto& f : footer) page->footer.push_back(LYTMirrorContent::initWithContent(f));
    page->inheritDefaults(defaults);
    return page;
}

void LYTDocument::AppendHeader(const std::shared_ptr<LYTContent>& content) {
    if (!content) throw platform::NilObjectException();
    content->SetWidth(defaults->MaxWidth - margin("margin-right") - margin("margin-left"));
    content->position_x = margin("margin-left");
    content->position_y = margin("margin-top") + headerHeight();
    header.push_back(content);
}

void LYTDocument::AppendFooter(const std::shared_ptr<LYTContent>& content) {
    if (!content) throw platform::NilObjectException();
    content->SetWidth(defaults->MaxWidth - margin("margin-right") - margin("margin-left"));
    content->position_x = margin("margin-left");
    content->position_y =
        defaults->MaxHeight - margin("margin-bottom") - footerHeight() - content->getHeight();
    footer.push_back(content);
}

void LYTDocument::AppendContent(const std::shared_ptr<LYTContent>& content) {
    if (!content) throw platform::NilObjectException();
    std::shared_ptr<LYTPage> page = Page.empty() ? AppendPage() : Page.back();

    const double lineStart = margin("margin-left");
    const double rightLimit = defaults->MaxWidth - margin("margin-right");
    const double pageTop = margin("margin-top") + headerHeight();
    const double bottomLimit = defaults->MaxHeight - margin("margin-bottom") - footerHeight();
    const double w = content->getWidth();
    const double h = content->getHeight();

    const bool newLine =
        !content->Inline || (mFlowX > 0.0 && w > rightLimit - mFlowX + kFitSlack);
    if (newLine) {
        mFlowY += mLineHeight;
        mFlowX = lineStart;
        mLineHeight = 0.0;
    }

    if (bottomLimit + kFitSlack < mFlowY + h) {
        if (!dynamicHeight) {
            page = AppendPage();
            mFlowX = lineStart;
            mFlowY = pageTop;
            mLineHeight = h;
        } else {
            const double grown = defaults->MaxHeight + (mFlowY + h - bottomLimit);
            defaults->MaxHeight = grown;
            page->MaxHeight = grown;
            page->Height = grown;
            defaults->Height = grown;
            double y = mFlowY + std::max(mLineHeight, h);
            for (size_t i = 0; i < footer.size(); ++i) {
                footer[i]->position_y = y;
                // The page's mirrors stand in the same order as the footers.
                if (i < page->footer.size()) page->footer[i]->position_y = y;
                y += footer[i]->getHeight();
            }
        }
    }

    content->position_x = mFlowX;
    content->position_y = mFlowY;
    mLineHeight = std::max(mLineHeight, h);
    mFlowX += w;
    page->content.push_back(content);
}

void LYTDocument::AppendSpannable(const std::shared_ptr<LYTSpannable>& source) {
    if (!source) throw platform::NilObjectException();
    // The source is always offered a whole empty page's height, so a piece
    // it refuses fits no page at all: a row taller than the page, a header
    // taller than the page, or a row that leaves no room for the footer.
    // Starting page after page for it would never end; such a piece is
    // asked for with unbounded room instead and placed like any oversized
    // box, which AppendContent puts at the top of a page running past the
    // bottom.
    const double unbounded = std::numeric_limits<double>::infinity();
    const auto table = std::dynamic_pointer_cast<LYTTable>(source);
    bool newPage = true;
    bool footerPlaced = false;
    while (!source->IsEOF()) {
        double width = 0.0, height = 0.0;
        availableArea(width, height);
        const bool oversized = height < source->NextRowHeight();
        std::shared_ptr<LYTContent> piece = source->NextContent(oversized ? unbounded : height, newPage);
        if (!piece && !oversized) piece = source->NextContent(unbounded, newPage);
        if (!piece) break;  // nothing more to give even without a limit

        const auto mirror = std::dynamic_pointer_cast<LYTMirrorContent>(piece);
        const bool headerPiece =
            mirror && newPage && (!table || mirror->reference == table->header);
        newPage = false;
        if (!mirror || headerPiece) {
            AppendContent(piece);
            continue;
        }
        // A footer handed out in place of the next row: that row and the
        // footer together reach a whole page, on this page and every other.
        // The footer is placed once; the row goes out regardless.
        if (!footerPlaced) AppendContent(piece);
        footerPlaced = true;
        std::shared_ptr<LYTContent> next = source->NextContent(unbounded, false);
        if (!next || std::dynamic_pointer_cast<LYTMirrorContent>(next)) break;
        AppendContent(next);
    }
}
