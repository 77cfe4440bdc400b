#include "output/TripExport.h"

#include <charconv>

#include "docstore/TRVTrip.h"
#include "platform/Date.h"
#include "platform/MsgBox.h"
#include "platform/SaveFileDialog.h"
#include "platform/Text.h"
#include "platform/TextOutputStream.h"

namespace TripExport {

namespace {

const char* const kHeadings[] = {"Date", "From",           "To",           "Label",  "Memo",
                                 "Odometer Start", "Odometer End", "Purpose", "Tarvo"};

const char* const kFailed = "File could not be written.  Check disk permissions.";

// The distance pattern "#;-#;0" writes a whole number as its plain decimal
// digits, a minus sign before a negative one and "0" for zero: exactly what
// to_chars writes, at a fraction of the general pattern formatter's cost
// (a test holds the two equal).
void appendNumber(std::string& out, int32_t value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// A trip without a date (never stored through the editor) exports an empty
// date field rather than failing the whole export.
void appendDate(std::string& out, const TRVTrip& trip) {
    if (trip.dateOfTrip) out += trip.dateOfTrip->SQLDate();
}

// One trip line, its nine fields in column order joined by tabs, each
// written as it stands.
void appendTripLine(std::string& out, const TRVTrip& trip) {
    appendDate(out, trip);
    out += '\t';
    out += trip.fromLocation;
    out += '\t';
    out += trip.toLocation;
    out += '\t';
    out += trip.label;
    out += '\t';
    out += trip.memo;
    out += '\t';
    appendNumber(out, trip.odometerStart);
    out += '\t';
    appendNumber(out, trip.odometerEnd);
    out += '\t';
    out += trip.purpose;
    out += '\t';
    appendNumber(out, trip.totalTarvo());
}

}  // namespace

std::string number(int32_t value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

std::vector<std::string> TripFields(const TRVTrip& trip) {
    std::string date;
    appendDate(date, trip);
    return {date,          trip.fromLocation,     trip.toLocation,  trip.label, trip.memo,
            number(trip.odometerStart), number(trip.odometerEnd), trip.purpose, number(trip.totalTarvo())};
}

std::string Text(const TripList& trips, const RangeTest& passes, int& tripLines) {
    const std::string eol = platform::EndOfLine();
    std::string text;
    text.reserve(64 + trips.size() * 96);
    for (size_t i = 0; i < std::size(kHeadings); ++i) {
        if (i) text += '\t';
        text += kHeadings[i];
    }
    tripLines = 0;
    for (const auto& trip : trips) {
        if (!trip || !passes(*trip)) continue;
        text += eol;
        appendTripLine(text, *trip);
        ++tripLines;
    }
    return text;
}

std::vector<std::string> Lines(const TripList& trips, const RangeTest& passes) {
    int count = 0;
    return platform::Split(Text(trips, passes, count), platform::EndOfLine());
}

void Run(const std::function<TripList()>& readTrips, const RangeTest& passes) {
    platform::MsgBox("NOTE: This is an export-only format.  Tarvo cannot re-import this format.");

    int tripLines = 0;
    const std::string text = Text(readTrips(), passes, tripLines);
    if (tripLines == 0) {
        platform::MsgBox("No data was found for export.");
        return;
    }

    const auto path = platform::SaveFileDialog::Show("????", "Tarvo Export.txt");
    if (!path) return;

    auto stream = platform::TextOutputStream::Create(*path);
    if (!stream) {
        platform::MsgBox(kFailed);
        return;
    }
    stream->Write(text);
    stream->Close();
    // A file not written completely is reported; the earlier file is kept
    // unless it had to be written in place.
    if (stream->WriteError()) platform::MsgBox(kFailed);
}

}  // namespace TripExport
