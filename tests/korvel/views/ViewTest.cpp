/*
 * Tests KV2View against ViewHost, which records what a view asks of its surface, and
 * RecordingView, which logs each event handler it receives by name and answers its Boolean events
 * with its answer field. Each test drives a view through attach, the Do* methods, messages or
 * painting, then compares the view's event list and the host's records with what the view is
 * expected to produce. The fixture gives every test a fresh host and view, and place() puts the
 * view at (10, 20), 30 x 40, and empties its log, so expectations start from nothing. Some tests
 * change engine-wide state through Korvel2Engine: the responder chain, the application provider
 * and the debug bounding-box flag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/KorvelFakes.h"
#include "korvel/core/KV2EventHandler.h"
#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Pinning.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/KV2DragObject.h"
#include "korvel/views/ViewHost.h"
#include "platform/Exceptions.h"

using platform::Dictionary;
using platform::Variant;

namespace {

// A view that records its events by name and answers its Boolean events
// with `answer`.
class RecordingView : public KV2View {
public:
    // Handler names in the order they arrived; Resized, MouseDrag and MouseUp also carry their
    // rect or coordinates, so tests can check what was delivered and not just that it was.
    std::vector<std::string> events;
    // Returned by every Boolean handler; tests flip it to model a subclass that accepts or
    // declines an event.
    bool answer = false;
    // Run after a drag is logged, so a test can change the view in the middle of a press, for
    // example by setting CancelDragging.
    std::function<void()> onMouseDrag;
    // Shared with the test so that it can still be read after the view itself is gone.
    std::shared_ptr<bool> disposed;
    // The keys last handed to PropertyCheck or PropertyGet; this shows which keys were left for
    // the subclass once the built-in ones were answered.
    KV2PropertyKeys lastKeys;
    // Lets a test tell whether Paint drew on the graphics given to DoPaint or on another one.
    std::shared_ptr<KV2Graphics> paintedOn;

    // Counts whole-string matches only, so an entry that carries coordinates, such as "MouseUp
    // 4,4", is not counted as "MouseUp".
    int count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
    void log(const std::string& name) { events.push_back(name); }

    void Event_Created() override { log("Created"); }
    void Event_Activate() override { log("Activate"); }
    // The comma operator logs first and then yields answer; the other Boolean handlers follow the
    // same pattern.
    bool Event_CancelClose(bool) override { return log("CancelClose"), answer; }
    void Event_Close() override { log("Close"); }
    bool Event_ConstructContextualMenu(const std::shared_ptr<platform::MenuItem>&, int32_t, int32_t) override {
        return log("ConstructContextualMenu"), answer;
    }
    bool Event_ContextualMenuAction(const std::shared_ptr<platform::MenuItem>&) override {
        return log("ContextualMenuAction"), answer;
    }
    void Event_Deactivate() override { log("Deactivate"); }
    bool Event_DragEnter(const std::shared_ptr<KV2DragObject>&, int32_t) override { return log("DragEnter"), answer; }
    void Event_DragExit(const std::shared_ptr<KV2DragObject>&, int32_t) override { log("DragExit"); }
    bool Event_DragOver(int32_t, int32_t, const std::shared_ptr<KV2DragObject>&, int32_t) override {
        return log("DragOver"), answer;
    }
    void Event_DropObject(const std::shared_ptr<KV2DragObject>&, int32_t) override { log("DropObject"); }
    void Event_EnableMenuItems() override { log("EnableMenuItems"); }
    bool Event_KeyDown(const std::string&) override { return log("KeyDown"), answer; }
    void Event_Maximize() override { log("Maximize"); }
    void Event_Minimize() override { log("Minimize"); }
    bool Event_MouseDown(int32_t, int32_t) override { return log("MouseDown"), answer; }
    void Event_MouseDrag(int32_t x, int32_t y) override {
        log("MouseDrag " + std::to_string(x) + "," + std::to_string(y));
        // The callback runs after the log entry, so the drag that triggers a change is still
        // recorded.
        if (onMouseDrag) onMouseDrag();
    }
    void Event_MouseEnter() override { log("MouseEnter"); }
    void Event_MouseExit() override { log("MouseExit"); }
    void Event_MouseMove(int32_t, int32_t) override { log("MouseMove"); }
    void Event_MouseUp(int32_t x, int32_t y) override { log("MouseUp " + std::to_string(x) + "," + std::to_string(y)); }
    bool Event_MouseWheel(int32_t, int32_t, int32_t, int32_t) override { return log("MouseWheel"), answer; }
    void Event_Moved() override { log("Moved"); }
    void Event_Open() override { log("Open"); }
    void Event_Paint(const std::shared_ptr<KV2Graphics>& g) override {
        log("Paint");
        paintedOn = g;
        // Fills the whole graphics with pure green, so painting tests can locate by pixel where,
        // and how large, the graphics was.
        g->ForeColor(0x00FF00);
        g->FillRect(0, 0, g->Width, g->Height);
    }
    bool Event_PaintRect(const std::shared_ptr<KV2Graphics>&, const std::shared_ptr<KV2Rect>&) override {
        return log("PaintRect"), answer;
    }
    void Event_Resized(const std::shared_ptr<KV2Rect>& r) override { log("Resized " + r->description()); }
    void Event_Resizing(const std::shared_ptr<KV2Rect>&) override { log("Resizing"); }
    void Event_Restore() override { log("Restore"); }
    void Event_ViewWillRelease() override { log("ViewWillRelease"); }
    void Event_GotFocus() override { log("GotFocus"); }
    void Event_LostFocus() override { log("LostFocus"); }
    void Event_HandleMessage(const std::shared_ptr<KV2Object>&, const std::shared_ptr<KV2Message>&) override {
        log("HandleMessage");
    }
    void Event_ViewDidRelease() override { log("ViewDidRelease"); }
    void Event_Disposed() override {
        // A flag is set here rather than an entry in events, because disposal is checked after the
        // view is released.
        if (disposed) *disposed = true;
    }
    bool Event_PropertyCheck(const KV2PropertyKeys& keys) override {
        lastKeys = keys;
        return log("PropertyCheck"), answer;
    }
    bool Event_PropertyGet(const KV2PropertyKeys& keys, const std::shared_ptr<Dictionary>& results) override {
        lastKeys = keys;
        for (const auto& key : keys)
            if (key == Variant("colour")) results->Value("colour", "blue");
        return log("PropertyGet"), answer;
    }
    bool Event_PropertySet(const std::shared_ptr<Dictionary>&) override { return log("PropertySet"), answer; }
};

// Builds a message with the given category and selector; each key becomes a params entry with an
// empty Variant, so the params list the property names asked for. With no keys, params holds no
// entries.
std::shared_ptr<KV2Message> message(const std::string& category, int32_t selector,
                                    std::vector<Variant> keys = {}) {
    auto m = std::make_shared<KV2Message>();
    m->category = category;
    m->selector = selector;
    for (const auto& key : keys) m->params->Value(key, Variant());
    return m;
}

class ViewTest : public ::testing::Test {
protected:
    // Every test gets a fresh host and view; the first test shows that the view's log already
    // holds Created by this point.
    ViewTest() {
        host = std::make_shared<ViewHost>();
        view = KV2MakeView<RecordingView>();
    }
    // Attached by the host itself, at (10, 20), 30 x 40.
    void place() {
        // Move and resize are given false, and the view is not attached yet, so no events and no
        // host records come from these two calls.
        view->move(10, 20, false);
        view->resize(30, 40, false);
        // The third argument true leaves addView uncalled, so host->views stays empty and
        // host->added stays 0.
        view->attach(host, false, true);
        // Attaching may raise events of its own; clearing them makes each test see only what it
        // causes.
        view->events.clear();
    }
    KorvelEngineState state;
    std::shared_ptr<ViewHost> host;
    std::shared_ptr<RecordingView> view;
};

}  // namespace

TEST_F(ViewTest, ANewViewAndItsLifetime) {
    EXPECT_EQ(view->events, std::vector<std::string>{"Created"});  // reaches the derived class
    EXPECT_TRUE(view->Visible);
    EXPECT_TRUE(view->Enabled);
    ASSERT_TRUE(view->Pinning);
    EXPECT_FALSE(view->Pinning->isLocked());
    ASSERT_TRUE(view->EventHandlerTable);
    // Code 0 gives the view's own rect; a new view has no size, hence all zeros.
    EXPECT_EQ(view->bounds(0)->description(), "0,0,0,0");
    EXPECT_TRUE(view->frame()->empty());
    EXPECT_EQ(view->bounds(1), nullptr);
    // Code 3 needs the host's bounds, which a detached view doesn't have; see ResizeMoveAndTheHost
    // for the attached case.
    EXPECT_THROW(view->bounds(3), platform::NilObjectException);  // detached
    EXPECT_FALSE(view->doesAcceptFocus());
    EXPECT_FALSE(view->hasFocus());
    view->changeFocus(5);  // detached: nothing
    // UserData falls back to the given default for a key never set; SetUserData affects only its
    // own key.
    EXPECT_EQ(view->UserData("k", 7).IntegerValue(), 7);
    view->SetUserData("k", "v");
    EXPECT_EQ(view->UserData("k", 7).StringValue(), "v");
    EXPECT_EQ(view->UserData("other", 7).IntegerValue(), 7);

    view->attach(host, true, true);  // the host adds it itself: no addView, no refresh
    EXPECT_EQ(host->added, 0);
    view->refresh();                  // an empty frame invalidates nothing
    EXPECT_TRUE(host->invalidated.empty());

    auto disposed = std::make_shared<bool>(false);
    view->disposed = disposed;
    // Attaching to nullptr detaches; the third argument true again keeps the host from being asked
    // to remove it.
    view->attach(nullptr, false, false);
    view.reset();
    // The view is disposed once the test drops its pointer, and Event_Disposed reaches the derived
    // class even then.
    EXPECT_TRUE(*disposed);
}

TEST_F(ViewTest, AttachDetachAndRelease) {
    view->resize(30, 40, false);
    view->move(10, 20, false);
    // With true, false the host is asked to add the view once and to repaint its frame, given here
    // in host coordinates.
    view->attach(host, true, false);
    EXPECT_EQ(host->added, 1);
    ASSERT_EQ(host->invalidated.size(), 1u);
    EXPECT_EQ(host->invalidated[0]->description(), "10,20,30,40");  // host coordinates

    view->events.clear();
    host->clearRecords();
    // Detaching raises Close and then the two release events, removes the view from the host once,
    // repaints its old place and clears its parent, handler table, pinning and name.
    view->detach(true, false);
    EXPECT_EQ(view->events, (std::vector<std::string>{"Close", "ViewWillRelease", "ViewDidRelease"}));
    EXPECT_EQ(host->removed, 1);  // asked once, although release runs too
    ASSERT_EQ(host->invalidated.size(), 1u);
    EXPECT_EQ(host->invalidated[0]->description(), "10,20,30,40");
    EXPECT_EQ(view->parent(false), nullptr);
    EXPECT_EQ(view->EventHandlerTable, nullptr);
    EXPECT_EQ(view->Pinning, nullptr);
    EXPECT_EQ(view->Name, "");
    EXPECT_EQ(view->width(), 30);  // the bounds stay

    view->events.clear();
    // Without a parent, no removal and no release happen.
    view->detach(true, false);  // detached: Close only
    EXPECT_EQ(view->events, std::vector<std::string>{"Close"});
    // A second release raises ViewWillRelease again, then fails.
    view->events.clear();
    // The first release already cleared the view's parts, so the second one gets as far as
    // ViewWillRelease and then throws.
    EXPECT_THROW(view->release(), platform::NilObjectException);
    EXPECT_EQ(view->events, std::vector<std::string>{"ViewWillRelease"});
    EXPECT_THROW(view->DoLostFocus(), platform::NilObjectException);

    auto kept = KV2MakeView<RecordingView>();
    // A retained view keeps its handler table and pinning through a detach, unlike the view above.
    kept->Retained = true;
    kept->attach(host, false, false);
    kept->detach(false, true);  // the host removes it itself
    // Still 1 from the first view: detach(false, true) leaves removal to the host and does not
    // call removeView.
    EXPECT_EQ(host->removed, 1);
    EXPECT_NE(kept->EventHandlerTable, nullptr);
    EXPECT_NE(kept->Pinning, nullptr);
    EXPECT_EQ(kept->parent(false), nullptr);
}

TEST_F(ViewTest, TheHostOwnsItsViewsAndAViewOnlyRefersToItsHost) {
    std::weak_ptr<ViewHost> hostGone = host;
    std::weak_ptr<RecordingView> viewGone = view;
    view->resize(30, 40, false);
    // The third argument false makes the view call addView, so the host holds a strong reference
    // to the view.
    view->attach(host, false, false);  // the host keeps the view
    ASSERT_EQ(host->views.size(), 1u);
    EXPECT_EQ(view->parent(false), host);

    // Dropping the host frees it and the view it holds: no reference cycle.
    host.reset();
    // Both weak pointers expire after both resets, so the view's reference back to its host cannot
    // keep the host alive.
    view.reset();
    EXPECT_TRUE(hostGone.expired());
    EXPECT_TRUE(viewGone.expired());

    // A view outliving its host counts as detached.
    auto shortLived = std::make_shared<ViewHost>();
    auto orphan = KV2MakeView<RecordingView>();
    orphan->resize(30, 40, false);
    orphan->attach(shortLived, false, true);
    shortLived.reset();
    // Both forms of parent() give null once the host is gone, without throwing.
    EXPECT_EQ(orphan->parent(false), nullptr);
    EXPECT_EQ(orphan->parent(true), nullptr);
    EXPECT_FALSE(orphan->hasFocus());
    orphan->refresh();  // nothing to ask
    EXPECT_THROW(orphan->bounds(3), platform::NilObjectException);
    DeliveryLog log;
    auto app = std::make_shared<Recorder>("app", &log);
    // Detached views send their messages to the object this provider returns.
    Korvel2Engine::SetApplicationProvider([app] { return app; });
    orphan->sendMessage(message("custom", KV2Code("ping")));
    ASSERT_EQ(log.size(), 1u);  // to the application, as any detached view
}

TEST_F(ViewTest, AHostThatReceivesNoMessagesGetsNoneAndNothingIsBroadcast) {
    // A host of views that is not a message receiver.
    class MuteHost : public NamedViewsSurface {};
    DeliveryLog log;
    auto listener = std::make_shared<Recorder>("chain", &log);
    auto app = std::make_shared<Recorder>("app", &log);
    Korvel2Engine::KV2SetResponderChain({listener});
    Korvel2Engine::SetApplicationProvider([app] { return app; });
    auto mute = std::make_shared<MuteHost>();
    view->attach(mute, false, true);

    auto sent = message("custom", KV2Code("ping"));
    view->sendMessage(sent);
    EXPECT_TRUE(log.empty());  // neither the chain nor the application
    // The view neither forwards the message to the responder chain nor to the application and
    // marks it Unhandled.
    EXPECT_EQ(sent->result, Korvel2Engine::Unhandled);

    auto forwarded = message("custom", KV2Code("pong"));
    view->KV2Object_Action(nullptr, forwarded);
    EXPECT_TRUE(log.empty());
    // A message the view does not handle, with no receiving host to pass it to, ends as
    // NoNextObject.
    EXPECT_EQ(forwarded->result, Korvel2Engine::NoNextObject);
}

TEST_F(ViewTest, ResizeMoveAndTheHost) {
    place();
    // With notify true, an unchanged size raises no Resized and does not tell the host.
    view->resize(30, 40, true);  // the same size: nothing
    EXPECT_TRUE(view->events.empty());
    EXPECT_TRUE(host->frameChanges.empty());

    view->resize(50, 40, true);
    // Resized gets the frame before the change, in the view's own coordinates: 10,20,30,40 here,
    // since the view was placed at (10, 20).
    EXPECT_EQ(view->events, std::vector<std::string>{"Resized 10,20,30,40"});
    ASSERT_EQ(host->frameChanges.size(), 1u);
    EXPECT_EQ(host->frameChanges[0].old->description(), "10,20,30,40");
    EXPECT_TRUE(host->frameChanges[0].resized);
    EXPECT_FALSE(host->frameChanges[0].moved);

    // Unlike resize, move tells the host even when the place is unchanged, but raises no Moved
    // event.
    view->move(10, 20, true);  // the same place still tells the host, and raises nothing
    ASSERT_EQ(host->frameChanges.size(), 2u);
    EXPECT_TRUE(host->frameChanges[1].moved);
    EXPECT_EQ(view->events.size(), 1u);
    view->move(1, 2, false);
    EXPECT_EQ(host->frameChanges.size(), 2u);
    EXPECT_EQ(view->position()->description(), "1,2");
    // After move(1, 2) at 50 x 40 the view spans x 1..51 and y 2..42 with both ends counted, so
    // (51, 42) is inside and (52, 42) is not.
    EXPECT_TRUE(view->containsPoint(51, 42));  // host coordinates, edges inclusive
    EXPECT_FALSE(view->containsPoint(52, 42));

    // The host's outer rect starts at (100, 200); adding the view's (1, 2) gives (101, 202), with
    // the view's size of 50 x 40.
    auto r = view->bounds(3);  // the host's outer place plus the view's
    EXPECT_EQ(r->description(), "101,202,50,40");
}

TEST_F(ViewTest, RefreshRectIsCutToTheViewAndMovedToTheHost) {
    place();
    struct Case {
        KV2Rect rect;
        const char* invalidated;  // nullptr: nothing
    };
    // The view is at (10, 20), 30 x 40. A rect is cut to the view's 0..30 x 0..40 and offset by
    // (10, 20); for example -10,30,100,100 is cut to x 0..30 and y 30..40, which is 10,50,30,10 in
    // host coordinates. A cut with no area asks for nothing.
    const std::vector<Case> cases = {
        {{5, 5, 10, 10}, "15,25,10,10"},
        {{-10, 30, 100, 100}, "10,50,30,10"},  // reaching beyond: cut to the view
        {{30, 0, 10, 10}, nullptr},            // touching the right edge only
        {{-10, -10, 10, 10}, nullptr},         // touching the corner only
        {{100, 100, 5, 5}, nullptr},
    };
    // The picture is passed to the host unchanged with each invalidated rect.
    auto picture = platform::Picture::NewPicture(2, 2, 32);
    for (const auto& c : cases) {
        host->clearRecords();
        view->refreshRect(c.rect.copy(), picture);
        if (!c.invalidated) {
            EXPECT_TRUE(host->invalidated.empty()) << c.rect.description();
            continue;
        }
        ASSERT_EQ(host->invalidated.size(), 1u) << c.rect.description();
        EXPECT_EQ(host->invalidated[0]->description(), c.invalidated);
        EXPECT_EQ(host->invalidatedPictures[0], picture);
    }
    // While attached, a null rect throws instead of being ignored.
    EXPECT_THROW(view->refreshRect(nullptr, nullptr), platform::NilObjectException);
    view->attach(nullptr, false, true);
    view->refreshRect(nullptr, nullptr);  // detached: nothing, whatever the rect
}

TEST_F(ViewTest, PropertyMessages) {
    place();
    // width and visible are built-in properties and are answered by the view itself; only colour
    // and the number key are left for the subclass's PropertyGet.
    auto get = message("kv2o_property", KV2Codes::getp, {"width", "visible", "colour", 5});
    view->answer = true;
    view->KV2Object_Action(nullptr, get);
    EXPECT_EQ(get->result, Korvel2Engine::Handled);
    auto results = get->reply.ObjectValue<Dictionary>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->Value("width").IntegerValue(), 30);
    EXPECT_TRUE(results->Value("visible").BooleanValue());
    EXPECT_EQ(results->Value("colour").StringValue(), "blue");
    EXPECT_EQ(view->lastKeys, (KV2PropertyKeys{"colour", 5}));  // a number key is never built in

    // Key matching is case-sensitive: "Width" is not built in, and a declined get is still
    // Handled, with an empty dictionary as its reply.
    auto unknown = message("kv2o_property", KV2Codes::getp, {"Width"});
    view->answer = false;
    view->KV2Object_Action(nullptr, unknown);
    EXPECT_EQ(unknown->result, Korvel2Engine::Handled);
    EXPECT_EQ(unknown->reply.ObjectValue<Dictionary>()->Count(), 0);

    view->events.clear();
    auto has = message("kv2o_property", KV2Codes::hasp, {"width", "top"});
    view->KV2Object_Action(nullptr, has);
    EXPECT_TRUE(has->reply.BooleanValue());
    EXPECT_TRUE(view->events.empty());  // built-in keys alone raise nothing
    for (bool subclassSays : {false, true}) {
        view->answer = subclassSays;
        auto mixed = message("kv2o_property", KV2Codes::hasp, {"width", "colour"});
        view->KV2Object_Action(nullptr, mixed);
        // With a key that is not built in, the reply is the subclass's PropertyCheck answer, even
        // though width alone would be true.
        EXPECT_EQ(mixed->reply.BooleanValue(), subclassSays);
    }
    view->answer = false;

    auto nilParams = message("kv2o_property", KV2Codes::getp);
    nilParams->params = nullptr;
    // Both a message without params and a null message throw, not just end unhandled.
    EXPECT_THROW(view->KV2Object_Action(nullptr, nilParams), platform::NilObjectException);
    EXPECT_THROW(view->KV2Object_Action(nullptr, nullptr), platform::NilObjectException);

    host->clearRecords();
    view->events.clear();
    // Setting visible through a property repaints the view once.
    EXPECT_TRUE(view->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"visible", false}})));
    EXPECT_FALSE(view->Visible);
    EXPECT_EQ(host->invalidated.size(), 1u);
    // Width goes through the plain setter, unlike resize with notify.
    EXPECT_TRUE(view->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"width", 12}})));
    EXPECT_EQ(view->width(), 12);
    EXPECT_EQ(host->invalidated.size(), 1u);  // plain setter: no refresh
    EXPECT_TRUE(view->events.empty());        // and no Resized
    EXPECT_FALSE(view->DoPropertySet(std::make_shared<Dictionary>()));
    // The set returns false because of shade, yet left, which is built in, is still applied.
    EXPECT_FALSE(view->DoPropertySet(std::make_shared<Dictionary>(Dictionary{{"left", 3}, {"shade", 1}})));
    EXPECT_EQ(view->left(), 3);
    // Over these four sets the subclass's PropertySet ran just once.
    EXPECT_EQ(view->count("PropertySet"), 1);
    EXPECT_THROW(view->DoPropertySet(nullptr), platform::NilObjectException);
    // With no keys, get and check return false and don't throw, even with null results.
    EXPECT_FALSE(view->DoPropertyGet({}, nullptr));
    EXPECT_FALSE(view->DoPropertyCheck({}));
}

TEST_F(ViewTest, EnablingMessagesAndForwarding) {
    place();
    // Enabling an enabled view is not handled by the view: it raises HandleMessage and is
    // forwarded to the host.
    auto enable = message("kv2view", KV2Codes::eanb);  // already enabled: not the view's
    view->KV2Object_Action(nullptr, enable);
    EXPECT_EQ(view->count("HandleMessage"), 1);
    ASSERT_EQ(host->received.size(), 1u);
    EXPECT_EQ(host->received[0], enable);

    host->clearRecords();
    auto disable = message("kv2view", KV2Codes::disb);
    // Disabling changes the state, repaints once and ends Handled, so nothing reaches
    // HandleMessage or the host.
    view->KV2Object_Action(nullptr, disable);
    EXPECT_FALSE(view->Enabled);
    EXPECT_EQ(disable->result, Korvel2Engine::Handled);
    EXPECT_EQ(host->invalidated.size(), 1u);
    EXPECT_TRUE(host->received.empty());
    EXPECT_EQ(view->count("HandleMessage"), 1);

    auto sent = message("custom", KV2Code("ping"));
    view->sendMessage(sent);  // attached: to the host
    ASSERT_EQ(host->received.size(), 1u);
    EXPECT_EQ(host->received[0], sent);
    EXPECT_THROW(view->sendMessage(nullptr), platform::NilObjectException);

    DeliveryLog log;
    auto app = std::make_shared<Recorder>("app", &log);
    Korvel2Engine::SetApplicationProvider([app] { return app; });
    view->attach(nullptr, false, true);
    // Once detached, the same message goes to the application object, with the view recorded as
    // sender.
    view->sendMessage(sent);  // detached: to the application object
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].sender, view);
}

TEST_F(ViewTest, ADisabledViewIgnoresInputButNotWindowEvents) {
    place();
    view->Enabled = false;
    view->answer = true;
    auto drag = std::make_shared<KV2DragObject>();
    bool stop = false;
    // Each input handler returns false and raises nothing while disabled, even though answer is
    // true.
    EXPECT_FALSE(view->DoMouseDown(1, 1));
    view->DoMouseDrag(1, 1, stop);
    view->DoMouseUp(1, 1);
    EXPECT_FALSE(view->DoKeyDown("a"));
    EXPECT_FALSE(view->DoMouseWheel(1, 2, 3, 4));
    EXPECT_FALSE(view->DoDragEnter(drag, 0));
    EXPECT_FALSE(view->DoDragOver(1, 1, drag, 0));
    EXPECT_FALSE(view->DoConstructContextualMenu(nullptr, 0, 0));
    EXPECT_FALSE(view->DoContextualMenuAction(nullptr));
    view->DoMouseEnter();
    view->DoMouseExit();
    view->DoMouseMove(1, 1);
    view->DoEnableMenuItems();
    // GotFocus is held back while disabled, but LostFocus below still arrives.
    view->DoGotFocus();
    EXPECT_TRUE(view->events.empty());

    view->DoActivate();
    EXPECT_TRUE(view->Active());
    EXPECT_TRUE(view->DoCancelClose(false));
    view->DoClose();
    view->DoOpen();
    view->DoMoved();
    // frame() is in the view's own coordinates, which is why this logs 0,0,30,40 and not 10,20.
    view->DoResized(view->frame());
    view->DoResizing(view->frame());
    view->DoMaximize();
    view->DoMinimize();
    view->DoRestore();
    view->DoLostFocus();
    view->DoDeactivate();
    EXPECT_FALSE(view->Active());
    // Activation, closing, window and LostFocus events all pass while disabled, in the order they
    // were called.
    EXPECT_EQ(view->events, (std::vector<std::string>{"Activate", "CancelClose", "Close", "Open", "Moved",
                                                      "Resized 0,0,30,40", "Resizing", "Maximize", "Minimize",
                                                      "Restore", "LostFocus", "Deactivate"}));
}

TEST_F(ViewTest, OnePressDeliversOneMouseUpEvenWhenTheDragIsCancelled) {
    place();
    bool stop = false;
    view->answer = true;
    EXPECT_TRUE(view->DoMouseDown(1, 1));
    view->DoMouseDrag(2, 2, stop);
    view->DoMouseDrag(3, 3, stop);
    view->DoMouseUp(4, 4);
    EXPECT_EQ(view->events, (std::vector<std::string>{"MouseDown", "MouseDrag 2,2", "MouseDrag 3,3", "MouseUp 4,4"}));

    view->events.clear();
    // Cancelling from inside the first drag ends the press at once.
    view->onMouseDrag = [this] { view->CancelDragging = true; };
    view->DoMouseDown(1, 1);
    // The MouseUp that comes from the cancel uses the drag's coordinates, 5,6, and stop stays
    // false on this call.
    view->DoMouseDrag(5, 6, stop);  // cancelled: MouseUp at once, at the drag's place
    EXPECT_FALSE(stop);
    // The next drag of the cancelled press sets stop and raises nothing; the later DoMouseUp(8, 8)
    // raises nothing either.
    view->DoMouseDrag(7, 7, stop);  // nothing more for this press
    EXPECT_TRUE(stop);
    view->DoMouseUp(8, 8);
    EXPECT_EQ(view->events, (std::vector<std::string>{"MouseDown", "MouseDrag 5,6", "MouseUp 5,6"}));

    view->events.clear();
    view->onMouseDrag = nullptr;
    // The test resets stop itself before starting the new press.
    stop = false;
    view->DoMouseDown(1, 1);  // a new press starts afresh
    view->DoMouseDrag(2, 2, stop);
    view->DoMouseUp(3, 3);
    EXPECT_EQ(view->events, (std::vector<std::string>{"MouseDown", "MouseDrag 2,2", "MouseUp 3,3"}));
}

TEST_F(ViewTest, DragAndDropNeedsAnAcceptedEnter) {
    place();
    // A drag object converted from nullptr has no UserData, and its tracking calls below return
    // without throwing.
    auto drag = KV2DragObject::Operator_Convert(nullptr);
    EXPECT_EQ(drag->UserData, nullptr);
    drag->ContinueDragTracking();
    drag->ProcessMouseUp();
    drag->performDrag();

    view->answer = true;
    // Over, exit and drop are all ignored until an enter has been accepted.
    EXPECT_FALSE(view->DoDragOver(1, 1, drag, 0));  // before an accepted enter: nothing
    view->DoDragExit(drag, 0);
    view->DoDropObject(drag, 0);
    EXPECT_TRUE(view->events.empty());

    view->answer = false;
    // A rejected enter is still raised, which is why DragEnter appears twice below.
    EXPECT_FALSE(view->DoDragEnter(drag, 0));  // rejected: unmarked and unrefreshed
    EXPECT_FALSE(view->DoDragOver(1, 1, drag, 0));
    EXPECT_TRUE(host->invalidated.empty());

    view->answer = true;
    EXPECT_TRUE(view->DoDragEnter(drag, 0));
    // An accepted enter repaints the view once, and the drop repaints it again.
    EXPECT_EQ(host->invalidated.size(), 1u);
    EXPECT_TRUE(view->DoDragOver(1, 1, drag, 0));
    view->DoDropObject(drag, 0);
    EXPECT_EQ(host->invalidated.size(), 2u);
    // The drop ended the drag, so this exit raises nothing and repaints nothing.
    view->DoDragExit(drag, 0);  // over already
    EXPECT_EQ(view->events, (std::vector<std::string>{"DragEnter", "DragEnter", "DragOver", "DropObject"}));
    EXPECT_EQ(host->invalidated.size(), 2u);

    view->events.clear();
    view->DoDragEnter(drag, 0);
    view->DoDragExit(drag, 0);  // leaving after an accepted enter: refreshed, then told
    // The enter and the exit each repaint once: 2 + 2 = 4.
    EXPECT_EQ(host->invalidated.size(), 4u);
    EXPECT_EQ(view->events, (std::vector<std::string>{"DragEnter", "DragExit"}));
    EXPECT_FALSE(view->DoDragOver(1, 1, drag, 0));
}

TEST_F(ViewTest, PaintingThroughPaintRectOrThePictureFallback) {
    place();
    ViewCanvas canvas(60, 80);
    auto g = canvas.graphics;
    // With no rect, PaintRect is skipped and Paint draws straight on the given graphics.
    EXPECT_TRUE(view->DoPaint(g, nullptr));  // no rect: Paint with the host's graphics only
    EXPECT_EQ(view->events, std::vector<std::string>{"Paint"});
    EXPECT_EQ(view->paintedOn, g);

    ViewCanvas fallback(60, 80);
    view->events.clear();
    Korvel2Engine::KV2DebugBoundingBox = true;
    // PaintRect declines (answer is false), so the view falls back to a picture of its own size,
    // runs Paint on it and draws the picture at its left and top.
    EXPECT_TRUE(view->DoPaint(fallback.graphics, view->frame()));
    EXPECT_EQ(view->events, (std::vector<std::string>{"PaintRect", "Paint"}));
    EXPECT_NE(view->paintedOn, fallback.graphics);
    EXPECT_EQ(view->paintedOn->Width, 30);  // a picture of the view's size
    EXPECT_EQ(fallback.at(10, 20), 0x00FF00u);  // drawn at the view's left and top
    // The view covers x 10..39 and y 20..59: 10 + 30 - 1 and 20 + 40 - 1.
    EXPECT_EQ(fallback.at(39, 59), 0x00FF00u);
    EXPECT_EQ(fallback.at(9, 20), 0xFFFFFFu);
    EXPECT_EQ(fallback.at(40, 59), 0xFFFFFFu);  // and no debug outline

    ViewCanvas own(30, 40);
    view->answer = true;
    // Here PaintRect accepts, and with the debug flag on the drawing area's outline is drawn in
    // red at its corners.
    EXPECT_TRUE(view->DoPaint(own.graphics, view->frame()));
    EXPECT_EQ(own.at(0, 0), 0xFF0000u);  // the debug outline of the drawing area
    EXPECT_EQ(own.at(29, 39), 0xFF0000u);
    // The flag is engine-wide, so it is switched back off for the tests that follow.
    Korvel2Engine::KV2DebugBoundingBox = false;

    view->answer = false;
    EXPECT_THROW(view->DoPaint(nullptr, view->frame()), platform::NilObjectException);
    view->resize(0, 0, false);
    EXPECT_THROW(view->DoPaint(g, view->frame()), platform::NilObjectException);  // no picture of 0 x 0
}

TEST_F(ViewTest, FocusIsTheHostsAndFiresTheFocusHandlers) {
    place();
    // The host decides focus: changeFocus passes the view and the code to moveFocus, and hasFocus
    // asks the host back.
    view->changeFocus(3);
    EXPECT_EQ(host->focus, view);
    EXPECT_EQ(host->lastFocusCode, 3);
    EXPECT_TRUE(view->hasFocus());

    for (int32_t code : {KV2Codes::gfcs, KV2Codes::lfcs}) {
        auto handler = std::make_shared<KV2EventHandler>();
        // Each handler targets KV2Codes::parn, and its message reaches the host's
        // KV2Object_Action, as received shows.
        handler->targetCode = KV2Codes::parn;
        handler->messageCategory = "focus";
        handler->messageSelector = code;
        view->EventHandlerTable->addHandler(code, handler);
    }
    view->DoGotFocus();
    view->DoLostFocus();
    // One message for each handler, in call order, alongside the view's own GotFocus and LostFocus
    // events.
    ASSERT_EQ(host->received.size(), 2u);
    EXPECT_EQ(host->received[0]->selector, KV2Codes::gfcs);
    EXPECT_EQ(host->received[1]->selector, KV2Codes::lfcs);
    EXPECT_EQ(view->events, (std::vector<std::string>{"GotFocus", "LostFocus"}));

    view->Enabled = false;
    // Disabling blocks GotFocus but not LostFocus, so its handler's message still goes out.
    view->DoLostFocus();  // also while disabled
    EXPECT_EQ(host->received.size(), 3u);
}
