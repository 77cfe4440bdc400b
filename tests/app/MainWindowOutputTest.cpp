// The main window's Print, Page Setup and Export commands on a real
// document: the listed trips of the selected vehicle under the range filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "docstore/TarvoDocument.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/MsgBox.h"
#include "platform/PopupMenu.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSetup.h"
#include "platform/SaveFileDialog.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/PrintDialogDriver.h"
#include "platform/testing/SaveFileDialogSeam.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/PrinterSetupSeam.h"
#include "support/AppFixture.h"
#include "support/PdfWords.h"
#include "support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

// Runs pdftotext with -layout and its output sent to standard output ("-"), and returns what
// pdftest::run gives back, so tests can search the printed words as one string and compare their
// positions.
std::string pdfText(const fs::path& pdf) { return pdftest::run("pdftotext -layout '" + pdf.string() + "' -"); }

// Each test gets a fresh document with three trips on its first vehicle, and a main window set up
// on that document with the range filter at "All".
class MainWindowOutputTest : public testsupport::DocumentFixture {
protected:
    // A member, so it is constructed before SetUp runs and lives as long as each test.
    testsupport::StartedApp app;

    void SetUp() override {
        // The base fixture's setup runs first, before the document is made; the tests'
        // folderPath() comes from that fixture.
        DocumentFixture::SetUp();
        document = std::make_shared<TarvoDocument>();
        // ASSERT in a void SetUp ends the setup here, so no test runs on a document of another
        // version.
        ASSERT_EQ(document->version(), 2);
        // The id of the first vehicle in a new document; at(0) throws if the new document has
        // none.
        const int32_t vehicle = document->vehicles().at(0)->id;
        // Stored out of order: the commands take them by date.
        addTrip(vehicle, 2026, 3, 2, "Gym", 2000, 2010);
        // Tarvo per trip is end minus start: 42 here, −20 for Market below (its end is below its
        // start and kept as given) and 10 for Gym above. The print test's "Total: 32" is 42 − 20 +
        // 10.
        addTrip(vehicle, 2026, 1, 15, "Dentist", 1000, 1042);
        addTrip(vehicle, 2026, 2, 20, "Market", 1500, 1480);
        // The window is made first, then given the document. The range is set afterwards, so the
        // filter applies to the trips it lists.
        window = platform::Window::make<MainWindow>();
        window->setup(document);
        // "All" lists every trip whatever its date, which the tests rely on for three rows.
        window->EditRange->Text("All");
    }
    // Builds the trip with designated initializers. start and end are the odometer readings that
    // the export shows as "Odometer Start" and "Odometer End".
    void addTrip(int32_t vehicle, int y, int m, int d, const std::string& label, int32_t start,
                 int32_t end) {
        testsupport::AddTrip(*document, {.vehicle = vehicle,
                                         .date = platform::Date(y, m, d),
                                         .label = label,
                                         .start = start,
                                         .end = end});
    }

    // Shared with the window through setup, so the tests can read trips and the document path
    // after the commands.
    std::shared_ptr<TarvoDocument> document;
    std::shared_ptr<MainWindow> window;
};

}  // namespace

// Export writes tab-separated text: a header, then one row per listed trip, sorted by date. The
// From, To, Memo and Purpose columns are empty for these trips.
TEST_F(MainWindowOutputTest, ExportWritesTheListedTripsByDateAndFollowsTheFilter) {
    const fs::path out = folderPath() / "all.txt";
    // The seam answers the next save dialog with this path instead of showing one.
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    EXPECT_TRUE(window->FileExport_Action());
    // The expected text ends without a newline after the last row, and the Tarvo column is
    // odometer end minus start: 1042 − 1000 = 42, 1480 − 1500 = −20.
    EXPECT_EQ(testsupport::ReadBytes(out),
              "Date\tFrom\tTo\tLabel\tMemo\tOdometer Start\tOdometer End\tPurpose\tTarvo\n"
              "2026-01-15\t\t\tDentist\t\t1000\t1042\t\t42\n"
              "2026-02-20\t\t\tMarket\t\t1500\t1480\t\t-20\n"
              "2026-03-02\t\t\tGym\t\t2000\t2010\t\t10");

    // Lower-case "market" still finds the trip labelled "Market", so this match ignores case.
    window->EditRange->Text("market");  // a search text, as in the trip list
    const fs::path found = folderPath() / "found.txt";
    platform::SaveFileDialogSeam::SetNextAnswer(found.string());
    // Only the file's content is checked here; the return value is not.
    window->FileExport_Action();
    const std::string text = testsupport::ReadBytes(found);
    // A leading newline makes the match the start of a data row rather than a hit anywhere in the
    // text.
    EXPECT_NE(text.find("\n2026-02-20\t\t\tMarket"), std::string::npos);
    // Gym does not match the search, so its absence shows the filter was applied to the export.
    EXPECT_EQ(text.find("Gym"), std::string::npos);
}

