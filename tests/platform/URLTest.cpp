#include <gtest/gtest.h>

#include "platform/Beep.h"
#include "platform/URL.h"
#include "platform/testing/DesktopSeam.h"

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
