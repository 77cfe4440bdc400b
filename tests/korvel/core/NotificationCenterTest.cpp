/*
 * Tests the notification center, which maps a category and a selector to observers and delivers a
 * KV2Message to each match. Selector 0 registers for every selector of a category, and the empty
 * category registers everywhere whatever the selector; each post reaches each matched observer
 * once. postNotification shares the caller's params with every recipient, while a message sent to
 * the center as an object is copied for each recipient. Recipients may post and edit the table
 * during delivery, and a recipient's exception stops that delivery but leaves the center usable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "support/KorvelFakes.h"
#include "platform/Exceptions.h"

namespace {

const int32_t kMove = KV2Code("move");
const int32_t kSize = KV2Code("size");

class NotificationCenterTest : public ::testing::Test {
protected:
    KorvelEngineState state;
    DeliveryLog log;
    std::shared_ptr<KV2NotificationCenter> center = std::make_shared<KV2NotificationCenter>();
    std::shared_ptr<Recorder> make(const std::string& name) { return std::make_shared<Recorder>(name, &log); }
    // Clears the log, posts with no sender and no params, and returns the receivers as a multiset.
    // Delivery order is ignored, and a duplicate delivery would show as a repeated name.
    std::multiset<std::string> receiversOf(int32_t selector, const std::string& category) {
        log.clear();
        center->postNotification(nullptr, selector, category, nullptr);
        std::multiset<std::string> names;
        for (const auto& d : log) names.insert(d.receiver);
        return names;
    }
};

}  // namespace

TEST_F(NotificationCenterTest, DeliveryBySelectorCategoryAndWildcard) {
    // exact wants one selector in win, any every selector in win, wild every category, and at2000
    // only selector 2000 in win.
    auto exact = make("exact"), anySelector = make("any"), wildcard = make("wild"), everywhere = make("all");
    auto at2000 = make("at2000");
    center->addObserver(exact, "win", kMove);
    center->addObserver(anySelector, "win", 0);
    center->addObserver(wildcard, "", kSize);  // selector unused for the wildcard
    center->addObserver(at2000, "win", 2000);
    // all is registered three ways: for kMove, for every selector in win, and everywhere. The
    // cases check that it still receives once per post.
    for (int32_t selector : {kMove, 0}) center->addObserver(everywhere, "win", selector);
    center->addObserver(everywhere, "", 0);
    center->addObserver(exact, "win", kMove);  // a second registration changes nothing

    using Set = std::multiset<std::string>;
    struct Case {
        int32_t selector;
        std::string category;
        Set expected;
    };
    // Selector 2000 is the only one here that skips observers registered under the empty category:
    // 1999 and 2001 still reach wild. In another category, 2000 therefore reaches nobody, since
    // only wildcard entries apply there.
    const std::vector<Case> cases = {
        {kMove, "win", {"exact", "any", "wild", "all"}},  // each observer exactly once
        {kSize, "win", {"any", "wild", "all"}},
        {2000, "win", {"any", "all", "at2000"}},          // no wildcard observer
        {1999, "win", {"any", "wild", "all"}},
        {2001, "win", {"any", "wild", "all"}},
        {kMove, "other", {"wild", "all"}},
        {2000, "other", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(receiversOf(c.selector, c.category), c.expected) << KV2CodeText(c.selector) << c.category;
    }
    log.clear();
    center->postNotification(exact, kMove, "win", nullptr);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].sender, exact);  // the poster's sender is passed on; a registered poster gets it too
    // The message carries the posted category and selector.
    EXPECT_EQ(log[0].message->category, "win");
    EXPECT_EQ(log[0].message->selector, kMove);
}

// Posting with selector 0 or an empty category raises TypeMismatchException before any delivery,
// even though the wildcard observer w would match.
TEST_F(NotificationCenterTest, EmptyTableSendsNothingAndBadNotificationsRaise) {
    EXPECT_TRUE(receiversOf(kMove, "nobody").empty());
    auto watcher = make("w");
    center->addObserver(watcher, "", 0);
    EXPECT_THROW(center->postNotification(nullptr, 0, "win", nullptr), platform::TypeMismatchException);
    EXPECT_THROW(center->postNotification(nullptr, kMove, "", nullptr), platform::TypeMismatchException);
    EXPECT_TRUE(log.empty());
    EXPECT_THROW(center->addObserver(nullptr, "win", kMove), platform::NilObjectException);
    center->removeObserver(nullptr, "win", kMove);       // nothing happens
    // Removing an observer that was never registered is also a no-op, so w is still reached.
    center->removeObserver(make("stranger"), "", 0);
    EXPECT_EQ(receiversOf(kMove, "win"), std::multiset<std::string>{"w"});
}

TEST_F(NotificationCenterTest, RemovingBySelectorCategoryAndEverywhere) {
    auto o = make("o");
    // reset first removes o everywhere, then registers it for kMove in win, for every selector in
    // win, and everywhere. Each block therefore starts from the same three entries.
    auto reset = [&] {
        center->removeObserver(o, "", 0);
        center->addObserver(o, "win", kMove);
        center->addObserver(o, "win", 0);
        center->addObserver(o, "", 0);
    };
    using Set = std::multiset<std::string>;
    reset();
    // Only the exact pair is removed. o still gets kMove through its selector 0 and wildcard
    // entries, once.
    center->removeObserver(o, "win", kMove);
    EXPECT_EQ(receiversOf(kMove, "win"), Set{"o"});  // still selector 0 and wildcard

    reset();
    center->removeObserver(o, "win", 0);  // every set of the category, not the wildcard
    EXPECT_EQ(receiversOf(kMove, "win"), Set{"o"});
    // Selector 2000 skips the wildcard, so with both win entries gone nothing is left.
    EXPECT_EQ(receiversOf(2000, "win"), Set{});

    reset();
    center->removeObserver(o, "", kSize);  // everywhere, selector unused
    EXPECT_EQ(receiversOf(kMove, "win"), Set{});
    EXPECT_EQ(receiversOf(kMove, "other"), Set{});

    center->removeObserver(o, "never-registered", kMove);  // nothing
    EXPECT_EQ(receiversOf(kMove, "win"), Set{});
}

// postNotification gives every message the same params object. A write by one recipient therefore
// reaches later recipients and the poster.
TEST_F(NotificationCenterTest, PostedParamsAreSharedWhileSentMessagesCopyThem) {
    auto first = make("first"), second = make("second");
    center->addObserver(first, "c", kMove);
    center->addObserver(second, "c", kMove);
    std::vector<std::shared_ptr<platform::Dictionary>> seen;
    std::vector<platform::Variant> secondSaw;
    first->onMessage = [&](auto&, auto& m) {
        seen.push_back(m->params);
        m->params->Value("touched", true);
    };
    second->onMessage = [&](auto&, auto& m) {
        seen.push_back(m->params);
        secondSaw.push_back(m->params->Lookup("touched", false));
    };

    auto params = std::make_shared<platform::Dictionary>();
    params->Value("k", 1);
    center->postNotification(nullptr, kMove, "c", params);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], params);
    EXPECT_EQ(seen[1], params);
    EXPECT_TRUE(secondSaw[0].BooleanValue());
    EXPECT_TRUE(params->HasKey("touched"));  // the poster sees it as well

    // Nil params: each message keeps its own empty dictionary.
    seen.clear();
    center->postNotification(nullptr, kMove, "c", nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
    // Each message got a fresh empty dictionary, so first's write stayed in its own.
    EXPECT_EQ(seen[1]->Count(), 0);

    // A message sent to the center: every recipient gets its own copy.
    seen.clear();
    secondSaw.clear();
    auto incoming = std::make_shared<KV2Message>();
    incoming->category = "c";
    incoming->selector = kMove;
    incoming->params->Value("k", 2);
    // Sending the message to the center goes through its action, which copies params for each
    // recipient. first's touched key reaches neither second nor the incoming message, the copied k
    // is still 2, and the incoming result stays Unhandled.
    Korvel2Engine::KV2SendMessage(first, center, incoming);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], incoming->params);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_FALSE(secondSaw[0].BooleanValue());
    EXPECT_EQ(seen[1]->Value("k").IntegerValue(), 2);
    EXPECT_FALSE(incoming->params->HasKey("touched"));
    EXPECT_EQ(incoming->result, Korvel2Engine::Unhandled);

    auto zero = std::make_shared<KV2Message>();
    zero->category = "c";
    // The action rejects selector 0 with TypeMismatchException and a nil message with
    // NilObjectException.
    EXPECT_THROW(center->KV2Object_Action(nullptr, zero), platform::TypeMismatchException);
    EXPECT_THROW(center->KV2Object_Action(nullptr, nullptr), platform::NilObjectException);
}

// A message sent to the center with kSize reaches an observer registered for selector 0 in that
// category.
TEST_F(NotificationCenterTest, SentMessageReachesSelectorZeroObservers) {
    auto any = make("any");
    center->addObserver(any, "c", 0);
    auto incoming = std::make_shared<KV2Message>();
    incoming->category = "c";
    incoming->selector = kSize;
    center->KV2Object_Action(nullptr, incoming);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, "any");
}

TEST_F(NotificationCenterTest, RecipientsMayPostAndChangeTheTableDuringDelivery) {
    auto a = make("a"), b = make("b"), late = make("late"), other = make("other");
    center->addObserver(a, "c", kMove);
    center->addObserver(b, "c", kMove);
    center->addObserver(other, "d", kSize);
    a->onMessage = [&](auto&, auto& m) {
        if (m->selector != kMove) return;
        center->removeObserver(b, "", 0);          // b still gets this notification
        center->addObserver(late, "c", kMove);     // late does not
        center->postNotification(nullptr, kSize, "d", nullptr);  // no deadlock, delivered first
    };
    log.clear();
    center->postNotification(nullptr, kMove, "c", nullptr);
    std::vector<std::string> order;
    for (const auto& d : log) order.push_back(d.receiver);
    // Recipients were fixed when the post began, so b still receives it and late does not. The
    // nested post to other finishes inside a's handler, which puts other between a and b.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "other", "b"}));
}

TEST_F(NotificationCenterTest, AFailingRecipientLeavesTheCenterUsable) {
    auto failing = make("failing"), after = make("after");
    center->addObserver(failing, "c", kMove);
    center->addObserver(after, "c", kMove);
    // The exception escapes postNotification and ends that delivery. The next post, with the
    // handler cleared, reaches both observers again.
    failing->onMessage = [](auto&, auto&) { throw platform::RuntimeException("boom"); };
    EXPECT_THROW(center->postNotification(nullptr, kMove, "c", nullptr), platform::RuntimeException);
    EXPECT_EQ(log.size(), 1u);  // the recipients after it are not served
    failing->onMessage = nullptr;
    EXPECT_EQ(receiversOf(kMove, "c").size(), 2u);  // the lock was given back
}
