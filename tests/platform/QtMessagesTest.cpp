// What reaches standard error while the program is used as usual: Qt's
// warnings about things the program tells the user itself, or that are no
// fault, are not printed; every other Qt message is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/PrinterSetup.h"
#include "platform/QtRuntime.h"
#include "platform/URL.h"
#include "platform/testing/DesktopSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/PrintDialogDriver.h"
#include "platform/testing/PrinterSetupSeam.h"
#include "platform/testing/TestQtMessage.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

const std::string kPageSetupLine = "QPageSetupDialog: Cannot be used on non-native printers";
const std::string kNoBrowserLine = "Unable to detect a web browser to launch";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What this process writes to standard error while one lives.
class CapturedStderr {
public:
    CapturedStderr() : mPath(fs::path(std::getenv("TMPDIR")) / "stderr.txt") {
        std::fflush(stderr);
        mSaved = dup(STDERR_FILENO);
        const int fd = open(mPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~CapturedStderr() { restore(); }
    std::string Text() {
        restore();
        return readFile(mPath);
    }

private:
    void restore() {
        if (mSaved < 0) return;
        std::fflush(stderr);
        dup2(mSaved, STDERR_FILENO);
        close(mSaved);
        mSaved = -1;
    }
    fs::path mPath;
    int mSaved = -1;
};

// Page Setup on the default settings (no printer here: a PDF page), the real
// dialog shown and cancelled; then an address opened with neither the
// desktop's opener nor a browser on PATH, as the shipped program does.
// Answers whether the dialog showed.
bool pageSetupThenAddressWithoutBrowser(const std::string& url) {
    bool shown = false;
    PrinterSetupSeam::SetNextPageSetupScript([&](PrintDialogDriver& d) {
        shown = true;
        d.Push("Cancel");
    });
    PrinterSetup settings;
    settings.PageSetupDialog(nullptr);

    const fs::path noPrograms = fs::path(std::getenv("TMPDIR")) / "no-programs";
    fs::create_directories(noPrograms);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", noPrograms.c_str(), 1);
    unsetenv("BROWSER");
    unsetenv("DEFAULT_BROWSER");
    DesktopSeam::SetOpenURLsForReal(true);
    ShowURL(url);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(MsgBoxSeam::Texts(),
              std::vector<std::string>{"The web address could not be opened: " + url + "\n" +
                                       "No program that opens web addresses was found (xdg-open is missing)."});
    return shown;
}

}  // namespace

// Offscreen, in this process. Page Setup without a printer shows its dialog
// and prints nothing. Opening an address here, where the offscreen screen
// has no desktop services, Qt says so in words of its own: that warning is
// still printed, in full, although the address in it repeats the line that
// Qt prints where it finds no browser.
TEST(QtMessages, PageSetupPrintsNothingAndOtherWarningsStillShow) {
    const std::string url = "https://example.com/?q=" + kNoBrowserLine + " 'x'";
    CapturedStderr err;
    EXPECT_TRUE(pageSetupThenAddressWithoutBrowser(url));
    const std::string printed = err.Text();
    EXPECT_EQ(printed.find(kPageSetupLine), std::string::npos) << printed;
    EXPECT_NE(printed.find("does not support QPlatformServices::openUrl() for '" + url + "'"), std::string::npos)
        << printed;
}

// On a real screen (X11, where Qt looks for a browser itself and says when
// it finds none), run by this test in a child process on a virtual screen
// of its own: Page Setup without a printer and an address without a browser
// (one in Hebrew too) print nothing at all; the alert tells the user.
TEST(QtMessages, OnAScreenPageSetupAndAnAddressWithoutBrowserPrintNothing) {
    const std::string url = "https://example.com/maps?q=" + EncodeURLComponent("רחוב הרצל 5, תל אביב");
    if (std::getenv("TARVO_QT_MESSAGES_CHILD")) {
        EXPECT_TRUE(pageSetupThenAddressWithoutBrowser(url));
        return;
    }
    const fs::path folder = std::getenv("TMPDIR");
    const fs::path out = folder / "child-out.txt", err = folder / "child-err.txt";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string screen = std::string(std::getenv("TARVO_SOURCE_DIR")) + "/scripts/virtual-screen";
    // Under AddressSanitizer, two reports from system libraries that only a
    // real screen brings: the X keyboard library reads past the end of an X
    // server reply in strndup while Qt connects, and the D-Bus library keeps
    // a buffer to the end. The child is here for what it prints; the same
    // code of ours runs under the leak check in the test above.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        asan && *asan ? "ASAN_OPTIONS='" + std::string(asan) + ":intercept_strndup=0:detect_leaks=0' " : "";
    // Only the child's own standard error is read: the screen's script
    // has its say elsewhere (on a machine without the pinned locale, its
    // shell warns about that).
    const std::string command =
        "TARVO_QT_MESSAGES_CHILD=1 CHILD_ERR='" + err.string() + "' " + asanOptions + "'" + screen +
        "' /bin/sh -c 'exec \"$0\" \"$@\" 2>\"$CHILD_ERR\"' '" + self +
        "' --gtest_filter=QtMessages.OnAScreenPageSetupAndAnAddressWithoutBrowserPrintNothing -platform xcb >'" +
        out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(out) << readFile(err);
    ASSERT_NE(readFile(out).find("[  PASSED  ] 1 test"), std::string::npos) << readFile(out);
    EXPECT_EQ(readFile(err), "");
}

// The message handler drops only what it drops on purpose: the line about a
// missing runtime folder where it begins a warning, and a quietened text
// word for word while its QuietQtWarning lives. Any other warning, and the
// quietened texts before and after their scope or with a word changed, is
// printed in full. In order: each scope has ended before the next case.
TEST(QtMessages, OnlyTheLinesDroppedOnPurposeAreKeptFromStandardError) {
    const std::string runtimeLine = "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-tarvo'";
    const std::string browserLine = kNoBrowserLine + " 'https://example.com/?q=100%25'";
    const struct {
        const char* what;
        std::string text;
        std::string quietened;  // the text quietened meanwhile, if any
        bool printed;
    } cases[] = {
        {"any warning", "Tarvo's own test warning: 100% of it, \u00E9t\u00E9 included", "", true},
        {"the page setup line unquietened", kPageSetupLine, "", true},
        {"the page setup line within its scope", kPageSetupLine, kPageSetupLine, false},
        {"the page setup line after its scope", kPageSetupLine, "", true},
        {"another text within the scope", "QPageSetupDialog: something else", kPageSetupLine, true},
        {"a longer text within the scope", kPageSetupLine + " (and more)", kPageSetupLine, true},
        {"the browser line within its scope", browserLine, browserLine, false},
        {"the browser line after its scope", browserLine, "", true},
        {"the browser line for another address", browserLine, kNoBrowserLine + " 'https://example.com/'", true},
        {"the runtime folder line", runtimeLine, "", false},
        {"the runtime folder line within another", "Note: " + runtimeLine, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string printed;
        {
            CapturedStderr err;
            std::unique_ptr<QuietQtWarning> quiet;
            if (!c.quietened.empty()) quiet = std::make_unique<QuietQtWarning>(c.quietened);
            TestQtMessage::Warn(c.text);
            quiet.reset();
            printed = err.Text();
        }
        if (c.printed) {
            EXPECT_NE(printed.find(c.text + "\n"), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
    }
}
