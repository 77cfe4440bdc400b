#pragma once
// Private to platform/: the Qt side of PrinterSetup, shared with the print
// dialog, which prints on the page layout kept here and records here what
// the user chose for the job.
#include <QPageLayout>
#include <QPageRanges>
#include <QString>

#include "platform/PrinterSetup.h"

namespace platform {

struct PrinterSetup::Impl {
    QPageLayout layout;  // in points, 72 per inch
    // The last print job's choices: the pages (empty = all), the copies
    // the caller must draw (1 when the printer makes them itself), whether
    // copies are collated and whether the last page comes first.
    QPageRanges pages;
    int copies = 1;
    bool collate = true;
    bool lastPageFirst = false;
    // The file the last job printed to (empty: none yet, or a printer).
    QString outputFile;
};

}  // namespace platform
