/*
 * The base source answers as exhausted: no piece, end reached, zero next height.
 */
#include "layout/LYTSpannable.h"

#include "layout/LYTContent.h"

std::shared_ptr<LYTContent> LYTSpannable::NextContent(double, bool) { return nullptr; }

bool LYTSpannable::IsEOF() { return true; }

double LYTSpannable::NextRowHeight() { return 0.0; }
