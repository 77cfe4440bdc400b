#include "korvel/core/Korvel2Engine.h"

#include "korvel/core/KV2ApplicationSearches.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/KV2Object.h"
#include "korvel/core/KV2Rect.h"
#include "korvel/views/KV2Graphics.h"
#include "korvel/views/KV2Surface.h"
#include "korvel/views/KV2View.h"
#include "platform/Dictionary.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace Korvel2Engine {

bool KV2DebugBoundingBox = false;

namespace {

std::vector<std::shared_ptr<KV2Object>>& responderChain() {
    static std::vector<std::shared_ptr<KV2Object>> chain;
    return chain;
}

std::shared_ptr<KV2NotificationCenter>& notificationCenter() {
    static std::shared_ptr<KV2NotificationCenter> center;
    return center;
}

ApplicationProvider& applicationProvider() {
    static ApplicationProvider provider;
    return provider;
}

WindowCountProvider& windowCountProvider() {
    static WindowCountProvider provider;
    return provider;
}

WindowProvider& windowProvider() {
    static WindowProvider provider;
    return provider;
}

std::shared_ptr<KV2Object> applicationObject() {
    return applicationProvider() ? applicationProvider()() : nullptr;
}

// The open windows that host views, front first.
template <class Visit>
std::shared_ptr<KV2View> firstHostAnswer(Visit visit) {
    if (!windowCountProvider() || !windowProvider()) return nullptr;
    const int count = windowCountProvider()();
    for (int i = 0; i < count; ++i) {
        auto surface = windowProvider()(i);
        if (!surface) continue;
        if (auto view = visit(surface)) return view;
    }
    return nullptr;
}

// A host as a KV2Object; nil (not an unchecked cast) when it is not one.
std::shared_ptr<KV2Object> asObject(const std::shared_ptr<KV2Surface>& surface) {
    return std::dynamic_pointer_cast<KV2Object>(surface);
}

std::shared_ptr<KV2Object> asObject(const std::shared_ptr<KV2View>& view) {
    return view;
}

}  // namespace

void SetApplicationProvider(ApplicationProvider provider) {
    applicationProvider() = std::move(provider);
}

void SetWindowListProvider(WindowCountProvider count, WindowProvider window) {
    windowCountProvider() = std::move(count);
    windowProvider() = std::move(window);
}

void KV2SendMessage(const std::shared_ptr<KV2Object>& sender, const std::shared_ptr<KV2Object>& target,
                    const std::shared_ptr<KV2Message>& message) {
    if (!message) throw platform::NilObjectException();
    if (target) {
        target->KV2Object_Action(sender, message);
        return;
    }
    // The chain is copied afresh at each step, so it may change while the
    // broadcast runs; the visited set keeps each object to one delivery.
    platform::Dictionary visited;
    for (;;) {
        auto chain = KV2ResponderChainCopy();
        std::shared_ptr<KV2Object> next;
        while (!chain.empty()) {
            auto candidate = chain.back();
            chain.pop_back();
            if (candidate && !visited.HasKey(candidate)) {
                next = candidate;
                break;
            }
        }
        if (!next) return;
        visited.Value(next, platform::Variant());
        next->KV2Object_Action(sender, message);
        if (message->result == Handled) return;
    }
}

void KV2ForwardMessage(const KV2Object* forwarder, const std::shared_ptr<KV2Object>& sender,
                       const std::shared_ptr<KV2Object>& next, const std::shared_ptr<KV2Message>& message) {
    if (!message) throw platform::NilObjectException();
    if (!next) {
        message->result = NoNextObject;
        return;
    }
    if (sender && sender.get() == forwarder) {
        message->result = ReturnedToSender;
        return;
    }
    next->KV2Object_Action(sender, message);
}

