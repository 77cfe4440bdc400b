#pragma once
// The print dialog. It gives the print job's drawing context (72 pixels per
// inch, origin at the printable area's top-left corner), or nil when the
// user cancels. Where no printer is installed the user prints to a PDF file.
// Releasing the context ends the job.
#include <memory>
#include <string>

namespace platform {

class Graphics;
class PrinterSetup;
class Window;

// Shows the print dialog for the settings (parent may be nil). The settings
// keep the page the user picked. A job that cannot start raises
// IOException; it is never dropped silently.
std::shared_ptr<Graphics> OpenPrinterDialog(PrinterSetup& settings, Window* parent = nullptr);

// Test seam for OpenPrinterDialog: the next call shows nothing and either
// cancels or prints to the given PDF file.
class PrintDialog {
public:
    static void SetNextAnswerCancel();
    static void SetNextAnswerPDF(const std::string& path);
    // How many print dialogs were answered through the seam.
    static int AnsweredCount();
};

}  // namespace platform
