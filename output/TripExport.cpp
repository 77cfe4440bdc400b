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

// The alert for a file that could not be written to its end: the
// permissions text only where permissions were the cause.
std::string writeFailed(const platform::TextOutputStream& stream) {
    using Failure = platform::TextOutputStream::Failure;
    switch (stream.WhatFailed()) {
        case Failure::DiskFull:
            return "File could not be written.  The disk is full.";
        case Failure::FileTooLarge:
            return "File could not be written.  The file is too large for the disk.";
        case Failure::Permission:
            return kFailed;
        default:
            return "File could not be written.  " + stream.FailureDescription() + ".";
    }
}

// The distance pattern "#;-#;0" writes a whole number as its plain decimal
// digits, a minus sign before a negative one and "0" for zero: exactly what
// to_chars writes, at a fraction of the general pattern formatter's cost
// (a test holds the two equal).
void appendNumber(std::string& out, int32_t value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// A field's text on the one line of its trip: every tab and every line
// break (LF, CR, CR LF, VT, FF, NEL, and the Unicode line and paragraph
// separators) becomes one space, so that each trip stays one line of nine
// tab-separated fields for the programs that read the file.
void appendField(std::string& out, const std::string& text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        // Only these bytes can begin a tab or a break.
        while (p < end && *p != '\t' && *p != '\n' && *p != '\v' && *p != '\f' && *p != '\r' &&
               *p != '\xC2' && *p != '\xE2')
            ++p;
        out.append(run, p);
        if (p == end) break;
        const size_t left = size_t(end - p);
        size_t breakLength = 0;
        if (*p == '\r')
            breakLength = left >= 2 && p[1] == '\n' ? 2 : 1;
        else if (*p == '\xC2')
            breakLength = left >= 2 && p[1] == '\x85' ? 2 : 0;  // NEL
        else if (*p == '\xE2')
            breakLength = left >= 3 && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9') ? 3 : 0;
        else
            breakLength = 1;
        if (breakLength) {
            out += ' ';
            p += breakLength;
        } else {
            out += *p++;  // the first byte of some other character
        }
    }
}

// A trip without a date (never stored through the editor) exports an empty
// date field rather than failing the whole export.
void appendDate(std::string& out, const TRVTrip& trip) {
    if (trip.dateOfTrip) out += trip.dateOfTrip->SQLDate();
}

// One trip line, its nine fields in column order joined by tabs.
void appendTripLine(std::string& out, const TRVTrip& trip) {
    appendDate(out, trip);
    out += '\t';
    appendField(out, trip.fromLocation);
    out += '\t';
    appendField(out, trip.toLocation);
    out += '\t';
    appendField(out, trip.label);
    out += '\t';
    appendField(out, trip.memo);
    out += '\t';
    appendNumber(out, trip.odometerStart);
    out += '\t';
    appendNumber(out, trip.odometerEnd);
    out += '\t';
    appendField(out, trip.purpose);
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
    auto field = [](const std::string& text) {
        std::string out;
        appendField(out, text);
        return out;
    };
    return {date,
            field(trip.fromLocation),
            field(trip.toLocation),
            field(trip.label),
            field(trip.memo),
            number(trip.odometerStart),
            number(trip.odometerEnd),
            field(trip.purpose),
            number(trip.totalTarvo())};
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

void Run(const TripReader& readTrips, const RangeTest& passes) {
    platform::MsgBox("NOTE: This is an export-only format.  Tarvo cannot re-import this format.");

    // Trips that could not be read are no empty list: nothing was found
    // only when the document was read.
    const auto trips = readTrips();
    if (!trips) return;
    int tripLines = 0;
    const std::string text = Text(*trips, passes, tripLines);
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
    // A file not written completely is reported; the earlier file of that
    // name is then as it was.
    if (stream->WriteError()) platform::MsgBox(writeFailed(*stream));
}

}  // namespace TripExport
