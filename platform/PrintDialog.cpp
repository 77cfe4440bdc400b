#include "platform/PrintDialog.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QFile>
#include <exception>
#include <optional>

#include "platform/DialogHooks.h"
#include "platform/GraphicsImpl.h"
#include "platform/MsgBox.h"
#include "platform/PathText.h"
#include "platform/PrinterSetup.h"
#include "platform/PrinterSetupImpl.h"
#include "platform/QtRuntime.h"
#include "platform/SpecialFolder.h"
#include "platform/TextOutputStream.h"

namespace platform {

namespace {

std::string fileFailed(const QString& path) {
    return "Could not print to the file \"" + path.toStdString() + "\".";
}

std::string printerFailed(const QString& name) {
    return "Could not print to the printer \"" + name.toStdString() + "\".";
}

std::shared_ptr<QPrinter> newPrinter(PrinterSetup& settings) {
    auto printer = std::make_shared<QPrinter>(QPrinter::ScreenResolution);
    printer->setResolution(kDevicePixelsPerInch);
    printer->setPageLayout(settings.impl().layout);
    return printer;
}

// What the user chose in the dialog for this job, kept in the settings: the
// page, and the pages and copies that the printing loop must draw. A PDF
// file cannot hold copies, so those are drawn; a printer that makes copies
// itself gets them from the job.
void keepChoices(PrinterSetup& settings, QPrinter& printer) {
    PrinterSetup::Impl& impl = settings.impl();
    QPageLayout chosen = printer.pageLayout();
    chosen.setUnits(QPageLayout::Point);
    impl.layout = chosen;
    impl.pages = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    impl.copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    impl.collate = printer.collateCopies();
    impl.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    impl.outputFile =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

void keepDefaultChoices(PrinterSetup& settings) {
    PrinterSetup::Impl& impl = settings.impl();
    impl.pages = QPageRanges();
    impl.copies = 1;
    impl.collate = true;
    impl.lastPageFirst = false;
}

// A print job's end, run when its drawing context is released (after the
// painter has ended). A job released while an exception unwinds did not end
// well: it is dropped without a word, the exception being reported itself.
class JobEnd {
public:
    virtual ~JobEnd() = default;

protected:
    bool endedWell() const { return std::uncaught_exceptions() <= mExceptionsAtStart; }

private:
    int mExceptionsAtStart = std::uncaught_exceptions();
};

// A PDF file: the document is made in memory, then written completely to a
// temporary file beside the target, which replaces the target only when
// every byte was written and synced (TextOutputStream, never in place). The
// temporary file is made when the job starts, so a folder that refuses files
// is reported at once. On any failure the earlier file of that name stays as
// it was.
class PdfFileJob : public JobEnd {
public:
    explicit PdfFileJob(const QString& target) : mTarget(target) {}
    ~PdfFileJob() override {
        if (!mStream) return;
        if (!mStarted || !endedWell()) {
            mStream->Cancel();
            return;
        }
        const QByteArray& data = mBuffer.data();
        mStream->Write(std::string(data.constData(), size_t(data.size())));
        mStream->Close();
        if (mStream->WriteError()) MsgBox(fileFailed(mTarget));
    }
    bool open(const QPageLayout& layout) {
        const std::string target = QFile::encodeName(mTarget).toStdString();
        // What jobs for this very file, ended before they finished, left.
        TextOutputStream::RemoveLeftovers(target);
        mStream = TextOutputStream::Create(target, TextOutputStream::Fallback::None);
        if (!mStream) return false;
        mBuffer.open(QIODevice::WriteOnly);
        mWriter = std::make_unique<QPdfWriter>(&mBuffer);
        mWriter->setResolution(kDevicePixelsPerInch);
        mWriter->setPageLayout(layout);
        mWriter->setCreator(QStringLiteral("Tarvo"));
        return true;
    }
    QPdfWriter* writer() const { return mWriter.get(); }
    // The painter began: from now on the job's end writes the file.
    void started() { mStarted = true; }

private:
    bool mStarted = false;
    QString mTarget;
    std::shared_ptr<TextOutputStream> mStream;
    QBuffer mBuffer;
    std::unique_ptr<QPdfWriter> mWriter;  // declared last: gone before the buffer
};

// The alert for a PDF file that is the document, one of SQLite's files
// beside it or another database; nothing for any other.
std::optional<std::string> refusal(const QString& pdf, const SaveFileDialog::Document& document) {
    return SaveFileDialog::Refusal(QFile::encodeName(pdf).toStdString(), document);
}

// The real dialog: a PDF file that is the document or a database is refused
// (after the dialog's own question whether to replace the file) and the
// dialog stays open for another name.
class DocumentRefusingPrintDialog : public QPrintDialog {
public:
    DocumentRefusingPrintDialog(QPrinter* printer, const SaveFileDialog::Document& document)
        : QPrintDialog(printer), mDocument(document) {}

    void done(int result) override {
        if (result == QDialog::Accepted && printer()->outputFormat() == QPrinter::PdfFormat) {
            if (const auto text = refusal(printer()->outputFileName(), mDocument)) {
                MsgBox(*text);
                return;
            }
        }
        QPrintDialog::done(result);
    }

private:
    SaveFileDialog::Document mDocument;
};

// A printer: the system's print job, which reports a failure through the
// printer's state.
class PrinterJob : public JobEnd {
public:
    explicit PrinterJob(std::shared_ptr<QPrinter> printer) : mPrinter(std::move(printer)) {}
    ~PrinterJob() override {
        if (endedWell() && mPrinter->printerState() == QPrinter::Error)
            MsgBox(printerFailed(mPrinter->printerName()));
    }

private:
    std::shared_ptr<QPrinter> mPrinter;
};

// Begins the job's painter on the printer, or on the PDF file the printer
// names. A job that cannot start is reported and gives nil.
std::shared_ptr<Graphics> startJob(const std::shared_ptr<QPrinter>& printer,
                                   const SaveFileDialog::Document& document) {
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        const QString target = printer->outputFileName();
        if (const auto text = refusal(target, document)) {
            MsgBox(*text);
            return nullptr;
        }
        auto job = std::make_shared<PdfFileJob>(target);
        if (!job->open(printer->pageLayout())) {
            MsgBox(fileFailed(target));
            return nullptr;
        }
        auto impl = std::make_unique<Graphics::Impl>(job->writer(), Graphics::Impl::Mode::Persistent);
        if (!impl->active()) {
            MsgBox(fileFailed(target));
            return nullptr;
        }
        job->started();
        QPdfWriter* writer = job->writer();
        impl->nextPage = [writer] { writer->newPage(); };
        impl->keepAlive = std::move(job);
        return std::make_shared<Graphics>(std::move(impl));
    }
    auto impl = std::make_unique<Graphics::Impl>(printer.get(), Graphics::Impl::Mode::Persistent);
    if (!impl->active()) {
        MsgBox(printerFailed(printer->printerName()));
        return nullptr;
    }
    QPrinter* raw = printer.get();
    impl->nextPage = [raw] { raw->newPage(); };
    impl->keepAlive = std::make_shared<PrinterJob>(printer);
    return std::make_shared<Graphics>(std::move(impl));
}

}  // namespace

std::shared_ptr<Graphics> OpenPrinterDialog(PrinterSetup& settings, Window*, const std::function<bool()>& ready,
                                            const SaveFileDialog::Document& document) {
    EnsureQtApplication();
    const DialogHooks::Hooks& hooks = DialogHooks::Installed();
    std::optional<std::string> pdfPath;
    if (hooks.print && hooks.print(pdfPath)) {
        if (!pdfPath) return nullptr;
        if (const auto text = SaveFileDialog::Refusal(*pdfPath, document)) {
            MsgBox(*text);
            return nullptr;
        }
        auto printer = newPrinter(settings);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(*pdfPath));
        keepDefaultChoices(settings);
        settings.impl().outputFile = printer->outputFileName();
        if (ready && !ready()) return nullptr;
        return startJob(printer, document);
    }

    auto printer = newPrinter(settings);
    if (!settings.impl().outputFile.isEmpty()) {
        // The last job went to a file: the dialog offers that file again.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(settings.impl().outputFile);
    } else if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer: the dialog offers printing to this PDF file.
        printer->setOutputFormat(QPrinter::PdfFormat);
        // In the Documents folder where Qt can carry its name unchanged.
        const auto folder = PathAsText(SpecialFolder::DocumentsPath());
        printer->setOutputFileName(folder && !folder->isEmpty() ? *folder + QStringLiteral("/Tarvo Trips.pdf")
                                                                : QStringLiteral("Tarvo Trips.pdf"));
    }
    DocumentRefusingPrintDialog dialog(printer.get(), document);
    // The printing loop draws the chosen pages and copies (PagesToPrint).
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    const int result = hooks.runPrintDialog ? hooks.runPrintDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return nullptr;
    keepChoices(settings, *printer);
    if (ready && !ready()) return nullptr;
    return startJob(printer, document);
}

}  // namespace platform
