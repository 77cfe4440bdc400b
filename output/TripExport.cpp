#include "output/TripExport.h"

#include "docstore/TRVTrip.h"
#include "platform/Date.h"
#include "platform/MsgBox.h"
#include "platform/SaveFileDialog.h"
#include "platform/Text.h"
#include "platform/TextOutputStream.h"

namespace TripExport {

namespace {

const char* const kHeadings[] = {"Date",         "From",    "To",   "Label", "Memo",
                                 "Odometer Start", "Odometer End", "Purpose", "Tarvo"};

std::string number(int32_t value) { return platform::Format(static_cast<double>(value), "#;-#;0"); }

std::string join(const std::vector<std::string>& fields, const std::string& separator) {
    std::string line;
    size_t size = 0;
    for (const auto& f : fields) size += f.size() + separator.size();
    line.reserve(size);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += separator;
        line += fields[i];
    }
    return line;
}

}  // namespace

std::vector<std::string> TripFields(const TRVTrip& trip) {
    // A trip without a date (never stored through the editor) exports an
    // empty date field rather than failing the whole export.
    return {trip.dateOfTrip ? trip.dateOfTrip->SQLDate() : std::string(),
            trip.fromLocation,
            trip.toLocation,
            trip.label,
            trip.memo,
            number(trip.odometerStart),
            number(trip.odometerEnd),
            trip.purpose,
            number(trip.totalTarvo())};
}

std::vector<std::string> Lines(const TripList& trips, const RangeTest& passes) {
    std::vector<std::string> lines;
    lines.reserve(trips.size() + 1);
    lines.push_back(join(std::vector<std::string>(std::begin(kHeadings), std::end(kHeadings)), "\t"));
    for (const auto& trip : trips) {
        if (!trip || !passes(*trip)) continue;
        lines.push_back(join(TripFields(*trip), "\t"));
    }
    return lines;
}

void Run(const std::function<TripList()>& readTrips, const RangeTest& passes) {
    platform::MsgBox("NOTE: This is an export-only format.  Tarvo cannot re-import this format.");

    const std::vector<std::string> lines = Lines(readTrips(), passes);
    if (lines.size() <= 1) {
        platform::MsgBox("No data was found for export.");
        return;
    }

    const auto path = platform::SaveFileDialog::Show("????", "Tarvo Export.txt");
    if (!path) return;

    const char* const failed = "File could not be written.  Check disk permissions.";
    auto stream = platform::TextOutputStream::Create(*path);
    if (!stream) {
        platform::MsgBox(failed);
        return;
    }
    stream->Write(join(lines, platform::EndOfLine()));
    stream->Close();
    // The file replaces an earlier one only when all of it was written.
    if (stream->WriteError()) platform::MsgBox(failed);
}

}  // namespace TripExport
