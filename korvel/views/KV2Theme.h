#pragma once
// The base of Korvel's themes. A theme draws a control's part by handling
// its PerformDrawPart event, and may answer part information through
// ProvidePartInfo; answers found are cached per part and selector until
// FlushCache. Part "text" has built-in answers for the font selectors
// 'rgfn' ("System"), 'rgfz' (0), 'smfn' ("SmallSystem"), 'smfz' (0).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dictionary.h"
#include "platform/Object.h"
#include "platform/Variant.h"

class KV2Graphics;

// A part's parameters by index, built fresh by the requester for each paint.
using KV2ThemeParams = std::shared_ptr<std::vector<platform::Variant>>;
inline KV2ThemeParams KV2MakeThemeParams(std::initializer_list<platform::Variant> values) {
    return std::make_shared<std::vector<platform::Variant>>(values);
}

class KV2Theme : public platform::Object {
public:
    KV2Theme();

    // Kept for older callers: do nothing and answer false.
    virtual bool DrawPart_OLD(const std::string& part, const std::shared_ptr<KV2Graphics>& graphics,
                              const KV2ThemeParams& params);
    virtual bool getPartInfo_OLD(const std::string& part, const KV2ThemeParams& params,
                                 platform::Variant& value);
    // The element at index, or nil past the end. Nil params raise NilObjectException.
    virtual platform::Variant getParam(const KV2ThemeParams& params, int32_t index) const;
    virtual void FlushCache();
    // Sets the theme up with a new empty part-information cache (the C++
    // constructor already gives it one, so calling this is a fresh start).
    virtual void Constructor();
    // Cache first, then ProvidePartInfo, then the built-in "text" answers.
    // True when found (value set and cached); false leaves value alone.
    virtual bool getPartInfo(const std::string& part, int32_t selector, platform::Variant& value);
    // Raises PerformDrawPart and answers its result.
    virtual bool DrawPart(const std::shared_ptr<KV2Graphics>& graphics, const std::string& part,
                          int32_t selector, const KV2ThemeParams& params);

protected:
    // Events for subclasses; the defaults do nothing and answer false.
    virtual bool Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>& graphics, const std::string& part,
                                       int32_t selector, const KV2ThemeParams& params);
    virtual bool Event_ProvidePartInfo(const std::string& part, int32_t selector, platform::Variant& value);

private:
    std::shared_ptr<platform::Dictionary> mInfoCache_OLD;  // unused, stays nil
    std::shared_ptr<platform::Dictionary> mCacheObjectTable;
};
