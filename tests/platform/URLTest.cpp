#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/URL.h"
#include "platform/testing/DesktopSeam.h"
#include "platform/testing/MsgBoxSeam.h"

using namespace platform;

TEST(EncodeURLComponent, KeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"12 Main St", "12%20Main%20St"},
        {"a+b&c=d/e?f#g", "a%2Bb%26c%3Dd%2Fe%3Ff%23g"},
        {"100%", "100%25"},
        {"Zürich", "Z%C3%BCrich"},          // UTF-8 bytes, upper-case hex
        {"\xE6\x9D\xB1\xE4\xBA\xAC", "%E6%9D%B1%E4%BA%AC"},
        {"line\nbreak\t", "line%0Abreak%09"},
        {"!*'();:@$,[]", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeURLComponent(c.in), c.out) << c.in;
}

TEST(ShowURL, InTestModeRecordsInsteadOfOpening) {
    ShowURL("https://example.com/a");
    ShowURL("https://example.com/b");
    ASSERT_EQ(ShownURLs().size(), 2u);
    EXPECT_EQ(ShownURLs()[0], "https://example.com/a");
    EXPECT_EQ(ShownURLs()[1], "https://example.com/b");
    ClearShownURLs();
    EXPECT_TRUE(ShownURLs().empty());
}

TEST(Beep, IsCounted) {
    const int before = BeepCount();
    Beep();
    Beep();
    EXPECT_EQ(BeepCount(), before + 2);
    ResetBeepCount();
    EXPECT_EQ(BeepCount(), 0);
}

namespace {

// PATH pointed at a folder holding only the given xdg-open (none for an
// empty script), restored afterwards; the addresses really go to it.
class RealOpener {
public:
    explicit RealOpener(const std::string& script) : mPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
        mFolder = std::filesystem::path(std::getenv("TMPDIR")) / "opener";
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        if (!script.empty()) {
            const auto opener = mFolder / "xdg-open";
            std::ofstream(opener) << "#!/bin/sh\n" << script;
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        }
        setenv("PATH", mFolder.c_str(), 1);
        unsetenv("BROWSER");
        unsetenv("DEFAULT_BROWSER");
        DesktopSeam::SetOpenURLsForReal(true);
        MsgBoxSeam::Reset();
    }
    ~RealOpener() {
        DesktopSeam::SetOpenURLsForReal(false);
        setenv("PATH", mPath.c_str(), 1);
    }
    std::string Folder() const { return mFolder.string(); }

    // The alerts once `done` holds (the opener runs as a process of its
    // own, and its end reaches the program through the event loop).
    static std::vector<std::string> AlertsOnce(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Application::DoEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(done());
        return MsgBoxSeam::Texts();
    }

private:
    std::string mPath;
    std::filesystem::path mFolder;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A desktop opener that fails, at once or after it has started, is told to
// the user with the address and what went wrong, whatever it prints; one
// that opens says nothing. The address reaches the opener as one argument, exactly.
TEST(ShowURL, AnAddressThatCannotBeOpenedIsToldWithItsCause) {
    const std::string url = "https://example.com/maps?saddr=1%20A%20%26%20B&daddr=%235;$(x)'";
    struct Case {
        const char* script;  // the opener's body; empty: no opener at all
        const char* cause;   // nullptr: opened, no alert
    } cases[] = {
        {"case \"$1\" in *later) exit 4;; esac; printf '%s\\n' \"$1\" > \"$0.log\"\n", nullptr},
        {"echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3\n",
         "No program that opens web addresses was found."},
        {"exit 4\n", "The program that opens web addresses failed."},
        // What the opener prints on standard output is not its status.
        {"echo 'Opening in your browser: 0'; exit 3\n", "No program that opens web addresses was found."},
        {"kill -9 $$\n", "xdg-open ended with status 137."},
        {"", "No program that opens web addresses was found (xdg-open is missing)."},
    };
    for (const auto& c : cases) {
        RealOpener opener(c.script);
        ShowURL(url);
        if (!c.cause) {
            const std::string log = opener.Folder() + "/xdg-open.log";
            RealOpener::AlertsOnce([&] { return !readFile(log).empty(); });
            EXPECT_EQ(readFile(log), url + "\n");
            // A later address that fails is the one alert: the end of the
            // first, read before, said nothing.
            ShowURL("https://example.com/later");
            EXPECT_EQ(RealOpener::AlertsOnce([] { return !MsgBoxSeam::Texts().empty(); }),
                      std::vector<std::string>{"The web address could not be opened: https://example.com/later\n"
                                               "The program that opens web addresses failed."});
            continue;
        }
        EXPECT_EQ(RealOpener::AlertsOnce([] { return !MsgBoxSeam::Texts().empty(); }),
                  std::vector<std::string>{"The web address could not be opened: " + url + "\n" + c.cause})
            << c.script;
        EXPECT_TRUE(ShownURLs().empty());
    }
}
