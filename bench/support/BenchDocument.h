#pragma once
// The benchmarks' document: a new trip document in a folder, filled in one
// statement with trips of vehicle 1 whose dates spread over about 27 years
// and whose places, labels and purposes repeat.
#include <string>

// Points the document store at `folder`, creates the document there and adds
// `trips` trips. Aborts when any step fails, so a broken set-up is never timed.
void MakeBenchDocument(const std::string& folder, int trips);