TEST_F(MainWindowOutputTest, PrintShowsTheListedTripsAndKeepsItsSettings) {
    const fs::path pdf = folderPath() / "trips.pdf";
    // The seam makes the next print dialog print to a PDF file at this path.
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    EXPECT_TRUE(window->FilePrint_Action());
    // After a completed print the window keeps the settings it used; the Page Setup part below
    // depends on them.
    ASSERT_TRUE(window->mLastPrintSettings);
    const std::string text = pdfText(pdf);
    const auto dentist = text.find("Dentist"), market = text.find("Market"), gym = text.find("Gym");
    // This is an ASSERT because a missing Gym gives npos, the largest value, and would let the
    // market < gym check pass.
    ASSERT_NE(gym, std::string::npos) << text;
    // The trips were stored out of date order, so this check and the next one show that print
    // sorts them by date.
    EXPECT_LT(dentist, market);
    EXPECT_LT(market, gym);
    // 42 − 20 + 10 = 32; the total sums the Tarvo column, negative trips included.
    EXPECT_NE(text.find("Total: 32"), std::string::npos) << text;

    // Page Setup edits the settings Print made; cancelling Print keeps them.
    auto settings = window->mLastPrintSettings;
    // Page Setup is answered as accepted, with {} as the seam's second argument.
    platform::PrinterSetupSeam::SetNextPageSetupAnswer(true, {});
    EXPECT_TRUE(window->FilePageSetup_Action());
    platform::PrintDialogSeam::SetNextAnswerCancel();
    // A cancelled print still reports true.
    EXPECT_TRUE(window->FilePrint_Action());
    // The settings kept after Page Setup and the cancelled print equal the ones taken before them.
    EXPECT_EQ(window->mLastPrintSettings, settings);
}

TEST_F(MainWindowOutputTest, WithNoVehicleSelectedBothWorkOnAnEmptyList) {
    // With every row gone from the vehicle menu, no vehicle is selected.
    window->VehicleMenu->DeleteAllRows();
    ASSERT_EQ(window->getSelectedVehicle(), nullptr);

    // Clears the recorded alert texts, so the count below covers only this export.
    platform::MsgBoxSeam::Reset();
    EXPECT_TRUE(window->FileExport_Action());
    // Export shows two alerts; only the second one, the empty-data message, is checked.
    ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 2u);
    EXPECT_EQ(platform::MsgBoxSeam::Texts()[1], "No data was found for export.");

    const fs::path pdf = folderPath() / "empty.pdf";
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    // Print still succeeds on an empty list and produces a page.
    EXPECT_TRUE(window->FilePrint_Action());
    const std::string text = pdfText(pdf);
    // The page still has its header and a total of zero, but no trip rows.
    EXPECT_NE(text.find("Description"), std::string::npos);
    EXPECT_NE(text.find("Total: 0"), std::string::npos);
    EXPECT_EQ(text.find("Dentist"), std::string::npos);
}

