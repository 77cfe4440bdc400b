#include "platform/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <optional>

#include "platform/Exceptions.h"
#include "platform/GraphicsImpl.h"
#include "platform/PrinterSetup.h"
#include "platform/PrinterSetupImpl.h"
#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {

struct PrintAnswer {
    bool cancel = true;
    std::string pdfPath;
};
std::optional<PrintAnswer> sNextAnswer;
int sAnsweredCount = 0;
const bool gRegistered = (TestSeams::RegisterReset([] {
                              sNextAnswer.reset();
                              sAnsweredCount = 0;
                          }),
                          true);

std::shared_ptr<QPrinter> newPrinter(PrinterSetup& settings) {
    auto printer = std::make_shared<QPrinter>(QPrinter::ScreenResolution);
    printer->setResolution(kDevicePixelsPerInch);
    printer->setPageLayout(settings.impl().layout);
    return printer;
}

// Begins the job's painter on the printer; the context keeps the printer.
std::shared_ptr<Graphics> startJob(const std::shared_ptr<QPrinter>& printer) {
    auto impl = std::make_unique<Graphics::Impl>(printer.get(), Graphics::Impl::Mode::Persistent);
    if (!impl->active())
        throw IOException("The print job could not be started.");
    impl->keepAlive = printer;
    QPrinter* raw = printer.get();
    impl->nextPage = [raw] { raw->newPage(); };
    return std::make_shared<Graphics>(std::move(impl));
}

}  // namespace

std::shared_ptr<Graphics> OpenPrinterDialog(PrinterSetup& settings, Window*) {
    EnsureQtApplication();
    if (sNextAnswer) {
        PrintAnswer answer = std::move(*sNextAnswer);
        sNextAnswer.reset();
        ++sAnsweredCount;
        if (answer.cancel) return nullptr;
        auto printer = newPrinter(settings);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(answer.pdfPath));
        return startJob(printer);
    }

    if (TestSeams::TestMode()) {
        TestSeams::ReportFailure("A print dialog was shown without a next answer.");
        return nullptr;
    }
    auto printer = newPrinter(settings);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer: the dialog offers printing to this PDF file.
        printer->setOutputFormat(QPrinter::PdfFormat);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        printer->setOutputFileName(folder + QStringLiteral("/Tarvo Trips.pdf"));
    }
    QPrintDialog dialog(printer.get());
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    QPageLayout chosen = printer->pageLayout();
    chosen.setUnits(QPageLayout::Point);
    settings.impl().layout = chosen;
    return startJob(printer);
}

void PrintDialog::SetNextAnswerCancel() { sNextAnswer = PrintAnswer{true, {}}; }

void PrintDialog::SetNextAnswerPDF(const std::string& path) { sNextAnswer = PrintAnswer{false, path}; }

int PrintDialog::AnsweredCount() { return sAnsweredCount; }

}  // namespace platform
