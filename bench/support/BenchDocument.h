#pragma once
// The benchmarks' documents: a new trip document in a folder, filled in one
// statement with trips whose places, labels and purposes repeat.
#include <string>

// Points the document store at `folder`, creates the document there and adds
// `trips` trips of vehicle 1, dated over about 27 years. Aborts when any step
// fails, so a broken set-up is never timed.
void MakeBenchDocument(const std::string& folder, int trips);

// The places of the main window benchmark's document.
enum class BenchPlaces {
    // "Place 0" .. "Place 299": short names.
    Short,
    // The same 300 names followed by a street address, about 54 characters
    // each ("Place 12, 1084 Harbourview Avenue, Northfield Heights"), as a
    // log of real addresses holds.
    Addresses,
};

// Points the document store at `folder` and creates there the main window
// benchmark's document: `trips` trips of the first vehicle ("Default"),
// spread over the ten years up to today, at times of day between 07:00 and
// 18:59, and a second vehicle ("Second") with a handful of trips of its own.
// Both kinds of places begin with "Place " and the place's number, so a
// search finds the same trips in either. Written with one statement in one
// transaction. Aborts on failure.
void MakeRecentBenchDocument(const std::string& folder, int trips, BenchPlaces places = BenchPlaces::Short);
