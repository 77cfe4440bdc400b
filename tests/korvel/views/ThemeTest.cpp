/*
 * Tests KV2Theme's lookup of part information and its cache, the reading of draw parameters, the
 * process-wide draw entry point, and the notifications posted when a theme is installed or
 * released. CountingTheme counts how often its handler is asked and how often it draws, answers
 * two part and selector pairs, and records "part:first parameter" for each draw. It reports only
 * "push_button" as drawn. TearDown sets the current theme back to nullptr after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/Korvel2Engine.h"
#include "support/KorvelFakes.h"
#include "korvel/views/KV2DefaultTheme.h"
#include "korvel/views/KV2Theme.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/Exceptions.h"

using platform::Variant;

namespace {

class CountingTheme : public KV2Theme {
public:
    int asked = 0;
    int drawn = 0;
    std::string lastPart;

protected:
    // Answers only the "text" regular font and the "button" 'pad ' selector. For anything else it
    // returns false, which lets the theme's built-in text answers or a miss take over.
    bool Event_ProvidePartInfo(const std::string& part, int32_t selector, Variant& value) override {
        ++asked;
        if (part == "text" && selector == KV2Codes::rgfn) {
            value = "Serif";
            return true;
        }
        if (part == "button" && selector == KV2Code("pad ")) {
            value = 4;
            return true;
        }
        return false;
    }
    bool Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>&, const std::string& part, int32_t,
                               const KV2ThemeParams& params) override {
        lastPart = part + ":" + getParam(params, 0).StringValue();
        ++drawn;
        // True only for "push_button", so the tests can see that the handler's result is what the
        // draw call returns.
        return part == "push_button";
    }
};

class ThemeTest : public ::testing::Test {
protected:
    void TearDown() override { Korvel2Theme::KV2Theme_ChangeTheme(nullptr); }
    KorvelEngineState state;
};

}  // namespace

TEST_F(ThemeTest, PartInfoComesFromCacheHandlerThenBuiltInText) {
    KV2Theme plain;
    struct Case {
        int32_t selector;
        bool found;
        Variant value;
    };
    // The built-in answers of a plain theme for the "text" part. An unknown selector must leave
    // the value as it was.
    const std::vector<Case> cases = {
        {KV2Codes::rgfn, true, "System"},
        {KV2Codes::rgfz, true, 0},
        {KV2Codes::smfn, true, "SmallSystem"},
        {KV2Codes::smfz, true, 0},
        {KV2Code("what"), false, "untouched"},
    };
    for (int round = 0; round < 2; ++round) {  // the second round is served from the cache
        for (const auto& c : cases) {
            Variant value = "untouched";
            EXPECT_EQ(plain.getPartInfo("text", c.selector, value), c.found) << KV2CodeText(c.selector);
            EXPECT_TRUE(value == c.value) << KV2CodeText(c.selector);
        }
    }
    Variant value;
    // The built-in defaults exist only for the "text" part.
    EXPECT_FALSE(plain.getPartInfo("button", KV2Codes::rgfn, value));

    CountingTheme theme;
    EXPECT_TRUE(theme.getPartInfo("text", KV2Codes::rgfn, value));
    EXPECT_EQ(value.StringValue(), "Serif");  // the handler wins over the built-in default
    EXPECT_TRUE(theme.getPartInfo("text", KV2Codes::rgfn, value));
    EXPECT_TRUE(theme.getPartInfo("button", KV2Code("pad "), value));
    EXPECT_TRUE(theme.getPartInfo("button", KV2Code("pad "), value));
    EXPECT_EQ(theme.asked, 2);  // each found answer asked once
    // CountingTheme does not answer 'smfz', so the handler is asked once, the built-in answer is
    // used, and the repeat is served from the cache.
    EXPECT_TRUE(theme.getPartInfo("text", KV2Codes::smfz, value));
    EXPECT_TRUE(theme.getPartInfo("text", KV2Codes::smfz, value));
    EXPECT_EQ(theme.asked, 3);  // built-in answers are cached as well
    // Misses are not cached, so each of the two calls asks the handler again, taking asked from 3
    // to 5.
    EXPECT_FALSE(theme.getPartInfo("text", KV2Code("none"), value));
    EXPECT_FALSE(theme.getPartInfo("text", KV2Code("none"), value));
    EXPECT_EQ(theme.asked, 5);  // no answer: asked every time
    // After the flush, the regular font is asked for again, taking asked to 6.
    theme.FlushCache();
    EXPECT_TRUE(theme.getPartInfo("text", KV2Codes::rgfn, value));
    EXPECT_EQ(theme.asked, 6);
    theme.Constructor();  // set-up also starts with an empty cache
    EXPECT_TRUE(theme.getPartInfo("text", KV2Codes::rgfn, value));
    EXPECT_EQ(theme.asked, 7);
}

TEST_F(ThemeTest, ParamsOldOperationsAndDrawing) {
    KV2Theme plain;
    // getParam returns a nil Variant past the last index and throws when there are no parameters.
    auto params = KV2MakeThemeParams({"a", 2, true});
    EXPECT_TRUE(plain.getParam(params, 2).BooleanValue());
    EXPECT_TRUE(plain.getParam(params, 3).IsNil());
    EXPECT_THROW(plain.getParam(nullptr, 0), platform::NilObjectException);
    Variant value = 1;
    // The base theme's old operations draw nothing and leave the value at 1.
    EXPECT_FALSE(plain.DrawPart_OLD("push_button", nullptr, params));
    EXPECT_FALSE(plain.getPartInfo_OLD("text", params, value));
    EXPECT_EQ(value.IntegerValue(), 1);
    EXPECT_FALSE(plain.DrawPart(nullptr, "push_button", 0, params));

    // With no current theme, the global draw call throws instead of answering false.
    EXPECT_THROW(Korvel2Theme::KV2Theme_DrawPart(nullptr, "push_button", 0, params),
                 platform::NilObjectException);
    auto theme = std::make_shared<CountingTheme>();
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
    // The global call forwards to the installed theme's handler and returns its result.
    EXPECT_TRUE(Korvel2Theme::KV2Theme_DrawPart(nullptr, "push_button", 0, params));
    EXPECT_EQ(theme->lastPart, "push_button:a");
    EXPECT_FALSE(Korvel2Theme::KV2Theme_DrawPart(nullptr, "scroll_bar", 0, params));
    Korvel2Theme::KV2Theme_ChangeTheme(nullptr);
    EXPECT_EQ(Korvel2Theme::KV2CurrentTheme(), nullptr);
    EXPECT_THROW(Korvel2Theme::KV2Theme_DrawPart(nullptr, "push_button", 0, params),
                 platform::NilObjectException);
}

TEST_F(ThemeTest, InstallingTheDefaultThemePostsOneNotificationEachTime) {
    DeliveryLog log;
    auto watcher = std::make_shared<Recorder>("watcher", &log);
    auto center = Korvel2Engine::KV2DefaultNotificationCenter();
    // The empty category with selector 0 lets the recorder log the theme notice checked below.
    center->addObserver(watcher, "", 0);

    auto theme = std::make_shared<KV2DefaultTheme>();
    // A weak pointer lets the test check that the theme is released without holding it alive.
    std::weak_ptr<KV2Theme> previous = theme;
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
    EXPECT_EQ(Korvel2Theme::KV2CurrentTheme(), theme);
    ASSERT_EQ(log.size(), 1u);
    // The notice has category "kv2theme", selector 'thcg', no sender and an empty parameter
    // dictionary.
    EXPECT_EQ(log[0].message->category, "kv2theme");
    EXPECT_EQ(log[0].message->selector, KV2Code("thcg"));
    EXPECT_EQ(log[0].sender, nullptr);
    EXPECT_EQ(log[0].message->params->Count(), 0);
    EXPECT_EQ(Korvel2Engine::KV2DefaultNotificationCenter(), center);

    Korvel2Theme::KV2Theme_ChangeTheme(theme);  // the same theme again: announced again
    EXPECT_EQ(log.size(), 2u);

    theme.reset();
    // Installing a new theme drops the center's only remaining reference to the old one.
    Korvel2Theme::KV2Theme_ChangeTheme(std::make_shared<KV2DefaultTheme>());
    EXPECT_TRUE(previous.expired());  // the replaced theme is released
    EXPECT_EQ(log.size(), 3u);
    // A part the theme does not know is not drawn.
    EXPECT_FALSE(Korvel2Theme::KV2Theme_DrawPart(nullptr, "no_such_part", 0, KV2MakeThemeParams({})));
    // The recorder writes into the local log, so it is unregistered before the log goes out of
    // scope.
    center->removeObserver(watcher, "", 0);
}

TEST_F(ThemeTest, ReleasingTheThemeAtTheEndAnnouncesNothing) {
    DeliveryLog log;
    auto watcher = std::make_shared<Recorder>("watcher", &log);
    Korvel2Engine::KV2DefaultNotificationCenter()->addObserver(watcher, "", 0);
    auto theme = std::make_shared<KV2DefaultTheme>();
    std::weak_ptr<KV2Theme> released = theme;
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
    theme.reset();
    ASSERT_EQ(log.size(), 1u);

    // Releasing clears the current theme and frees it without posting a further notice, after
    // which drawing throws again.
    Korvel2Theme::KV2ReleaseTheme();
    EXPECT_EQ(log.size(), 1u);  // one announcement per run: the installation's
    EXPECT_EQ(Korvel2Theme::KV2CurrentTheme(), nullptr);
    EXPECT_TRUE(released.expired());
    EXPECT_THROW(Korvel2Theme::KV2Theme_DrawPart(nullptr, "push_button", 0, KV2MakeThemeParams({})),
                 platform::NilObjectException);
    Korvel2Engine::KV2DefaultNotificationCenter()->removeObserver(watcher, "", 0);
}
