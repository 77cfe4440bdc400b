#pragma once
// The lean reference of the main window benchmark: what a plain, careful Qt
// program pays to show a vehicle's trips. Each fill opens the document with
// sqlite3 as the program opens it (no per-call locking, the same busy
// timeout, the same probe of the schema), reads the vehicle's trips with the
// same statement as the document store, and keeps the rows that pass the
// filter as plain fixed-size values (id, date, distance and the numbers of
// its four texts) in storage reserved up front; each distinct text (a place,
// a label, a purpose) is kept once. A QTableView with fixed row heights
// shows them through a model that formats each cell in data(), and tints
// every other row as the program does. The filter is "All", "This Year" or
// a search text (searched, ignoring case, in the same text as the
// program's: long date, places, label, memo, readings, purpose).
//
// Kept free of Qt in its header so that the benchmark can hold one beside
// the program's main window.
#include <cstdint>
#include <memory>
#include <string>

class ReferenceList {
public:
    explicit ReferenceList(std::string documentPath);
    ~ReferenceList();
    ReferenceList(const ReferenceList&) = delete;
    ReferenceList& operator=(const ReferenceList&) = delete;

    // Refills the list for the vehicle and the filter, keeping the selected
    // trip selected; returns the number of rows (-1 when the read fails).
    int fill(int32_t vehicleId, const std::string& filter);
    // Shows the window (640 x 430, as the program's main window).
    void show();
    int rowCount() const;
    // The sums of the listed distances and of all the vehicle's distances,
    // of the last fill.
    int64_t visibleTotal() const;
    int64_t vehicleTotal() const;
    int32_t idAt(int row) const;
    void select(int row);
    int selectedRow() const;
    // The text of a cell, as the view shows it.
    std::string cellText(int row, int column) const;
    // Runs one statement on the document in its own connection (a save or a
    // delete before a refill); false when it fails.
    bool execute(const std::string& sql);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
