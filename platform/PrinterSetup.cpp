/*
 * Keeps a page layout in points (72 per inch) and answers the paper and printable-area sizes from
 * it as whole device pixels. The constructor starts from the default printer's page or the
 * locale's paper. SetPaper and the page setup dialog replace that layout. The print dialog reaches
 * the same layout through Impl, prints on it and records the job's pages and copies, which
 * PagesToPrint then expands into a drawing order.
 */
#include "platform/PrinterSetup.h"

#include <QLocale>
#include <QMarginsF>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "platform/DialogHooks.h"
#include "platform/PrinterSetupImpl.h"
#include "platform/QtRuntime.h"

namespace platform {

namespace {

// Rounds to the nearest whole point, halves away from zero: 17.5 gives 18.
int whole(double points) { return static_cast<int>(std::lround(points)); }

// A default printer's own layout is taken, converted to points; otherwise Letter for the United
// States, Canada and Mexico, A4 elsewhere, with 18-point (quarter-inch) margins.
QPageLayout defaultLayout() {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter printer(QPrinterInfo::defaultPrinter());
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Point);
        return layout;
    }
    const QLocale::Territory territory = QLocale().territory();
    const bool letter = territory == QLocale::UnitedStates || territory == QLocale::Canada ||
                        territory == QLocale::Mexico;
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(18, 18, 18, 18), QPageLayout::Point);
}

}  // namespace

// The Qt application must exist before defaultLayout asks QPrinterInfo and QPrinter anything.
PrinterSetup::PrinterSetup() : mImpl(std::make_unique<Impl>()) {
    EnsureQtApplication();
    mImpl->layout = defaultLayout();
}

PrinterSetup::~PrinterSetup() = default;

// The margin is negated: a left margin of 18 points puts the paper's edge at -18 relative to the
// printable area.
int PrinterSetup::PageLeft() const { return -whole(mImpl->layout.margins(QPageLayout::Point).left()); }

int PrinterSetup::PageTop() const { return -whole(mImpl->layout.margins(QPageLayout::Point).top()); }

int PrinterSetup::PageWidth() const { return whole(mImpl->layout.fullRect(QPageLayout::Point).width()); }

int PrinterSetup::PageHeight() const {
    return whole(mImpl->layout.fullRect(QPageLayout::Point).height());
}

// The paint rect is the paper less its margins, so Width plus both side margins matches PageWidth
// up to rounding.
int PrinterSetup::Width() const { return whole(mImpl->layout.paintRect(QPageLayout::Point).width()); }

int PrinterSetup::Height() const { return whole(mImpl->layout.paintRect(QPageLayout::Point).height()); }

// Fixed at 72 because every size here is measured in points.
int PrinterSetup::HorizontalResolution() const { return 72; }

int PrinterSetup::VerticalResolution() const { return 72; }

void PrinterSetup::SetPaper(double widthPoints, double heightPoints, double left, double top,
                            double right, double bottom) {
    QPageSize size(QSizeF(widthPoints, heightPoints), QPageSize::Point, QString(),
                   QPageSize::ExactMatch);
    mImpl->layout = QPageLayout(size, QPageLayout::Portrait, QMarginsF(left, top, right, bottom),
                                QPageLayout::Point);
    // A custom page refuses margins outside its own limits; set them again
    // in full so that what the caller asked for is what is kept.
    mImpl->layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    mImpl->layout.setMargins(QMarginsF(left, top, right, bottom));
}

bool PrinterSetup::PageSetupDialog(Window*) {
    const DialogHooks::Hooks& hooks = DialogHooks::Installed();
    bool accepted = false;
    // A hook that returns true has answered in the user's place and set accepted itself; the
    // dialog is not shown.
    if (hooks.pageSetup && hooks.pageSetup(*this, accepted)) return accepted;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(mImpl->layout);
    // Without a printer installed the page is set up for a PDF file. Qt's
    // dialog serves that as it serves a printer, yet says on every opening
    // that it cannot: nothing is wrong, so that is not printed.
    QuietQtWarning servesPdf("QPageSetupDialog: Cannot be used on non-native printers");
    QPageSetupDialog dialog(&printer);
    accepted = (hooks.runPageSetupDialog ? hooks.runPageSetupDialog(dialog) : dialog.exec()) ==
               QDialog::Accepted;
    // Kept whether or not the user accepted, with the units set back to points like every other
    // layout stored here.
    QPageLayout chosen = printer.pageLayout();
    chosen.setUnits(QPageLayout::Point);
    mImpl->layout = chosen;
    return accepted;
}

std::vector<int> PrinterSetup::PagesToPrint(int pageCount) const {
    std::vector<int> chosen;
    // An empty range means every page; page numbers are 1-based, the result 0-based.
    for (int page = 1; page <= pageCount; ++page)
        if (mImpl->pages.isEmpty() || mImpl->pages.contains(page)) chosen.push_back(page - 1);
    // Reversed before copies are made, so each copy runs last page first.
    if (mImpl->lastPageFirst) std::reverse(chosen.begin(), chosen.end());
    // A copy count of zero or less still draws one copy.
    const int copies = std::max(1, mImpl->copies);
    std::vector<int> order;
    order.reserve(chosen.size() * size_t(copies));
    // Example: 3 pages, range 2-3, 2 copies gives chosen [1,2]; collated that is [1,2,1,2],
    // uncollated [1,1,2,2]; with last page first, [2,1,2,1] or [2,2,1,1].
    if (mImpl->collate) {
        for (int c = 0; c < copies; ++c) order.insert(order.end(), chosen.begin(), chosen.end());
    } else {
        for (int page : chosen) order.insert(order.end(), size_t(copies), page);
    }
    return order;
}

}  // namespace platform
