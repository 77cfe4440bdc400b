#pragma once
// The Export command's work, apart from the main window: the tab-separated
// export file of the listed trips, the alerts around it, the save dialog
// and the writing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SaveFileDialog.h"

class TRVTrip;

namespace TripExport {

using TripList = std::vector<std::shared_ptr<TRVTrip>>;
// Whether a trip is listed (the main window's range filter test).
using RangeTest = std::function<bool(const TRVTrip&)>;

// The file's text: the heading line, then for each trip that passes the
// line end and its line; tripLines tells how many trip lines it holds.
std::string Text(const TripList& trips, const RangeTest& passes, int& tripLines);

// The file's lines: the heading line, then one line per trip that passes,
// in the order given. Fields are joined by tabs; a tab, a line break, NUL
// or one of the separators U+001C to U+001E inside a field is written as
// one space.
std::vector<std::string> Lines(const TripList& trips, const RangeTest& passes);

// A distance or reading as the pattern "#;-#;0" writes it.
std::string number(int32_t value);

// The trips to export or print; none (not an empty list) when the document
// could not be read, which the reader has told the user.
using TripReader = std::function<std::optional<TripList>()>;

// Runs the command: the export-only note, the trips from readTrips that
// pass, the save dialog, the file. Every failure ends in an alert that says
// what failed or, for a cancelled dialog, silently; nothing is thrown for an
// unwritable file, and an earlier file of that name is kept whole. Trips
// that could not be read end the command with no dialog and no file. The
// file is never `documentFile` nor one of SQLite's files beside it: the save
// dialog refuses those. Before the file is written, what earlier exports
// to that very file, ended before they finished, left beside it is removed
// (TextOutputStream::RemoveLeftovers), and nothing else.
void Run(const TripReader& readTrips, const RangeTest& passes,
         const platform::SaveFileDialog::Document& documentFile);

}  // namespace TripExport