namespace {

// Lists the file names directly inside a folder, without recursing, and sorts them because
// directory_iterator gives no fixed order. Tests compare these lists to catch any file that
// appears or goes away.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The first alert every successful export shows in these tests, before any refusal.
const char* const kNote = "NOTE: This is an export-only format.  Tarvo cannot re-import this format.";
// Ends every refusal message.
const std::string kTail = " Nothing was saved: choose another name.";

// Wraps the path in curly quotes (U+201C, U+201D), as the alerts do.
std::string quoted(const fs::path& path) { return "\u201C" + path.string() + "\u201D"; }

// The refusal expected when the chosen path is the document's own.
std::string isTheDocument(const fs::path& document) {
    return quoted(document) + " is Tarvo's document, which holds your trips." + kTail;
}

// The refusal expected when the path reaches the document through a link or another folder name.
std::string underAnotherName(const fs::path& document, const fs::path& path) {
    return quoted(path) + " is Tarvo's document " + quoted(document) + " under another name, which holds your trips." +
           kTail;
}

// The refusal expected for any file that begins with the SQLite magic text.
std::string isADatabase(const fs::path& file) {
    return quoted(file) + " is a database, perhaps Tarvo's document or a copy of it, which may hold your trips." +
           kTail;
}

// SQLite's magic text, with which every database file begins (its final
// zero included).
const std::string kMagic("SQLite format 3", 16);

}  // namespace

// A file to save to that is the document, by any path that leads to it, or
// one of the files SQLite keeps beside it, whether there or not, is refused
// by name in both commands: nothing is written, the document stays byte for
// byte, and nothing appears beside it. So is any database, which may be the
// document by a path that does not show it as the same file (another
// mount of its folder) or a copy of it: it stays byte for byte. A file that
// only begins like one is replaced.
TEST_F(MainWindowOutputTest, ExportAndPrintRefuseTheDocumentAndSQLitesFilesBesideIt) {
    // The refusals below are all checked against this file.
    const fs::path doc = document->DocumentPath();
    const fs::path elsewhere = folderPath() / "elsewhere";
    fs::create_directories(elsewhere);
    // Same bytes in a different file, so it can only be recognised by its content.
    fs::copy_file(doc, elsewhere / "Tarvo Database copy.tarvo");
    // The 16 bytes of magic text plus 4080 zero bytes: 4096 bytes in all.
    std::ofstream(elsewhere / "another.sqlite", std::ios::binary) << kMagic << std::string(4080, '\0');
    // Exactly the 16 magic bytes; the cases below still treat it as a database.
    std::ofstream(elsewhere / "just the magic", std::ios::binary) << kMagic;
    fs::create_symlink(elsewhere / "another.sqlite", elsewhere / "link to a database");
    // A second name for the same file, in another folder.
    fs::create_hard_link(doc, elsewhere / "hard link.tarvo");
    fs::create_symlink(doc, elsewhere / "symbolic link.tarvo");
    fs::create_directory_symlink(folderPath(), elsewhere / "linked folder");
    // The link targets the journal path by name; that file need not exist.
    fs::create_symlink(doc.string() + "-journal", elsewhere / "link to the journal");
    const auto otherName = [&](const fs::path& path) { return underAnotherName(doc, path); };
    const auto beside = [&](const fs::path& path) {
        return quoted(path) + " is part of Tarvo's document " + quoted(doc) +
               ": SQLite keeps it beside the document, which holds your trips." + kTail;
    };
    struct Case {
        const char* name;
        fs::path target;
        std::string alert;
    };
    // Each case names the path chosen in both dialogs and the alert expected from each command.
    const std::vector<Case> cases = {
        {"the document", doc, isTheDocument(doc)},
        {"a hard link", elsewhere / "hard link.tarvo", otherName(elsewhere / "hard link.tarvo")},
        {"a symbolic link", elsewhere / "symbolic link.tarvo", otherName(elsewhere / "symbolic link.tarvo")},
        {"a linked folder", elsewhere / "linked folder" / doc.filename(),
         otherName(elsewhere / "linked folder" / doc.filename())},
        {"its journal", doc.string() + "-journal", beside(doc.string() + "-journal")},
        {"its log", doc.string() + "-wal", beside(doc.string() + "-wal")},
        {"its log's index", doc.string() + "-shm", beside(doc.string() + "-shm")},
        {"a link to its journal", elsewhere / "link to the journal", beside(elsewhere / "link to the journal")},
        {"a copy of it", elsewhere / "Tarvo Database copy.tarvo", isADatabase(elsewhere / "Tarvo Database copy.tarvo")},
        {"another database", elsewhere / "another.sqlite", isADatabase(elsewhere / "another.sqlite")},
        {"a file of the magic text alone", elsewhere / "just the magic", isADatabase(elsewhere / "just the magic")},
        {"a link to a database", elsewhere / "link to a database", isADatabase(elsewhere / "link to a database")},
    };
    // Snapshots taken once before the loop: each case must leave the document and both folders
    // exactly as they were.
    const std::string bytes = testsupport::ReadBytes(doc);
    const auto names = namesIn(folderPath());
    const auto elsewhereNames = namesIn(elsewhere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target's bytes before the commands, so each case checks it was not written.
        const std::string targetBytes = testsupport::ReadBytes(c.target);
        platform::MsgBoxSeam::Reset();
        platform::SaveFileDialogSeam::SetNextAnswer(c.target.string());
        EXPECT_TRUE(window->FileExport_Action());
        platform::PrintDialogSeam::SetNextAnswerPDF(c.target.string());
        EXPECT_TRUE(window->FilePrint_Action());
        // The note comes first, then the same refusal from export and again from print.
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), (std::vector<std::string>{kNote, c.alert, c.alert}));
        EXPECT_EQ(testsupport::ReadBytes(doc), bytes);
        EXPECT_EQ(testsupport::ReadBytes(c.target), targetBytes);
        EXPECT_EQ(namesIn(folderPath()), names);
        EXPECT_EQ(namesIn(elsewhere), elsewhereNames);
    }
    // The refusals left the trips in the document untouched.
    EXPECT_EQ(document->trips(window->getSelectedVehicle()->id).size(), 3u);

    // Files that begin otherwise, however close, are replaced as before.
    const std::pair<const char*, std::string> lookAlikes[] = {
        {"the magic text without its zero", "SQLite format 3 notes, not a database"},
        {"the magic text cut short", kMagic.substr(0, 15)},
        {"another version of the format", std::string("SQLite format 2", 16) + "older pages"},
    };
    // Each look-alike is written to both a .txt and a .pdf, so both commands face an existing file
    // that must be replaced.
    for (const auto& [name, earlier] : lookAlikes) {
        SCOPED_TRACE(name);
        const fs::path text = elsewhere / (std::string(name) + ".txt"), pdf = elsewhere / (std::string(name) + ".pdf");
        std::ofstream(text, std::ios::binary) << earlier;
        std::ofstream(pdf, std::ios::binary) << earlier;
        platform::MsgBoxSeam::Reset();
        platform::SaveFileDialogSeam::SetNextAnswer(text.string());
        EXPECT_TRUE(window->FileExport_Action());
        platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
        EXPECT_TRUE(window->FilePrint_Action());
        // Only the note: neither command refused the file.
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{kNote});
        // The old content was replaced: the file now starts with the export header.
        EXPECT_EQ(testsupport::ReadBytes(text).substr(0, 5), "Date\t");
        EXPECT_NE(pdfText(pdf).find("Dentist"), std::string::npos);
    }
}

