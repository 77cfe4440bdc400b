#include "korvel/core/Korvel2Engine.h"

#include "korvel/core/KV2ApplicationSearches.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/KV2Object.h"
#include "korvel/core/KV2Rect.h"
// The one place where core reaches into views (both are in the one korvel
// library): the engine resolves target codes over the view tree (a view's
// hosts, a host's focus and named views: KV2View, KV2Surface), which the
// event-handler table in core needs for every handler it triggers, and
// KV2AutoSizeRectForString measures text with KV2Graphics.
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

// The codes that look a view up by name or path: without a name they find
// nothing.
bool searchesByName(int32_t targetCode) {
    using namespace KV2Codes;
    for (int32_t code : {inap, insf, inpt, intp, papp, pslf, pprt, ptop}) {
        if (code == targetCode) return true;
    }
    return false;
}

// A view origin's host: the one it lies in, or with enclosing the
// outermost; nil for an origin that is not a view or lies in no host.
std::shared_ptr<KV2Surface> hostOf(const std::shared_ptr<KV2Object>& origin, bool enclosing) {
    const auto view = std::dynamic_pointer_cast<KV2View>(origin);
    return view ? view->parent(enclosing) : nullptr;
}

// What a host holds, nil without a host.
std::shared_ptr<KV2Object> focusIn(const std::shared_ptr<KV2Surface>& host) {
    return host ? host->focusObject() : nullptr;
}

std::shared_ptr<KV2Object> viewIn(const std::shared_ptr<KV2Surface>& host, const std::string& name) {
    return host ? asObject(host->viewNamed(name, true, false)) : nullptr;
}

std::shared_ptr<KV2Object> pathIn(const std::shared_ptr<KV2Surface>& host, const std::string& path) {
    return host ? asObject(KV2FindViewByPath(host, path)) : nullptr;
}

// An application that implements the searches answers them; otherwise the
// engine searches the open windows itself.
std::shared_ptr<KV2Object> applicationFocus() {
    auto searches = std::dynamic_pointer_cast<KV2ApplicationSearches>(applicationObject());
    if (searches) return asObject(searches->focusView());
    return KV2ApplicationFindFocusObject();
}

std::shared_ptr<KV2Object> applicationViewNamed(const std::string& name) {
    auto searches = std::dynamic_pointer_cast<KV2ApplicationSearches>(applicationObject());
    if (searches) return asObject(searches->findViewByName(name, true, false));
    return asObject(KV2ApplicationFindViewByName(name, true, false));
}

std::shared_ptr<KV2Object> firstResponder() {
    auto chain = KV2ResponderChainCopy();
    return chain.empty() ? nullptr : chain.front();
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
    if (name.empty() && searchesByName(targetCode)) return nullptr;
    const auto surface = std::dynamic_pointer_cast<KV2Surface>(origin);
    switch (targetCode) {
        case self: return origin;
        case parn: return asObject(hostOf(origin, false));
        case top: return asObject(hostOf(origin, true));
        case app: return applicationObject();
        case fapp: return applicationFocus();
        case frst: return firstResponder();
        case fslf: return focusIn(surface);
        case fprt: return focusIn(hostOf(origin, false));
        case ftop: return focusIn(hostOf(origin, true));
        case inap: return applicationViewNamed(name);
        case insf: return viewIn(surface, name);
        case inpt: return viewIn(hostOf(origin, false), name);
        case intp: return viewIn(hostOf(origin, true), name);
        case papp: return asObject(KV2ApplicationFindViewByPath(name, true, false));
        case pslf: return pathIn(surface, name);
        case pprt: return pathIn(hostOf(origin, false), name);
        case ptop: return pathIn(hostOf(origin, true), name);
        default: return nullptr;
    }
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
