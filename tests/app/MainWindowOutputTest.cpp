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

std::string pdfText(const fs::path& pdf) { return pdftest::run("pdftotext -layout '" + pdf.string() + "' -"); }

class MainWindowOutputTest : public testsupport::DocumentFixture {
protected:
    testsupport::StartedApp app;

    void SetUp() override {
        DocumentFixture::SetUp();
        document = std::make_shared<TarvoDocument>();
        ASSERT_EQ(document->version(), 2);
        const int32_t vehicle = document->vehicles().at(0)->id;
        // Stored out of order: the commands take them by date.
        addTrip(vehicle, 2026, 3, 2, "Gym", 2000, 2010);
        addTrip(vehicle, 2026, 1, 15, "Dentist", 1000, 1042);
        addTrip(vehicle, 2026, 2, 20, "Market", 1500, 1480);
        window = platform::Window::make<MainWindow>();
        window->setup(document);
        window->EditRange->Text("All");
    }
    void addTrip(int32_t vehicle, int y, int m, int d, const std::string& label, int32_t start,
                 int32_t end) {
        testsupport::AddTrip(*document, {.vehicle = vehicle,
                                         .date = platform::Date(y, m, d),
                                         .label = label,
                                         .start = start,
                                         .end = end});
    }

    std::shared_ptr<TarvoDocument> document;
    std::shared_ptr<MainWindow> window;
};

}  // namespace

TEST_F(MainWindowOutputTest, ExportWritesTheListedTripsByDateAndFollowsTheFilter) {
    const fs::path out = folderPath() / "all.txt";
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    EXPECT_TRUE(window->FileExport_Action());
    EXPECT_EQ(testsupport::ReadBytes(out),
              "Date\tFrom\tTo\tLabel\tMemo\tOdometer Start\tOdometer End\tPurpose\tTarvo\n"
              "2026-01-15\t\t\tDentist\t\t1000\t1042\t\t42\n"
              "2026-02-20\t\t\tMarket\t\t1500\t1480\t\t-20\n"
              "2026-03-02\t\t\tGym\t\t2000\t2010\t\t10");

    window->EditRange->Text("market");  // a search text, as in the trip list
    const fs::path found = folderPath() / "found.txt";
    platform::SaveFileDialogSeam::SetNextAnswer(found.string());
    window->FileExport_Action();
    const std::string text = testsupport::ReadBytes(found);
    EXPECT_NE(text.find("\n2026-02-20\t\t\tMarket"), std::string::npos);
    EXPECT_EQ(text.find("Gym"), std::string::npos);
}

TEST_F(MainWindowOutputTest, PrintShowsTheListedTripsAndKeepsItsSettings) {
    const fs::path pdf = folderPath() / "trips.pdf";
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    EXPECT_TRUE(window->FilePrint_Action());
    ASSERT_TRUE(window->mLastPrintSettings);
    const std::string text = pdfText(pdf);
    const auto dentist = text.find("Dentist"), market = text.find("Market"), gym = text.find("Gym");
    ASSERT_NE(gym, std::string::npos) << text;
    EXPECT_LT(dentist, market);
    EXPECT_LT(market, gym);
    EXPECT_NE(text.find("Total: 32"), std::string::npos) << text;

    // Page Setup edits the settings Print made; cancelling Print keeps them.
    auto settings = window->mLastPrintSettings;
    platform::PrinterSetupSeam::SetNextPageSetupAnswer(true, {});
    EXPECT_TRUE(window->FilePageSetup_Action());
    platform::PrintDialogSeam::SetNextAnswerCancel();
    EXPECT_TRUE(window->FilePrint_Action());
    EXPECT_EQ(window->mLastPrintSettings, settings);
}

TEST_F(MainWindowOutputTest, WithNoVehicleSelectedBothWorkOnAnEmptyList) {
    window->VehicleMenu->DeleteAllRows();
    ASSERT_EQ(window->getSelectedVehicle(), nullptr);

    platform::MsgBoxSeam::Reset();
    EXPECT_TRUE(window->FileExport_Action());
    ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 2u);
    EXPECT_EQ(platform::MsgBoxSeam::Texts()[1], "No data was found for export.");

    const fs::path pdf = folderPath() / "empty.pdf";
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    EXPECT_TRUE(window->FilePrint_Action());
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Description"), std::string::npos);
    EXPECT_NE(text.find("Total: 0"), std::string::npos);
    EXPECT_EQ(text.find("Dentist"), std::string::npos);
}

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kNote = "NOTE: This is an export-only format.  Tarvo cannot re-import this format.";
const std::string kTail = " Nothing was saved: choose another name.";