// The real save and print dialogs refuse the document, by any name that
// leads to the file (a hard link, a symbolic link, one relative to its
// folder), or a copy of it, when it is named, and stay open, so that the
// user can name another file.
TEST_F(MainWindowOutputTest, TheRealDialogsRefuseTheDocumentAndStayOpenForAnotherName) {
    const fs::path doc = document->DocumentPath();
    const fs::path copy = folderPath() / "backup" / "Tarvo Database.tarvo";
    fs::create_directories(copy.parent_path());
    fs::copy_file(doc, copy);
    const fs::path hardLink = folderPath() / "backup" / "hard link.tarvo";
    const fs::path symbolicLink = folderPath() / "backup" / "symbolic link.tarvo";
    const fs::path relativeLink = folderPath() / "backup" / "relative link.tarvo";
    fs::create_hard_link(doc, hardLink);
    fs::create_symlink(doc, symbolicLink);
    // The link stores a path relative to the backup folder, so it only resolves from there.
    fs::create_symlink(fs::relative(doc, relativeLink.parent_path()), relativeLink);
    const struct {
        const char* name;
        fs::path named;
        std::string alert;
    } cases[] = {{"the document", doc, isTheDocument(doc)},
                 {"a hard link to it", hardLink, underAnotherName(doc, hardLink)},
                 {"a symbolic link to it", symbolicLink, underAnotherName(doc, symbolicLink)},
                 {"a relative symbolic link to it", relativeLink, underAnotherName(doc, relativeLink)},
                 {"a copy of it", copy, isADatabase(copy)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = testsupport::ReadBytes(c.named);
        const fs::path out = folderPath() / (std::string(c.name) + ".txt");
        // Records whether the dialog was still open after the refused Save.
        bool shownAfterRefusal = false;
        platform::MsgBoxSeam::Reset();
        // The script drives the real save dialog in place of a user.
        platform::SaveFileDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
            // Refused before the dialog asks whether to replace the existing
            // file: a question would be an unexpected dialog here.
            d.Type("fileNameEdit", c.named.string());
            d.Push("Save");
            shownAfterRefusal = d.IsShown();
            // The second name is accepted, which ends the dialog.
            d.Type("fileNameEdit", out.string());
            d.Push("Save");
        });
        EXPECT_TRUE(window->FileExport_Action());
        EXPECT_TRUE(shownAfterRefusal);
        // The refusal appears once, from the first Save; the second name goes through.
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), (std::vector<std::string>{kNote, c.alert}));
        EXPECT_EQ(testsupport::ReadBytes(out).substr(0, 5), "Date\t");
        // The refused file keeps its bytes.
        EXPECT_EQ(testsupport::ReadBytes(c.named), bytes);

        const fs::path pdf = folderPath() / (std::string(c.name) + ".pdf");
        shownAfterRefusal = false;
        platform::MsgBoxSeam::Reset();
        // The same script, run on the real print dialog.
        platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
            d.Type("filename", c.named.string());
            // The print dialog asks first whether to overwrite the file there.
            d.Push("Print", [](platform::PrintDialogDriver& question) { question.Push("Yes"); });
            shownAfterRefusal = d.IsShown();
            d.Type("filename", pdf.string());
            d.Push("Print");
        });
        EXPECT_TRUE(window->FilePrint_Action());
        EXPECT_TRUE(shownAfterRefusal);
        // Print shows only the refusal, without the export note.
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{c.alert});
        EXPECT_NE(pdfText(pdf).find("Dentist"), std::string::npos);
        EXPECT_EQ(testsupport::ReadBytes(c.named), bytes);
    }
    EXPECT_EQ(document->trips(window->getSelectedVehicle()->id).size(), 3u);
}

