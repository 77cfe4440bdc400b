/*
 * Keeps a two-level observer table and turns each post into one new message per observer. Under a
 * category text, mObserverTable holds a dictionary from selector to an observer set. Under the
 * empty text it holds an observer set directly, with no selector level. Posting gathers a
 * recipient dictionary while holding mProtectObserverTable, releases it, then builds and sends a
 * fresh KV2Message to each recipient. Observer sets are dictionaries whose keys are the observers
 * and whose values are empty variants.
 */
#include "korvel/core/KV2NotificationCenter.h"

#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/core/Korvel2Extends.h"
#include "platform/Exceptions.h"

using platform::Dictionary;
using platform::Variant;

namespace {

// The dictionary stored under key, made and stored when missing.
std::shared_ptr<Dictionary> level(Dictionary& table, const Variant& key) {
    // Lookup with a default Variant turns a missing key into a nil dictionary, which the branch
    // below replaces with a new, stored one.
    auto found = table.Lookup(key, Variant()).ObjectValue<Dictionary>();
    if (!found) {
        found = std::make_shared<Dictionary>();
        table.Value(key, found);
    }
    return found;
}

// Unlike level, this never creates an entry, so gathering and removal leave the table's shape as
// it was.
std::shared_ptr<Dictionary> existing(const Dictionary& table, const Variant& key) {
    return table.Lookup(key, Variant()).ObjectValue<Dictionary>();
}

// A union keyed by observer: an observer found in the selector set, the selector-0 set and the
// empty-category set is still listed once, so it gets one message.
void addAll(Dictionary& recipients, const std::shared_ptr<Dictionary>& set) {
    if (!set) return;
    for (const auto& entry : *set) recipients.Value(entry.first, Variant());
}

void removeFrom(const std::shared_ptr<Dictionary>& set, const Variant& observer) {
    if (set && set->HasKey(observer)) set->Remove(observer);
}

// Removes the observer from every selector set of a category's table.
void removeFromCategory(const std::shared_ptr<Dictionary>& selectors, const Variant& observer) {
    if (!selectors) return;
    for (const auto& entry : *selectors) removeFrom(entry.second.ObjectValue<Dictionary>(), observer);
}

}  // namespace

KV2NotificationCenter::KV2NotificationCenter() = default;

void KV2NotificationCenter::addObserver(const std::shared_ptr<KV2Object>& observer,
                                        const std::string& category, int32_t selector) {
    if (!observer) throw platform::NilObjectException();
    platform::Semaphore::Guard guard(mProtectObserverTable);
    std::shared_ptr<Dictionary> set;
    if (!category.empty()) {
        // A category registration lands under its selector, and 0 is stored like any other key,
        // which is how the category-wide set is formed.
        set = level(*level(mObserverTable, category), selector);
    } else {
        // With the empty category the selector is ignored, and every such observer shares this one
        // set.
        set = level(mObserverTable, std::string());
    }
    set->Value(observer, Variant());
}

Dictionary KV2NotificationCenter::gatherRecipients(int32_t selector, const std::string& category) {
    // These checks run before the semaphore is taken, so a rejected post never touches the table.
    if (selector == 0) throw platform::TypeMismatchException();
    if (category.empty()) throw platform::TypeMismatchException();
    Dictionary recipients;
    platform::Semaphore::Guard guard(mProtectObserverTable);
    if (auto selectors = existing(mObserverTable, category)) {
        addAll(recipients, existing(*selectors, selector));
        addAll(recipients, existing(*selectors, 0));
    }
    // Category observers under selector 0 receive even kSelectorNoWildcard; only the
    // empty-category set is left out.
    if (selector != KV2Codes::kSelectorNoWildcard) {
        addAll(recipients, existing(mObserverTable, std::string()));
    }
    return recipients;
}

void KV2NotificationCenter::deliver(const Dictionary& recipients, const std::shared_ptr<KV2Object>& sender,
                                    int32_t selector, const std::string& category,
                                    const std::shared_ptr<Dictionary>& params, bool copyParams) {
    // This runs with the semaphore released, and only the snapshot is walked, so handlers may
    // change the table meanwhile.
    const int count = recipients.Count();
    for (int i = 0; i < count; ++i) {
        auto observer = recipients.Key(i).ObjectValue<KV2Object>();
        auto message = std::make_shared<KV2Message>();
        message->category = category;
        message->selector = selector;
        // Without params the message keeps the empty dictionary its constructor made.
        if (params) message->params = copyParams ? Korvel2Extends::Copy(params) : params;
        Korvel2Engine::KV2SendMessage(sender, observer, message);
    }
}

void KV2NotificationCenter::postNotification(const std::shared_ptr<KV2Object>& sender, int32_t selector,
                                             const std::string& category,
                                             const std::shared_ptr<Dictionary>& params) {
    const Dictionary recipients = gatherRecipients(selector, category);
    deliver(recipients, sender, selector, category, params, false);
}

void KV2NotificationCenter::removeObserver(const std::shared_ptr<KV2Object>& observer,
                                           const std::string& category, int32_t selector) {
    platform::Semaphore::Guard guard(mProtectObserverTable);
    if (!observer) return;
    const Variant key(observer);
    if (!category.empty()) {
        auto selectors = existing(mObserverTable, category);
        if (!selectors) return;
        if (selector != 0) {
            removeFrom(existing(*selectors, selector), key);
        } else {
            removeFromCategory(selectors, key);
        }
        return;
    }
    removeFrom(existing(mObserverTable, std::string()), key);
    for (const auto& entry : mObserverTable) {
        // The empty-text entry is an observer set, not a selector table, so it is skipped rather
        // than read as one.
        if (entry.first == Variant(std::string())) continue;
        removeFromCategory(entry.second.ObjectValue<Dictionary>(), key);
    }
}

void KV2NotificationCenter::KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                                             const std::shared_ptr<KV2Message>& message) {
    // The incoming message is not passed on: its fields are read out and each recipient gets a new
    // message, so results and replies set by observers never reach this one.
    if (!message) throw platform::NilObjectException();
    const int32_t selector = message->selector;
    const std::string category = message->category;
    const auto params = message->params;
    const Dictionary recipients = gatherRecipients(selector, category);
    deliver(recipients, sender, selector, category, params, true);
}
