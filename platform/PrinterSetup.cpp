#include "platform/PrinterSetup.h"

#include <QLocale>
#include <QMarginsF>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <optional>

#include "platform/PrinterSetupImpl.h"
#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {

struct PageSetupAnswer {
    bool accept = false;
    std::function<void(PrinterSetup&)> change;
};
std::optional<PageSetupAnswer> sNextAnswer;
int sAnsweredCount = 0;
const bool gRegistered = (TestSeams::RegisterReset([] {
                              sNextAnswer.reset();
                              sAnsweredCount = 0;
                          }),
                          true);

int whole(double points) { return static_cast<int>(std::lround(points)); }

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

PrinterSetup::PrinterSetup() : mImpl(std::make_unique<Impl>()) {
    EnsureQtApplication();
    mImpl->layout = defaultLayout();
}

PrinterSetup::~PrinterSetup() = default;

int PrinterSetup::PageLeft() const { return -whole(mImpl->layout.margins(QPageLayout::Point).left()); }

int PrinterSetup::PageTop() const { return -whole(mImpl->layout.margins(QPageLayout::Point).top()); }

int PrinterSetup::PageWidth() const { return whole(mImpl->layout.fullRect(QPageLayout::Point).width()); }

int PrinterSetup::PageHeight() const {
    return whole(mImpl->layout.fullRect(QPageLayout::Point).height());
}

int PrinterSetup::Width() const { return whole(mImpl->layout.paintRect(QPageLayout::Point).width()); }

int PrinterSetup::Height() const { return whole(mImpl->layout.paintRect(QPageLayout::Point).height()); }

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
    if (sNextAnswer) {
        PageSetupAnswer answer = std::move(*sNextAnswer);
        sNextAnswer.reset();
        ++sAnsweredCount;
        if (answer.accept && answer.change) answer.change(*this);
        return answer.accept;
    }
    if (TestSeams::TestMode()) {
        TestSeams::ReportFailure("A page setup dialog was shown without a next answer.");
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(mImpl->layout);
    QPageSetupDialog dialog(&printer);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QPageLayout chosen = printer.pageLayout();
    chosen.setUnits(QPageLayout::Point);
    mImpl->layout = chosen;
    return accepted;
}

void PrinterSetup::SetNextPageSetupAnswer(bool accept, std::function<void(PrinterSetup&)> change) {
    sNextAnswer = PageSetupAnswer{accept, std::move(change)};
}

int PrinterSetup::PageSetupDialogCount() { return sAnsweredCount; }

}  // namespace platform
