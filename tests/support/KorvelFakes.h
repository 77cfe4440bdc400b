#pragma once
// Small stand-ins for Korvel tests: a receiver that records what it gets,
// a host of views and a view that can be attached to one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2Object.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/KV2Surface.h"
#include "korvel/views/KV2View.h"

// Every delivery, in order: receiver name, sender, message.
struct Delivery {
    std::string receiver;
    std::shared_ptr<KV2Object> sender;
    std::shared_ptr<KV2Message> message;
};
using DeliveryLog = std::vector<Delivery>;

class Recorder : public KV2Object {
public:
    Recorder(std::string name, DeliveryLog* log) : name(std::move(name)), log(log) {}
    void KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                          const std::shared_ptr<KV2Message>& message) override {
        if (log) log->push_back({name, sender, message});
        if (onMessage) onMessage(sender, message);
    }
    std::string name;
    DeliveryLog* log;
    std::function<void(const std::shared_ptr<KV2Object>&, const std::shared_ptr<KV2Message>&)> onMessage;
};

// A surface that finds its views by name in `views` and does nothing else;
// the hosts below answer what their tests ask of them.
class NamedViewsSurface : public KV2Surface {
public:
    std::map<std::string, std::shared_ptr<KV2View>> views;

    void addView(const std::shared_ptr<KV2View>&) override {}
    void removeView(const std::shared_ptr<KV2View>&) override {}
    std::shared_ptr<KV2View> viewNamed(const std::string& name, bool, bool) override {
        auto it = views.find(name);
        return it == views.end() ? nullptr : it->second;
    }
    void invalidateRect(const std::shared_ptr<KV2Rect>&, const std::shared_ptr<platform::Picture>&) override {}
    std::shared_ptr<KV2Surface> parentSurface() override { return nullptr; }
    void moveFocus(const std::shared_ptr<KV2View>&, int32_t) override {}
    bool isFocusView(const std::shared_ptr<KV2View>&) override { return false; }
    std::shared_ptr<KV2Rect> surfaceBounds(int32_t) override { return nullptr; }
    void viewFrameChanged(const std::shared_ptr<KV2View>&, const std::shared_ptr<KV2Rect>&, bool,
                          bool) override {}
    std::shared_ptr<KV2Object> focusObject() override { return nullptr; }
};

// A host of views that also receives messages.
class FakeHost : public NamedViewsSurface, public Recorder {
public:
    using Recorder::Recorder;
    std::shared_ptr<KV2Object> focus;
    std::shared_ptr<KV2Surface> enclosing;
    int focusAsked = 0;

    std::shared_ptr<KV2Surface> parentSurface() override { return enclosing; }
    std::shared_ptr<KV2Object> focusObject() override {
        ++focusAsked;
        return focus;
    }
};

// A plain view that records its messages and can be placed in a host.
class FakeView : public KV2View {
public:
    FakeView(std::string name, DeliveryLog* log = nullptr) : log(log) { Name = std::move(name); }
    void attachTo(const std::shared_ptr<KV2Surface>& host) { mSurface = host; }
    void KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                          const std::shared_ptr<KV2Message>& message) override {
        if (log) log->push_back({Name, sender, message});
        if (onMessage) onMessage(sender, message);
    }
    DeliveryLog* log;
    std::function<void(const std::shared_ptr<KV2Object>&, const std::shared_ptr<KV2Message>&)> onMessage;
};

// A view that is itself a host of views.
class FakeHostView : public FakeView, public NamedViewsSurface {
public:
    using FakeView::FakeView;
};

// Resets the engine's module state and hooks around each test.
class KorvelEngineState {
public:
    KorvelEngineState() { reset(); }
    ~KorvelEngineState() { reset(); }
    static void reset() {
        Korvel2Engine::KV2ReleaseModuleState();
        Korvel2Engine::SetApplicationProvider(nullptr);
        Korvel2Engine::SetWindowListProvider(nullptr, nullptr);
    }
};
