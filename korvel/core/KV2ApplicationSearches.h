#pragma once
// What Korvel's target lookup asks of the application object when that
// object is a KV2Application: the focused view and a view by name over the
// open windows. KV2Application (app/) implements this interface; the engine
// finds it on the object that the application hook returns
// (Korvel2Engine::SetApplicationProvider).
#include <memory>
#include <string>

class KV2View;

class KV2ApplicationSearches {
public:
    virtual ~KV2ApplicationSearches() = default;
    // The first focused view of the open windows that host views, or nil.
    virtual std::shared_ptr<KV2View> focusView() = 0;
    // The first view of that name over the open windows that host views
    // (the two flags passed to each host's viewNamed unchanged), or nil.
    virtual std::shared_ptr<KV2View> findViewByName(const std::string& name, bool flag1, bool flag2) = 0;
};
