#pragma once
// The benchmarks' document: a new trip document in a folder, filled in one
// statement with trips of vehicle 1 whose dates spread over about 27 years
// and whose places, labels and purposes repeat.
#include <string>

// Points the document store at `folder`, creates the document there and adds
// `trips` trips. Aborts when any step fails, so a broken set-up is never timed.
void MakeBenchDocument(const std::string& folder, int trips);

// Points the document store at `folder` and creates there the main window
// benchmark's document: `trips` trips of the first vehicle ("Default"),
// spread over the ten years up to today, at times of day between 07:00 and
// 18:59, and a second vehicle ("Second") with a handful of trips of its own.
// Written with one statement in one transaction. Aborts on failure.
void MakeRecentBenchDocument(const std::string& folder, int trips);
