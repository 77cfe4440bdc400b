#pragma once
// The print dialog. It gives the print job's drawing context (72 pixels per
// inch, origin at the printable area's top-left corner), or nil when the
// user cancels. Where no printer is installed the user prints to a PDF file.
// Releasing the context ends the job.
#include <functional>
#include <memory>

#include "platform/SaveFileDialog.h"

namespace platform {

class Graphics;
class PrinterSetup;
class Window;

// Shows the print dialog for the settings (parent may be nil). The settings
// keep the page the user picked, the pages and copies the caller must draw
// (PrinterSetup::PagesToPrint) and the file printed to, which the next
// dialog for these settings offers again. When the user accepts, ready
// (when given) runs with those choices kept, before anything is printed or
// written: when it answers false no job starts and the result is nil, as
// for a cancel. A PDF file is written completely beside its target and
// replaces it only when the job ends well. Every failure (the job cannot
// start, a write fails, the job cannot end) is shown in an alert naming the
// file or printer; a job that cannot start gives nil, and an earlier file of
// that name is kept as it was. The PDF file is never `document`, one of
// SQLite's files beside it, nor any other database (SaveFileDialog::Refusal,
// asked once more as the file replaces the earlier one): such a name is told
// in an alert and the dialog stays open for another; where a hook answered
// in the user's place, the alert ends the dialog as a cancel does. What
// earlier jobs for that very file, ended before they finished, left beside
// it (TextOutputStream::RemoveLeftovers) is removed as the job starts. A
// hook may answer in the user's place or run the dialog
// (platform/DialogHooks.h).
std::shared_ptr<Graphics> OpenPrinterDialog(PrinterSetup& settings, Window* parent = nullptr,
                                            const std::function<bool()>& ready = {},
                                            const SaveFileDialog::Document& document = {});

}  // namespace platform