// A database put at the chosen name after the dialog closed (a copy of the
// document, copied there as the file is written) is not replaced either:
// the export names it, the print names the file, and it stays byte for byte.
TEST_F(MainWindowOutputTest, ADatabasePutAtTheNameAfterTheDialogClosedIsKept) {
    const fs::path doc = document->DocumentPath();
    const std::string copy = testsupport::ReadBytes(doc);
    // Installs a file hook: when a rename reaches the target path, the document's bytes are
    // written there first, while the output is being put in place. The hook returns 0 for every
    // operation.
    const auto copiedAtTheRename = [&](const fs::path& target) {
        // Captures target and copy by value, so the hook keeps working after the lambda returns.
        platform::FileFaults::Install([target, copy](const std::string& operation, const std::string& path) {
            if (operation == "rename" && path == target.string()) std::ofstream(path, std::ios::binary) << copy;
            return 0;
        });
    };
    const fs::path text = folderPath() / "trips.txt", pdf = folderPath() / "trips.pdf";
    platform::MsgBoxSeam::Reset();
    platform::SaveFileDialogSeam::SetNextAnswer(text.string());
    copiedAtTheRename(text);
    EXPECT_TRUE(window->FileExport_Action());
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    copiedAtTheRename(pdf);
    EXPECT_TRUE(window->FilePrint_Action());
    // Removes the hook so that later file work in the test is not affected.
    platform::FileFaults::Install(nullptr);
    // The export's alert says the file is now a database; the print's names only the file.
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              (std::vector<std::string>{kNote,
                                        "File could not be written.  " + quoted(text) +
                                            " is now a database, perhaps Tarvo's document or a copy of it, and was "
                                            "left as it was.",
                                        "Could not print to the file \"" + pdf.string() + "\"."}));
    EXPECT_EQ(testsupport::ReadBytes(text), copy);
    EXPECT_EQ(testsupport::ReadBytes(pdf), copy);
    // The folder holds only these three names, so no temporary file was left behind.
    EXPECT_EQ(namesIn(folderPath()), (std::vector<std::string>{doc.filename().string(), "trips.pdf", "trips.txt"}));
}
