#pragma once
// Private to platform/: the Qt side of PrinterSetup, shared with the print
// dialog, which prints on the page layout kept here.
#include <QPageLayout>

#include "platform/PrinterSetup.h"

namespace platform {

struct PrinterSetup::Impl {
    QPageLayout layout;  // in points, 72 per inch
};

}  // namespace platform
