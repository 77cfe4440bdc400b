#pragma once
// Printer settings: the paper and its printable area, measured in device
// pixels at 72 per inch (the resolution every drawing context uses), and
// the page setup dialog that edits them.
#include <memory>
#include <vector>

namespace platform {

class Window;

class PrinterSetup {
public:
    // The default settings: the default printer's page when one is
    // installed, else the locale's paper (Letter or A4) with a quarter-inch
    // unprintable strip on each side.
    PrinterSetup();
    ~PrinterSetup();
    PrinterSetup(const PrinterSetup&) = delete;
    PrinterSetup& operator=(const PrinterSetup&) = delete;

    // The paper's top-left corner relative to the printable area's (zero
    // or negative).
    int PageLeft() const;
    int PageTop() const;
    // The paper's size.
    int PageWidth() const;
    int PageHeight() const;
    // The printable area's size.
    int Width() const;
    int Height() const;
    // Device pixels per inch.
    int HorizontalResolution() const;
    int VerticalResolution() const;

    // Sets the paper (points, 1/72 inch) and its unprintable strips, as the
    // page setup dialog would.
    void SetPaper(double widthPoints, double heightPoints, double left, double top,
                  double right, double bottom);

    // Shows the page setup dialog (parent may be nil); true when the user
    // accepted. The settings keep whatever the dialog leaves in them. A hook
    // may answer in the user's place or run the dialog
    // (platform/DialogHooks.h).
    bool PageSetupDialog(Window* parent = nullptr);

    // The pages of a document of pageCount pages to draw on the job the
    // print dialog last gave, as 0-based indexes in drawing order: the page
    // range the user chose, repeated for each copy the printer does not
    // make itself (collated, or each page's copies together), last page
    // first when the user asked for that. Before any print: every page once.
    std::vector<int> PagesToPrint(int pageCount) const;

    struct Impl;
    Impl& impl() { return *mImpl; }

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
