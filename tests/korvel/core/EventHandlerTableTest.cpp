/*
 * Tests KV2EventHandlerTable, which maps event codes to handlers and turns a trigger into one
 * message delivered to the handler's target. The fixture attaches a button to a fake host that
 * knows two property-answering views by name. Data items are literals or property specifiers that
 * ask a named view for a value. A trigger builds the message's parameters from the caller's
 * dictionary first and then from the items, and the delivery log records what arrives. Other tests
 * cover triggers that send nothing, plus replacing, removing and releasing handlers, which empties
 * the old handlers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2EventData.h"
#include "korvel/core/KV2EventHandler.h"
#include "korvel/core/KV2EventHandlerTable.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "support/KorvelFakes.h"

using platform::Dictionary;
using platform::Variant;

namespace {

// A view that answers property requests from a table of properties and
// counts the requests it gets.
class PropertyView : public FakeView {
public:
    using FakeView::FakeView;
    // properties holds the values this view answers with; requests counts the property-category
    // messages it has received.
    Dictionary properties;
    int requests = 0;
    void KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                          const std::shared_ptr<KV2Message>& message) override {
        // Messages of any other category fall through to FakeView unchanged, so only property
        // requests are counted here.
        if (message->category != KV2Codes::kCategoryProperty) return FakeView::KV2Object_Action(sender, message);
        ++requests;
        // The hasp selector answers true only if every requested key is present; empty params give
        // true.
        if (message->selector == KV2Codes::hasp) {
            bool all = true;
            for (const auto& [key, unused] : *message->params) all = all && properties.HasKey(key);
            message->reply = all;
        } else {
            // Any other property selector replies with a dictionary holding just the present keys,
            // so a missing key is simply absent from the reply.
            auto reply = std::make_shared<Dictionary>();
            for (const auto& [key, unused] : *message->params) {
                if (properties.HasKey(key)) reply->Value(key, properties.Value(key));
            }
            message->reply = reply;
        }
        message->result = Korvel2Engine::Handled;
    }
};

// Builds a data item that stores a fixed value under key.
std::shared_ptr<KV2EventDataValue> literal(Variant key, Variant value) {
    auto item = std::make_shared<KV2EventDataValue>();
    item->messageDataKey = key;
    item->value = value;
    return item;
}

// Builds a specifier that, with target code inpt, names its source view by name and asks it for
// propertyKey; names are resolved through host->views.
std::shared_ptr<KV2EventDataSpecifier> property(Variant key, const std::string& sourceName, Variant propertyKey) {
    auto item = std::make_shared<KV2EventDataSpecifier>();
    item->messageDataKey = key;
    item->targetCode = KV2Codes::inpt;
    item->targetName = sourceName;
    item->propertyKey = propertyKey;
    return item;
}

class EventHandlerTableTest : public ::testing::Test {
protected:
    // Only the button is attached to the host; the source is reachable only by name. The source
    // answers "left" and "visible" but has no "width", which the missing-property case relies on.
    void SetUp() override {
        host = std::make_shared<FakeHost>("host", &log);
        button = std::make_shared<PropertyView>("button", &log);
        source = std::make_shared<PropertyView>("source", &log);
        button->attachTo(host);
        host->views = {{"button", button}, {"source", source}};
        source->properties.Value("left", 12);
        source->properties.Value("visible", true);
    }
    // Every handler sends category "clicks" with selector clik, so the tests differ only in target
    // and data items.
    std::shared_ptr<KV2EventHandler> handlerTo(int32_t target, std::vector<std::shared_ptr<KV2EventData>> data = {}) {
        auto handler = std::make_shared<KV2EventHandler>();
        handler->targetCode = target;
        handler->messageCategory = "clicks";
        handler->messageSelector = KV2Code("clik");
        handler->messageData = std::move(data);
        return handler;
    }
    KorvelEngineState state;
    DeliveryLog log;
    std::shared_ptr<FakeHost> host;
    std::shared_ptr<PropertyView> button, source;
    KV2EventHandlerTable table;
};

}  // namespace

TEST_F(EventHandlerTableTest, TriggerBuildsParamsWithCallerAndEarlierItemsFirst) {
    struct Case {
        const char* what;
        std::shared_ptr<Dictionary> params;
        std::vector<std::shared_ptr<KV2EventData>> data;
        std::vector<std::pair<Variant, Variant>> expected;
        int propertyRequests;
    };
    // The caller's dictionary holds valu then "x", in that order; parameters keep the caller's
    // order first.
    auto callerParams = std::make_shared<Dictionary>();
    callerParams->Value(KV2Codes::valu, 1);
    callerParams->Value("x", "caller");
    // Request counts trace the lookup. A present property costs two requests (12 is read), and a
    // missing one costs one and stops. An unknown source or a key the caller already set costs
    // none, and y lands after the caller's keys.
    const std::vector<Case> cases = {
        {"nothing at all", nullptr, {}, {}, 0},
        {"caller only", callerParams, {}, {{KV2Codes::valu, 1}, {"x", "caller"}}, 0},
        {"caller wins, no request for its key", callerParams,
         {literal("x", "item"), property(KV2Codes::valu, "source", "left"), literal("y", 2)},
         {{KV2Codes::valu, 1}, {"x", "caller"}, {"y", 2}}, 0},
        {"first item that stores wins", nullptr,
         {literal("k", "first"), literal("k", "second")}, {{"k", "first"}}, 0},
        {"a missing property leaves the key free", nullptr,
         {property("k", "source", "width"), literal("k", "fallback")}, {{"k", "fallback"}}, 1},
        {"a missing source leaves the key free", nullptr,
         {property("k", "nobody", "left"), literal("k", "fallback")}, {{"k", "fallback"}}, 0},
        {"a property is read when present", nullptr,
         {property("k", "source", "left"), literal("k", "later")}, {{"k", 12}}, 2},
    };
    // Added after the cases and read only by the final specifier check; no case above asks the
    // source for "x".
    source->properties.Value("x", "from source");
    for (const auto& c : cases) {
        log.clear();
        source->requests = 0;
        // Taken before each trigger so the case can show that building parameters leaves the
        // caller's dictionary unchanged.
        const int before = callerParams->Count();
        // Each case adds a new handler under actn, which replaces the previous case's handler.
        table.addHandler(KV2Codes::actn, handlerTo(KV2Codes::parn, c.data));
        // Target parn sends to the button's parent, which is why every delivery shows "host" as
        // the receiver.
        EXPECT_TRUE(table.triggerHandler(KV2Codes::actn, button, c.params)) << c.what;
        ASSERT_EQ(log.size(), 1u) << c.what;
        const auto& message = log[0].message;
        EXPECT_EQ(log[0].receiver, "host");
        EXPECT_EQ(log[0].sender, button);
        EXPECT_EQ(message->category, "clicks");
        EXPECT_EQ(message->selector, KV2Code("clik"));
        if (c.params) {
            // Even when the caller passes a dictionary, the message carries a different dictionary
            // object.
            EXPECT_NE(message->params, c.params) << "the caller's dictionary is not used";
        }
        EXPECT_EQ(callerParams->Count(), before);
        ASSERT_EQ(message->params->Count(), static_cast<int>(c.expected.size())) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // Compared by index, so both keys and their order must match: caller keys first, then
            // item keys in item order.
            EXPECT_TRUE(message->params->Key(static_cast<int>(i)) == c.expected[i].first) << c.what;
            EXPECT_TRUE(message->params->ValueAt(static_cast<int>(i)) == c.expected[i].second) << c.what;
        }
        EXPECT_EQ(source->requests, c.propertyRequests) << c.what;
    }

    // A specifier without a data key stores under its property key, even
    // over the caller's value there.
    log.clear();
    // Variant() is a nil data key; the value is stored under the property key "x" and replaces the
    // caller's "caller".
    table.addHandler(KV2Codes::actn, handlerTo(KV2Codes::parn, {property(Variant(), "source", "x")}));
    table.triggerHandler(KV2Codes::actn, button, callerParams);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message->params->Value("x").StringValue(), "from source");
}

TEST_F(EventHandlerTableTest, NoHandlerOrNoTargetSendsNothing) {
    EXPECT_FALSE(table.triggerHandler(KV2Codes::actn, button, nullptr));
    // Target code inpt with no name resolves no view, so the trigger reports false.
    table.addHandler(KV2Codes::actn, handlerTo(KV2Codes::inpt));  // empty name: no target
    EXPECT_FALSE(table.triggerHandler(KV2Codes::actn, button, nullptr));
    auto detached = std::make_shared<FakeView>("loose");
    table.addHandler(KV2Codes::gfcs, handlerTo(KV2Codes::parn, {property("k", "source", "left")}));
    // A detached view has no parent for parn; nothing is sent and the property item is never
    // asked, so the target is resolved before any data is read.
    EXPECT_FALSE(table.triggerHandler(KV2Codes::gfcs, detached, nullptr));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(source->requests, 0);
}

TEST_F(EventHandlerTableTest, ReplacingRemovingAndReleasingHandlers) {
    auto item = property("k", "source", "left");
    auto old = handlerTo(KV2Codes::parn, {item, literal("v", 1)});
    table.addHandler(KV2Codes::actn, old);
    // Adding the same handler again under the same code leaves its data and category intact.
    table.addHandler(KV2Codes::actn, old);  // the same handler again stays intact
    EXPECT_EQ(old->messageData.size(), 2u);
    EXPECT_EQ(old->messageCategory, "clicks");

    auto replacement = handlerTo(KV2Codes::self);
    // A different handler under a taken code empties the old one and its items. Category, target
    // and property key are cleared, but each item keeps its data key.
    table.addHandler(KV2Codes::actn, replacement);  // the old one is emptied
    EXPECT_TRUE(old->messageData.empty());
    EXPECT_EQ(old->messageCategory, "");
    EXPECT_EQ(old->targetCode, 0);
    EXPECT_TRUE(item->propertyKey.IsNil());
    EXPECT_EQ(item->targetCode, 0);
    EXPECT_EQ(item->messageDataKey.StringValue(), "k");  // the specifier keeps its key
    EXPECT_EQ(table.findHandler(KV2Codes::actn), replacement);

    // Removing by a code with no handler, or by a handler stored nowhere, changes nothing.
    table.removeHandler(KV2Codes::mact);  // no handler there: nothing
    table.removeHandler(handlerTo(KV2Codes::self));  // stored nowhere: nothing
    EXPECT_EQ(table.findHandler(KV2Codes::actn), replacement);

    table.addHandler(KV2Codes::gfcs, replacement);  // under two codes
    // Removal by handler drops only the actn entry; the same handler under gfcs stays findable.
    table.removeHandler(replacement);               // only the first code goes
    EXPECT_EQ(table.findHandler(KV2Codes::actn), nullptr);
    EXPECT_EQ(table.findHandler(KV2Codes::gfcs), replacement);

    // Release clears every entry and empties the handlers it held; the table still accepts and
    // triggers new handlers afterwards.
    table.Release();
    EXPECT_EQ(table.findHandler(KV2Codes::gfcs), nullptr);
    EXPECT_EQ(replacement->messageCategory, "");
    table.addHandler(KV2Codes::lfcs, handlerTo(KV2Codes::parn));
    EXPECT_TRUE(table.triggerHandler(KV2Codes::lfcs, button, nullptr));
}