std::string quoted(const fs::path& path) { return "\u201C" + path.string() + "\u201D"; }

std::string isTheDocument(const fs::path& document) {
    return quoted(document) + " is Tarvo's document, which holds your trips." + kTail;
}

}  // namespace

// A file to save to that is the document, by any path that leads to it, or
// one of the files SQLite keeps beside it, whether there or not, is refused
// by name in both commands: nothing is written, the document stays byte for
// byte, and nothing appears beside it.
TEST_F(MainWindowOutputTest, ExportAndPrintRefuseTheDocumentAndSQLitesFilesBesideIt) {
    const fs::path doc = document->DocumentPath();
    const fs::path elsewhere = folderPath() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_hard_link(doc, elsewhere / "hard link.tarvo");
    fs::create_symlink(doc, elsewhere / "symbolic link.tarvo");
    fs::create_directory_symlink(folderPath(), elsewhere / "linked folder");
    fs::create_symlink(doc.string() + "-journal", elsewhere / "link to the journal");
    const auto otherName = [&](const fs::path& path) {
        return quoted(path) + " is Tarvo's document " + quoted(doc) + " under another name, which holds your trips." +
               kTail;
    };
    const auto beside = [&](const fs::path& path) {
        return quoted(path) + " is part of Tarvo's document " + quoted(doc) +
               ": SQLite keeps it beside the document, which holds your trips." + kTail;
    };
    struct Case {
        const char* name;
        fs::path target;
        std::string alert;
    };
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
    };
    const std::string bytes = testsupport::ReadBytes(doc);
    const auto names = namesIn(folderPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MsgBoxSeam::Reset();
        platform::SaveFileDialogSeam::SetNextAnswer(c.target.string());
        EXPECT_TRUE(window->FileExport_Action());
        platform::PrintDialogSeam::SetNextAnswerPDF(c.target.string());
        EXPECT_TRUE(window->FilePrint_Action());
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), (std::vector<std::string>{kNote, c.alert, c.alert}));
        EXPECT_EQ(testsupport::ReadBytes(doc), bytes);
        EXPECT_EQ(namesIn(folderPath()), names);
    }
    EXPECT_EQ(document->trips(window->getSelectedVehicle()->id).size(), 3u);
}

// The real save and print dialogs refuse the document when it is named and
// stay open, so that the user can name another file.
TEST_F(MainWindowOutputTest, TheRealDialogsRefuseTheDocumentAndStayOpenForAnotherName) {
    const fs::path doc = document->DocumentPath();
    const std::string bytes = testsupport::ReadBytes(doc);
    const fs::path out = folderPath() / "trips.txt";
    bool shownAfterRefusal = false;
    platform::MsgBoxSeam::Reset();
    platform::SaveFileDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
        // Refused before the dialog asks whether to replace the existing
        // file: a question would be an unexpected dialog here.
        d.Type("fileNameEdit", doc.string());
        d.Push("Save");
        shownAfterRefusal = d.IsShown();
        d.Type("fileNameEdit", out.string());
        d.Push("Save");
    });
    EXPECT_TRUE(window->FileExport_Action());
    EXPECT_TRUE(shownAfterRefusal);
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), (std::vector<std::string>{kNote, isTheDocument(doc)}));
    EXPECT_EQ(testsupport::ReadBytes(out).substr(0, 5), "Date\t");
    EXPECT_EQ(testsupport::ReadBytes(doc), bytes);

    const fs::path pdf = folderPath() / "trips.pdf";
    shownAfterRefusal = false;
    platform::MsgBoxSeam::Reset();
    platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
        d.Type("filename", doc.string());
        // The print dialog asks first whether to overwrite the file there.
        d.Push("Print", [](platform::PrintDialogDriver& question) { question.Push("Yes"); });
        shownAfterRefusal = d.IsShown();
        d.Type("filename", pdf.string());
        d.Push("Print");
    });
    EXPECT_TRUE(window->FilePrint_Action());
    EXPECT_TRUE(shownAfterRefusal);
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{isTheDocument(doc)});
    EXPECT_NE(pdfText(pdf).find("Dentist"), std::string::npos);
    EXPECT_EQ(testsupport::ReadBytes(doc), bytes);
}
