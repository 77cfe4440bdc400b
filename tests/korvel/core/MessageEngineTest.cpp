/*
 * Exercises the message engine: four-character codes packed into a signed 32-bit integer, message
 * descriptions, delivery through the responder chain or to a single target, forwarding results,
 * target-code resolution against views, hosts, windows and the application, dotted path searches,
 * and the shared notification center. The fixtures hold a KorvelEngineState and a DeliveryLog.
 * Recorder and the fake hosts append each delivery they receive to that log, so each test reads it
 * to see who got a message, from whom and in what order. TargetTest builds one small view tree and
 * installs window-list callbacks that read its windows vector at call time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2ApplicationSearches.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/core/Korvel2Engine.h"
#include "support/KorvelFakes.h"
#include "platform/Exceptions.h"

using namespace Korvel2Engine;

// The first character lands in the top byte: 'actn' reads 0x61, 0x63, 0x74, 0x6E from high to low.
// Four 0xFF bytes give -1, so codes are signed and may be negative. KV2CodeText reverses the
// packing.
TEST(KV2Code, FirstCharacterInTheHighByte) {
    static_assert(KV2Code("eanb") == 1700884066);
    static_assert(KV2Code("actn") == 0x6163746E);
    static_assert(KV2Code("top ") == 0x746F7020);
    static_assert(KV2Code("\xFF\xFF\xFF\xFF") == -1);
    EXPECT_EQ(KV2CodeText(KV2Code("thcg")), "thcg");
}

TEST(KV2Message, StartsEmptyAndDescribesItself) {
    // A default message has an empty category, selector 0, an Unhandled result and a nil reply.
    // Its params dictionary already exists, so callers can add parameters without creating one.
    const KV2Message fresh;
    EXPECT_EQ(fresh.category, "");
    EXPECT_EQ(fresh.selector, 0);
    EXPECT_EQ(fresh.result, Unhandled);
    ASSERT_NE(fresh.params, nullptr);
    EXPECT_EQ(fresh.params->Count(), 0);
    EXPECT_TRUE(fresh.reply.IsNil());

    auto object = std::make_shared<KV2Rect>();
    // Each expected text is the category, a colon, the code as quoted text and then as a signed
    // decimal, and the parameters as key:value pairs separated by commas. A space comes before the
    // closing parenthesis, so no parameters print as "( )".
    struct Case {
        std::string category;
        int32_t selector;
        std::vector<std::pair<platform::Variant, platform::Variant>> params;
        std::string expected;
    };
    // The second case sets the top bit, so its decimal is negative and its first byte is printed
    // raw. Integer keys print as plain decimals, booleans as True, objects without a text form as
    // __Unknown, and a nil value as nothing after the colon.
    const std::vector<Case> cases = {
        {"kv2view", KV2Code("eanb"), {}, "kv2view: 'eanb'=1700884066 ( )"},
        {"x", static_cast<int32_t>(0xE0616263u), {}, "x: '\xE0" "abc'=-530488733 ( )"},
        {"kv2o_property", KV2Code("getp"), {{"left", 5}, {KV2Codes::valu, true}},
         "kv2o_property: 'getp'=1734702192 (left:5, 1986096245:True )"},
        {"c", KV2Code("abcd"), {{"obj", object}, {object, 2.5}, {"n", platform::Variant()}},
         "c: 'abcd'=1633837924 (obj:__Unknown, __Unknown:2.5, n: )"},
    };
    for (const auto& c : cases) {
        KV2Message m;
        m.category = c.category;
        m.selector = c.selector;
        for (const auto& [k, v] : c.params) m.params->Value(k, v);
        m.result = Handled;   // neither result nor reply appears
        m.reply = "ignored";
        EXPECT_EQ(m.description(), c.expected);
    }
    // description reads params without a nil check, so a message whose dictionary was cleared
    // raises NilObjectException instead of printing an empty list.
    KV2Message broken;
    broken.params = nullptr;
    EXPECT_THROW(broken.description(), platform::NilObjectException);
}

// make builds a Recorder that appends to this test's log, and receivers lists the receiving names
// in delivery order.
class EngineTest : public ::testing::Test {
protected:
    KorvelEngineState state;
    DeliveryLog log;
    std::shared_ptr<Recorder> make(const std::string& name) { return std::make_shared<Recorder>(name, &log); }
    std::vector<std::string> receivers() const {
        std::vector<std::string> names;
        for (const auto& d : log) names.push_back(d.receiver);
        return names;
    }
};

// With no target, the message walks the responder chain from its last entry to its first. Each
// distinct object is offered it once, and the walk stops as soon as a receiver sets the result to
// Handled.
TEST_F(EngineTest, BroadcastRunsTheChainBackwardsOnceEachUntilHandled) {
    auto a = make("A"), b = make("B"), c = make("C");
    auto message = std::make_shared<KV2Message>();
    // A nil sender, a nil target and an empty chain deliver nothing and leave the result
    // untouched.
    KV2SendMessage(nullptr, nullptr, message);  // empty chain
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(message->result, Unhandled);

    // Walking {A, B, C, B} from the end offers B, then C, skips the second B, then reaches A,
    // giving B, C, A.
    KV2SetResponderChain({a, b, c, b});  // B stands twice, is offered once
    KV2SendMessage(a, nullptr, message);
    EXPECT_EQ(receivers(), (std::vector<std::string>{"B", "C", "A"}));
    // The sender passed to KV2SendMessage reaches the receiver unchanged.
    EXPECT_EQ(log[0].sender, a);

    log.clear();
    KV2SetResponderChain({a, b, c});
    // B handles the message, so the walk ends after C and B, and A is never offered it.
    b->onMessage = [](auto&, auto& m) { m->result = Handled; };
    KV2SendMessage(nullptr, nullptr, std::make_shared<KV2Message>());
    EXPECT_EQ(receivers(), (std::vector<std::string>{"C", "B"}));

    // With a target only that target gets it, whatever the chain holds.
    log.clear();
    KV2SendMessage(nullptr, a, std::make_shared<KV2Message>());
    EXPECT_EQ(receivers(), (std::vector<std::string>{"A"}));
    // A nil message raises even when a target is given.
    EXPECT_THROW(KV2SendMessage(nullptr, a, nullptr), platform::NilObjectException);
}

TEST_F(EngineTest, BroadcastFollowsTheChainAsItChanges) {
    auto a = make("A"), b = make("B"), c = make("C"), d = make("D");
    KV2SetResponderChain({a, b, c});
    // C drops B and appends D; the next step sees the new chain.
    c->onMessage = [&](auto&, auto&) { KV2SetResponderChain({a, c, d}); };
    // The walk starts at C, whose handler replaces the chain. The next step reads {A, C, D} from
    // the end: it offers D, skips C as already offered, then reaches A.
    KV2SendMessage(nullptr, nullptr, std::make_shared<KV2Message>());
    EXPECT_EQ(receivers(), (std::vector<std::string>{"C", "D", "A"}));
}

// A nil next object gives NoNextObject, and a message whose sender is the forwarder gives
// ReturnedToSender; neither delivers anything. Otherwise the next object receives the message, and
// the result is whatever that receiver leaves, here Unhandled.
TEST_F(EngineTest, ForwardingResults) {
    auto forwarder = make("F"), next = make("N"), other = make("O");
    struct Case {
        std::shared_ptr<KV2Object> sender, next;
        Korvel2Engine::KV2MessageResult result;
        bool delivered;
    };
    const std::vector<Case> cases = {
        {forwarder, nullptr, NoNextObject, false},  // even when the forwarder is the sender
        {forwarder, next, ReturnedToSender, false},
        {nullptr, next, Unhandled, true},           // a nil sender never gives 3
        {other, next, Unhandled, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        log.clear();
        auto message = std::make_shared<KV2Message>();
        KV2ForwardMessage(forwarder.get(), cases[i].sender, cases[i].next, message);
        EXPECT_EQ(message->result, cases[i].result) << "case " << i;
        EXPECT_EQ(log.size(), cases[i].delivered ? 1u : 0u) << "case " << i;
        if (cases[i].delivered) {
            EXPECT_EQ(log[0].sender, cases[i].sender) << "the message's own sender is kept";
        }
    }
    // A nil message raises NilObjectException.
    EXPECT_THROW(KV2ForwardMessage(forwarder.get(), nullptr, next, nullptr), platform::NilObjectException);
}

// A window with views, an enclosing host, an application that is or is
// not a KV2Application.
class TargetTest : public EngineTest {
protected:
    // Builds inner inside outer and attaches the button view to inner. sibling is reachable under
    // three names: inner's sibling, group's leaf and outer's outerView, so several lookups expect
    // it. inner focuses sibling and outer focuses group.
    void SetUp() override {
        inner = std::make_shared<FakeHost>("inner", &log);
        outer = std::make_shared<FakeHost>("outer", &log);
        inner->enclosing = outer;
        view = std::make_shared<FakeView>("button");
        view->attachTo(inner);
        sibling = std::make_shared<FakeView>("sibling");
        group = std::make_shared<FakeHostView>("group");
        group->views["leaf"] = sibling;
        inner->views = {{"button", view}, {"sibling", sibling}, {"group", group}};
        outer->views = {{"outerView", sibling}};
        inner->focus = sibling;
        outer->focus = group;
        // Both callbacks read windows when called, so each test picks the window list by assigning
        // windows after SetUp.
        Korvel2Engine::SetWindowListProvider([this] { return static_cast<int>(windows.size()); },
                                             [this](int i) { return windows[static_cast<std::size_t>(i)]; });
    }
    std::shared_ptr<FakeHost> inner, outer;
    std::shared_ptr<FakeView> view, sibling;
    std::shared_ptr<FakeHostView> group;
    std::vector<std::shared_ptr<KV2Surface>> windows;
};

// self gives the origin itself, parn the view's host, top its outermost host and app the
// application. The codes starting with f, in and p ask for a focus, a name or a dotted path. Each
// is relative to the application, to the host origin itself, to the view's host or to the
// outermost host.
TEST_F(TargetTest, CodesResolveRelativeToTheOrigin) {
    auto application = make("app");
    Korvel2Engine::SetApplicationProvider([&] { return application; });
    // The null window is skipped, so the fapp window search reaches inner and returns its focus,
    // sibling.
    windows = {nullptr, inner};  // a window that hosts no views comes first
    KV2SetResponderChain({make("first"), make("last")});
    std::shared_ptr<KV2Object> origin = view;
    std::shared_ptr<KV2Object> host = inner;
    struct Case {
        int32_t code;
        std::string name;
        std::shared_ptr<KV2Object> origin;
        std::shared_ptr<KV2Object> expected;
    };
    // Trace for ftop from the button: the button's host is inner, inner's enclosing host is outer,
    // and outer's focus is group. intp "outerView" looks the name up in outer and gives sibling.
    const std::vector<Case> cases = {
        {KV2Code("self"), "", origin, origin},
        {KV2Code("self"), "", nullptr, nullptr},
        {KV2Code("parn"), "", origin, inner},
        {KV2Code("top "), "", origin, outer},
        {KV2Code("parn"), "", host, nullptr},  // a host is not a view
        {KV2Code("app "), "", nullptr, application},
        {KV2Code("fapp"), "", nullptr, sibling},  // plain application: the window search
        {KV2Code("fslf"), "", host, sibling},
        {KV2Code("fprt"), "", origin, sibling},
        {KV2Code("ftop"), "", origin, group},
        {KV2Code("inap"), "group", nullptr, group},
        {KV2Code("insf"), "button", host, view},
        {KV2Code("inpt"), "sibling", origin, sibling},
        {KV2Code("intp"), "outerView", origin, sibling},
        {KV2Code("papp"), "group.leaf", nullptr, sibling},
        {KV2Code("pslf"), "group.leaf", host, sibling},
        {KV2Code("pprt"), "group.leaf", origin, sibling},
        {KV2Code("ptop"), "outerView", origin, sibling},
        {KV2Code("inap"), "", nullptr, nullptr},
        {KV2Code("insf"), "", host, nullptr},
        {KV2Code("inpt"), "", origin, nullptr},
        {KV2Code("intp"), "", origin, nullptr},
        {KV2Code("papp"), "", nullptr, nullptr},
        {KV2Code("pslf"), "", host, nullptr},
        {KV2Code("insf"), "missing", host, nullptr},
        {KV2Code("zzzz"), "button", origin, nullptr},
        // Codes relative to a view's hosts give nil for a host origin, and
        // codes relative to a host give nil for a view that hosts nothing.
        {KV2Code("top "), "", host, nullptr},
        {KV2Code("fprt"), "", host, nullptr},
        {KV2Code("ftop"), "", host, nullptr},
        {KV2Code("inpt"), "sibling", host, nullptr},
        {KV2Code("intp"), "outerView", host, nullptr},
        {KV2Code("pprt"), "group.leaf", host, nullptr},
        {KV2Code("ptop"), "outerView", host, nullptr},
        {KV2Code("fslf"), "", origin, nullptr},
        {KV2Code("insf"), "button", origin, nullptr},
        {KV2Code("pslf"), "group.leaf", origin, nullptr},
        {KV2Code("insf"), "leaf", group, sibling},  // a view that hosts views is both
        {KV2Code("pslf"), "leaf", group, sibling},
        {KV2Code("pprt"), "", origin, nullptr},
        {KV2Code("ptop"), "", origin, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KV2FindTargetObject(c.code, c.name, c.origin), c.expected)
            << KV2CodeText(c.code) << " " << c.name;
    }
    // frst takes the first entry of the responder chain, whatever the name or origin, and gives
    // nil when the chain is empty.
    auto first = KV2FindTargetObject(KV2Codes::frst, "", nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Recorder>(first)->name, "first");
    KV2SetResponderChain({});
    EXPECT_EQ(KV2FindTargetObject(KV2Codes::frst, "", nullptr), nullptr);

    // A detached view has no host targets.
    auto loose = std::make_shared<FakeView>("loose");
    EXPECT_EQ(KV2FindTargetObject(KV2Codes::parn, "", loose), nullptr);
    EXPECT_EQ(KV2FindTargetObject(KV2Codes::fprt, "", loose), nullptr);
    EXPECT_EQ(KV2FindTargetObject(KV2Codes::pprt, "x", loose), nullptr);
}

// An application object that answers the searches itself.
class SearchingApp : public Recorder, public KV2ApplicationSearches {
public:
    using Recorder::Recorder;
    // focused and named are what the two searches return. askedName records the last name asked
    // for, with each flag as T or F.
    std::shared_ptr<KV2View> focused, named;
    std::string askedName;
    std::shared_ptr<KV2View> focusView() override { return focused; }
    // Records the name and both flags, so a test can see what the target lookup passed in: "x"
    // with true and false reads "x:TF".
    std::shared_ptr<KV2View> findViewByName(const std::string& name, bool flag1, bool flag2) override {
        askedName = name + (flag1 ? ":T" : ":F") + (flag2 ? "T" : "F");
        return named;
    }
};

// When the application implements KV2ApplicationSearches, fapp and inap ask it directly instead of
// walking the windows. inap passes the name with the flags true and false.
TEST_F(TargetTest, ApplicationSearchesAndWindowWalks) {
    auto application = std::make_shared<SearchingApp>("app", &log);
    application->focused = view;
    application->named = group;
    Korvel2Engine::SetApplicationProvider([&] { return application; });
    windows = {inner};
    EXPECT_EQ(KV2FindTargetObject(KV2Codes::fapp, "", nullptr), view);
    EXPECT_EQ(KV2FindTargetObject(KV2Codes::inap, "x", nullptr), group);
    EXPECT_EQ(application->askedName, "x:TF");

    // Only the first host window is asked for the focus; without one, the
    // window itself answers.
    auto second = std::make_shared<FakeHost>("second", &log);
    second->focus = view;
    inner->focus = nullptr;
    windows = {inner, second};
    // inner has no focus, so inner answers for itself and the search never moves on to second,
    // even though second has a focus.
    EXPECT_EQ(KV2ApplicationFindFocusObject(), inner);
    EXPECT_EQ(second->focusAsked, 0);
    windows = {};
    EXPECT_EQ(KV2ApplicationFindFocusObject(), nullptr);

    // Name and path searches take the first window that answers.
    second->views = {{"button", sibling}};
    // second comes first and has its own button, so "button" resolves there to sibling. "group"
    // exists only in inner, so that search falls through to inner.
    windows = {second, inner};
    EXPECT_EQ(KV2ApplicationFindViewByName("button", true, false), sibling);
    EXPECT_EQ(KV2ApplicationFindViewByName("group", true, false), group);
    EXPECT_EQ(KV2ApplicationFindViewByPath("group.leaf", true, false), sibling);
    EXPECT_EQ(KV2ApplicationFindViewByName("none", true, false), nullptr);
}

// The codes that look a view up by name find nothing without a name, even
// where a host would answer the empty name, and do not ask the application.
TEST_F(TargetTest, SearchesByNameNeedAName) {
    // Both hosts map the empty name to a view, which a lookup would return if the empty name ever
    // reached them.
    inner->views[""] = sibling;
    outer->views[""] = sibling;
    windows = {inner};
    std::shared_ptr<KV2Object> origin = view;
    std::shared_ptr<KV2Object> host = inner;
    struct Case {
        int32_t code;
        std::shared_ptr<KV2Object> origin;
    };
    const std::vector<Case> cases = {
        {KV2Codes::inap, nullptr}, {KV2Codes::insf, host}, {KV2Codes::inpt, origin}, {KV2Codes::intp, origin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KV2FindTargetObject(c.code, "", c.origin), nullptr) << KV2CodeText(c.code);
    }
    auto application = std::make_shared<SearchingApp>("app", &log);
    application->named = group;
    Korvel2Engine::SetApplicationProvider([&] { return application; });
    // askedName stays empty, which shows findViewByName was never called.
    EXPECT_EQ(KV2FindTargetObject(KV2Codes::inap, "", nullptr), nullptr);
    EXPECT_EQ(application->askedName, "");
}

// Paths are split on dots. Every part before the last must name a view that hosts views, while a
// single part may name any view. An empty path gives nil, and a nil host raises
// NilObjectException.
TEST_F(TargetTest, PathSearch) {
    std::shared_ptr<KV2Surface> host = inner;
    EXPECT_EQ(KV2FindViewByPath(host, "group.leaf"), sibling);
    EXPECT_EQ(KV2FindViewByPath(host, "button"), view);       // any class for one part
    EXPECT_EQ(KV2FindViewByPath(host, "group"), group);
    EXPECT_EQ(KV2FindViewByPath(host, "button.leaf"), nullptr);  // a plain view is no host
    EXPECT_EQ(KV2FindViewByPath(host, "nothing.leaf"), nullptr);
    EXPECT_EQ(KV2FindViewByPath(host, ""), nullptr);
    EXPECT_THROW(KV2FindViewByPath(nullptr, "a"), platform::NilObjectException);
}

// Two calls return the same instance.
TEST_F(EngineTest, DefaultNotificationCenterIsOnePerProcess) {
    auto first = KV2DefaultNotificationCenter();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(KV2DefaultNotificationCenter(), first);
}
