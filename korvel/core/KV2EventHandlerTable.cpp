/*
 * Implements handler entries and the per-view table that keeps them in a Dictionary keyed by
 * integer code. Each path that drops a handler from the table (replacing, removing by code or by
 * object, emptying) Releases it, which empties the handler object itself, so any other holder then
 * sees an empty handler. triggerHandler looks up the handler and resolves its target and specifier
 * sources through Korvel2Engine::KV2FindTargetObject. It then merges the params and sends a
 * KV2Message through Korvel2Engine::KV2SendMessage.
 */
#include "korvel/core/KV2EventHandlerTable.h"

#include "korvel/core/KV2Message.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/core/Korvel2Extends.h"
#include "korvel/core/KorvelStandardProperties.h"

using platform::Dictionary;
using platform::Variant;

void KV2EventHandler::Release() {
    messageCategory.clear();
    // Each item is popped before it is Released, so the list ends empty even when an item is nil.
    while (!messageData.empty()) {
        auto item = messageData.back();
        messageData.pop_back();
        if (item) item->Release();
    }
    messageSelector = 0;
    targetCode = 0;
    targetName.clear();
}

KV2EventHandlerTable::KV2EventHandlerTable() : mTable(std::make_shared<Dictionary>()) {}

void KV2EventHandlerTable::addHandler(int32_t code, const std::shared_ptr<KV2EventHandler>& handler) {
    auto old = findHandler(code);
    // Releasing the handler that is being stored again would empty it.
    if (old && old != handler) old->Release();
    // Storing under an existing code overwrites the entry.
    mTable->Value(code, handler);
}

void KV2EventHandlerTable::removeAllHandlers() {
    // The keys are copied first so that the loop does not walk the dictionary while it writes to
    // it.
    const auto keys = mTable->Keys();
    for (const auto& key : keys) {
        if (auto handler = mTable->Value(key).ObjectValue<KV2EventHandler>()) handler->Release();
        mTable->Value(key, Variant());
    }
    mTable->Clear();
}

void KV2EventHandlerTable::removeHandler(const std::shared_ptr<KV2EventHandler>& handler) {
    if (!handler) return;
    for (const auto& [key, value] : *mTable) {
        if (value.ObjectValue<KV2EventHandler>() == handler) {
            // The loop returns right after removal, because removal changes the dictionary being
            // iterated.
            removeHandler(key.IntegerValue());
            return;
        }
    }
}

void KV2EventHandlerTable::removeHandler(int32_t code) {
    auto handler = findHandler(code);
    if (!handler) return;
    // The entry leaves the table before the handler is emptied.
    mTable->Remove(code);
    handler->Release();
}

std::shared_ptr<KV2EventHandler> KV2EventHandlerTable::findHandler(int32_t code) const {
    // An absent code yields nil, which every caller tests before use.
    return Korvel2Extends::FindValue(mTable, code, Variant()).ObjectValue<KV2EventHandler>();
}

bool KV2EventHandlerTable::triggerHandler(int32_t code, const std::shared_ptr<KV2Object>& origin,
                                          const std::shared_ptr<Dictionary>& params) {
    auto handler = findHandler(code);
    if (!handler) return false;
    auto target = Korvel2Engine::KV2FindTargetObject(handler->targetCode, handler->targetName, origin);
    if (!target) return false;

    // The caller's dictionary is copied, so it is never modified; nil params start an empty
    // dictionary.
    auto messageParams = params ? std::make_shared<Dictionary>(*params) : std::make_shared<Dictionary>();
    // The handler's data items may be released by a receiver; walk a copy.
    const auto items = handler->messageData;
    for (const auto& item : items) {
        if (!item) continue;
        // Example: if the caller already passed key "valu", a data item for "valu" is skipped.
        // Among the data items, the first one that fills a key wins.
        if (messageParams->HasKey(item->messageDataKey)) continue;  // earlier values win
        if (auto specifier = std::dynamic_pointer_cast<KV2EventDataSpecifier>(item)) {
            auto source =
                Korvel2Engine::KV2FindTargetObject(specifier->targetCode, specifier->targetName, origin);
            if (!source) continue;
            // A source without the property is skipped, which leaves the key free for a later
            // item.
            if (!KorvelStandardProperties::KV2ObjectHasProperty(source, {specifier->propertyKey})) continue;
            const Variant value =
                KorvelStandardProperties::KV2ObjectGetProperty(source, specifier->propertyKey, Variant());
            const Variant key =
                specifier->messageDataKey.IsNil() ? specifier->propertyKey : specifier->messageDataKey;
            messageParams->Value(key, value);
        } else if (auto literal = std::dynamic_pointer_cast<KV2EventDataValue>(item)) {
            messageParams->Value(literal->messageDataKey, literal->value);
        }
    }

    auto message = std::make_shared<KV2Message>();
    message->category = handler->messageCategory;
    message->selector = handler->messageSelector;
    message->params = messageParams;
    Korvel2Engine::KV2SendMessage(origin, target, message);
    // True is returned once the message is sent, whether or not the target handled it.
    return true;
}

void KV2EventHandlerTable::Release() {
    removeAllHandlers();
}
