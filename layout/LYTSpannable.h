#pragma once
// Layout content handed out piece by piece, so that a document can place
// each piece and start new pages between pieces. The base is an empty
// source.
#include "layout/LYTObject.h"

class LYTContent;

class LYTSpannable : public LYTObject {
public:
    // The next piece for the offered height (inches), or nil when it does
    // not fit; newPage tells that the piece would start a new page.
    virtual std::shared_ptr<LYTContent> NextContent(double height, bool newPage);
    // True when nothing is left to hand out. (Named IsEOF: EOF is the C
    // library's macro.)
    virtual bool IsEOF();
    // Height of the next body piece, 0.0 when none is left.
    virtual double NextRowHeight();
};
