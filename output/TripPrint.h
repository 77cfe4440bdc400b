#pragma once
// The Print and Page Setup commands' work, apart from the main window: the
// printed trip table (heading row, one row per listed trip, total row) laid
// out with the layout kit, and its pages drawn on the print job.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SaveFileDialog.h"

class LYTDocument;
class TRVTrip;

namespace platform {
class Graphics;
class PrinterSetup;
}  // namespace platform

namespace TripPrint {

using TripList = std::vector<std::shared_ptr<TRVTrip>>;
using RangeTest = std::function<bool(const TRVTrip&)>;

// The layout of the trips that pass, for the settings' paper.
std::shared_ptr<LYTDocument> Layout(platform::PrinterSetup& settings, const TripList& trips,
                                    const RangeTest& passes);

// Draws the pages the user chose on the job (every page, unless the print
// dialog narrowed the range or asked for copies), starting a new page
// between them.
void RenderPages(LYTDocument& document, platform::PrinterSetup& settings,
                 platform::Graphics& job);

// Page Setup: makes the settings when there are none, then shows their
// dialog.
void PageSetup(std::shared_ptr<platform::PrinterSetup>& settings);

// The trips to print; none (not an empty list) when the document could not
// be read, which the reader has told the user.
using TripReader = std::function<std::optional<TripList>()>;

// Print: makes the settings when there are none, reads the trips, asks the
// print dialog for a job, lays the trips out for the page chosen there and
// prints on it; nothing when cancelled. A page range past the last page
// prints nothing and says so. Trips that could not be read print nothing and
// show no dialog. A PDF file is never `documentFile` nor one of SQLite's
// files beside it: the print dialog refuses those.
void Print(std::shared_ptr<platform::PrinterSetup>& settings, const TripReader& readTrips,
           const RangeTest& passes, const platform::SaveFileDialog::Document& documentFile);

// The alert for a page range that holds none of the pageCount pages.
std::string NothingToPrintMessage(int pageCount);

}  // namespace TripPrint