std::shared_ptr<KV2Object> KV2FindTargetObject(int32_t targetCode, const std::string& name,
                                               const std::shared_ptr<KV2Object>& origin) {
    using namespace KV2Codes;
    const auto view = std::dynamic_pointer_cast<KV2View>(origin);
    const auto surface = std::dynamic_pointer_cast<KV2Surface>(origin);
    const bool named = !name.empty();
    auto host = [&](bool enclosing) { return view ? view->parent(enclosing) : nullptr; };

    if (targetCode == self) return origin;
    if (targetCode == parn) return view ? asObject(host(false)) : nullptr;
    if (targetCode == top) return view ? asObject(host(true)) : nullptr;
    if (targetCode == app) return applicationObject();
    if (targetCode == fapp) {
        auto searches = std::dynamic_pointer_cast<KV2ApplicationSearches>(applicationObject());
        if (searches) return asObject(searches->focusView());
        return KV2ApplicationFindFocusObject();
    }
    if (targetCode == frst) {
        auto chain = KV2ResponderChainCopy();
        return chain.empty() ? nullptr : chain.front();
    }
    if (targetCode == fslf) return surface ? surface->focusObject() : nullptr;
    if (targetCode == fprt || targetCode == ftop) {
        auto found = host(targetCode == ftop);
        return found ? found->focusObject() : nullptr;
    }
    if (targetCode == inap) {
        if (!named) return nullptr;
        auto searches = std::dynamic_pointer_cast<KV2ApplicationSearches>(applicationObject());
        if (searches) return asObject(searches->findViewByName(name, true, false));
        return asObject(KV2ApplicationFindViewByName(name, true, false));
    }
    if (targetCode == insf) {
        return (surface && named) ? asObject(surface->viewNamed(name, true, false)) : nullptr;
    }
    if (targetCode == inpt || targetCode == intp) {
        if (!named) return nullptr;
        auto found = host(targetCode == intp);
        return found ? asObject(found->viewNamed(name, true, false)) : nullptr;
    }
    if (targetCode == papp) return named ? asObject(KV2ApplicationFindViewByPath(name, true, false)) : nullptr;
    if (targetCode == pslf) return (surface && named) ? asObject(KV2FindViewByPath(surface, name)) : nullptr;
    if (targetCode == pprt || targetCode == ptop) {
        auto found = host(targetCode == ptop);
        return found ? asObject(KV2FindViewByPath(found, name)) : nullptr;
    }
    return nullptr;
}

std::vector<std::shared_ptr<KV2Object>> KV2ResponderChainCopy() {
    return responderChain();
}

void KV2SetResponderChain(std::vector<std::shared_ptr<KV2Object>> chain) {
    responderChain() = std::move(chain);
}

std::shared_ptr<KV2View> KV2ApplicationFindViewByName(const std::string& name, bool flag1, bool flag2) {
    return firstHostAnswer([&](const std::shared_ptr<KV2Surface>& surface) {
        return surface->viewNamed(name, flag1, flag2);
    });
}

std::shared_ptr<KV2Object> KV2ApplicationFindFocusObject() {
    if (!windowCountProvider() || !windowProvider()) return nullptr;
    const int count = windowCountProvider()();
    for (int i = 0; i < count; ++i) {
        auto surface = windowProvider()(i);
        if (!surface) continue;
        if (auto focus = surface->focusObject()) return focus;
        return asObject(surface);  // only the first host is asked
    }
    return nullptr;
}

std::shared_ptr<KV2View> KV2FindViewByPath(const std::shared_ptr<KV2Surface>& surface,
                                           const std::string& path) {
    if (!surface) throw platform::NilObjectException();
    auto parts = platform::Split(path, ".");
    if (parts.empty()) return nullptr;
    auto found = surface->viewNamed(parts.front(), true, false);
    if (parts.size() == 1) return found;
    auto inner = std::dynamic_pointer_cast<KV2Surface>(found);
    if (!inner) return nullptr;
    parts.erase(parts.begin());
    return KV2FindViewByPath(inner, platform::Join(parts, "."));
}

std::shared_ptr<KV2View> KV2ApplicationFindViewByPath(const std::string& path, bool, bool) {
    return firstHostAnswer([&](const std::shared_ptr<KV2Surface>& surface) {
        return KV2FindViewByPath(surface, path);
    });
}

std::shared_ptr<KV2NotificationCenter> KV2DefaultNotificationCenter() {
    auto& center = notificationCenter();
    if (!center) center = std::make_shared<KV2NotificationCenter>();
    return center;
}

void KV2ReleaseModuleState() {
    responderChain().clear();
    notificationCenter().reset();
}

}  // namespace Korvel2Engine

namespace Korvel2Engine {

void KV2AutoSizeRectForString(const std::string& text, const std::shared_ptr<KV2Rect>& rect,
                              const std::shared_ptr<KV2Graphics>& graphics) {
    if (!rect) throw platform::NilObjectException();
    auto measure = graphics;
    if (!measure) {
        measure = std::make_shared<KV2Graphics>();
        measure->TextSize(0);
        measure->TextFont("System");
    }
    rect->width = measure->StringWidth(text);
    rect->height = measure->TextHeight();
}

}  // namespace Korvel2Engine
