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

const char* const kFailed = "File could not be written.  Check disk permissions.";

// The alert for a file that could not be written to its end: the
// permissions text only where permissions were the cause. A database put at
// the chosen name after the dialog closed is named: it was kept.
std::string writeFailed(const platform::TextOutputStream& stream, const std::string& path) {
    using Failure = platform::TextOutputStream::Failure;
    switch (stream.WhatFailed()) {
        case Failure::Database:
            return "File could not be written.  \u201C" + path +
                   "\u201D is now a database, perhaps Tarvo's document or a copy of it, and was left as it was.";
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

// A field's text on the one line of its trip: every tab, every line break
// (LF, CR, CR LF, VT, FF, NEL, and the Unicode line and paragraph
// separators), the file, group and record separators (U+001C to U+001E) and
// NUL become one space each, so that each trip stays one line of nine
// tab-separated fields for every program that reads the file: some take
// the separators for line breaks, and some end a line, or the text, at NUL.
void appendField(std::string& out, const std::string& text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    // Only these bytes can begin a character written as a space.
    const auto mayBreak = [](char c) {
        return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0' || c == '\x1C' ||
               c == '\x1D' || c == '\x1E' || c == '\xC2' || c == '\xE2';
    };
    while (p < end) {
        const char* run = p;
        while (p < end && !mayBreak(*p)) ++p;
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

// The file's nine columns, in order: each column's heading and how a trip
// line writes its value. The heading line and every trip line are made
// from this one list.
struct Column {
    const char* heading;
    void (*append)(std::string& out, const TRVTrip& trip);
};

const Column kColumns[] = {
    {"Date", appendDate},
    {"From", [](std::string& out, const TRVTrip& trip) { appendField(out, trip.fromLocation); }},
    {"To", [](std::string& out, const TRVTrip& trip) { appendField(out, trip.toLocation); }},
    {"Label", [](std::string& out, const TRVTrip& trip) { appendField(out, trip.label); }},
    {"Memo", [](std::string& out, const TRVTrip& trip) { appendField(out, trip.memo); }},
    {"Odometer Start", [](std::string& out, const TRVTrip& trip) { appendNumber(out, trip.odometerStart); }},
    {"Odometer End", [](std::string& out, const TRVTrip& trip) { appendNumber(out, trip.odometerEnd); }},
    {"Purpose", [](std::string& out, const TRVTrip& trip) { appendField(out, trip.purpose); }},
    {"Tarvo", [](std::string& out, const TRVTrip& trip) { appendNumber(out, trip.totalTarvo()); }},
};

// One trip line, its fields in column order joined by tabs.
void appendTripLine(std::string& out, const TRVTrip& trip) {
    for (const Column& column : kColumns) {
        if (&column != kColumns) out += '\t';
        column.append(out, trip);
    }
}

}  // namespace

std::string number(int32_t value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

std::string Text(const TripList& trips, const RangeTest& passes, int& tripLines) {
    const std::string eol = platform::EndOfLine();
    std::string text;
    text.reserve(64 + trips.size() * 96);
    for (const Column& column : kColumns) {
        if (&column != kColumns) text += '\t';
        text += column.heading;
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

void Run(const TripReader& readTrips, const RangeTest& passes, const platform::SaveFileDialog::Document& documentFile) {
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

    const auto path = platform::SaveFileDialog::Show("????", "Tarvo Export.txt", documentFile);
    if (!path) return;

    platform::TextOutputStream::RemoveLeftovers(*path);
    auto stream = platform::TextOutputStream::Create(*path);
    if (!stream) {
        platform::MsgBox(kFailed);
        return;
    }
    stream->Write(text);
    stream->Close();
    // A file not written completely is reported; the earlier file of that
    // name is then as it was.
    if (stream->WriteError()) platform::MsgBox(writeFailed(*stream, *path));
}

}  // namespace TripExport
