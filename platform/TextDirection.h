#pragma once
// Private to platform/: the direction a text runs in, the one rule for
// every text the platform draws (printed lines and the cells of a list).
#include <QString>
#include <Qt>

namespace platform {

// A paragraph runs in the direction of its first letter that has one:
// right to left from a Hebrew or Arabic letter, left to right from a Latin
// one, and left to right when it has none (digits, punctuation). Its
// right-to-left and left-to-right runs then each keep their own order
// inside it.
inline Qt::LayoutDirection TextDirectionOf(const QString& paragraph) {
    return paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace platform
