#include "output/TripPrint.h"

#include "docstore/TRVTrip.h"
#include "layout/LYTDocument.h"
#include "layout/LYTTable.h"
#include "platform/Date.h"
#include "platform/Graphics.h"
#include "platform/MsgBox.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSetup.h"
#include "platform/Text.h"

namespace TripPrint {

namespace {
std::string number(int32_t value) { return platform::Format(static_cast<double>(value), "#;-#;0"); }
}  // namespace

std::shared_ptr<LYTDocument> Layout(platform::PrinterSetup& settings, const TripList& trips,
                                    const RangeTest& passes) {
    auto document = LYTDocument::make();
    document->setupForPrinter(settings);

    auto table = LYTObject::make<LYTTable>();
    table->properties->Value("text-font", "Times");
    table->properties->Value("text-size", int32_t{12});
    table->row.reserve(trips.size() + 2);

    table->AddRowData({"Date", "Description", "Tarvo"}, nullptr);
    int32_t total = 0;
    for (const auto& trip : trips) {
        if (!trip || !passes(*trip)) continue;
        const int32_t distance = trip->totalTarvo();
        table->AddRowData({trip->dateOfTrip ? trip->dateOfTrip->ShortDate() : std::string(),
                           trip->description(), number(distance)},
                          nullptr);
        total = platform::WrapAdd32(total, distance);
    }
    table->AddRowData({"", "", "Total: " + number(total)}, nullptr);

    table->setColumnAlignment(2, 2);
    table->AutoSize(document->availableContentWidth(), 0.0, document->ruler);
    document->AppendSpannable(table);
    return document;
}

void RenderPages(LYTDocument& document, platform::PrinterSetup& settings,
                 platform::Graphics& job) {
    // Graphics is not shared here; the pages take it by shared pointer, so
    // lend it without ownership.
    std::shared_ptr<platform::Graphics> g(std::shared_ptr<platform::Graphics>{}, &job);
    // The pages and copies the user chose in the print dialog, in order.
    const std::vector<int> pages = settings.PagesToPrint(static_cast<int>(document.Page.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        document.Page[size_t(pages[i])]->Render(g, settings.PageLeft(), settings.PageTop(),
                                                document.ruler);
        if (i + 1 < pages.size()) job.NextPage();
    }
}

void PageSetup(std::shared_ptr<platform::PrinterSetup>& settings) {
    if (!settings) settings = std::make_shared<platform::PrinterSetup>();
    settings->PageSetupDialog();
}

void Print(std::shared_ptr<platform::PrinterSetup>& settings, const TripReader& readTrips,
           const RangeTest& passes, const platform::SaveFileDialog::Document& documentFile) {
    if (!settings) settings = std::make_shared<platform::PrinterSetup>();
    // The trips are read before the dialog: when the document cannot be
    // read the user is told at once, and no page of headings and a zero
    // total stands in for the trips.
    const auto trips = readTrips();
    if (!trips) return;
    // Laid out once the dialog is accepted, for the page the user chose in
    // it, and before the job starts: a page range that holds none of the
    // pages starts no job, so no blank page is printed and no file written.
    std::shared_ptr<LYTDocument> document;
    bool noPageChosen = false;
    std::shared_ptr<platform::Graphics> job =
        platform::OpenPrinterDialog(*settings, nullptr, [&] {
            document = Layout(*settings, *trips, passes);
            noPageChosen = settings->PagesToPrint(int(document->Page.size())).empty();
            return !noPageChosen;
        },
        documentFile);
    if (noPageChosen) {
        platform::MsgBox(NothingToPrintMessage(int(document->Page.size())));
        return;
    }
    if (!job) return;
    RenderPages(*document, *settings, *job);
    job.reset();  // releasing the job's context ends the job
}

std::string NothingToPrintMessage(int pageCount) {
    return "Nothing was printed.  The pages chosen lie past the last page: the trips print on " +
           std::to_string(pageCount) + (pageCount == 1 ? " page." : " pages.");
}

}  // namespace TripPrint
