#pragma once
// Korvel's observer registry. Observers register by category and selector
// (selector 0: every selector of the category; the empty category: every
// notification except those with selector 2000). A posted notification
// becomes one KV2Message per observer, delivered with KV2SendMessage.
//
// The table is guarded by a count-1 semaphore, taken through a guard so an
// exception cannot leave it taken, and never held while a message is
// delivered: a recipient may add, remove or post from its handler. The
// recipients of a notification are a snapshot taken before delivery.
#include <cstdint>
#include <memory>
#include <string>

#include "korvel/core/KV2Object.h"
#include "platform/Dictionary.h"
#include "platform/Semaphore.h"

class KV2NotificationCenter : public KV2Object {
public:
    KV2NotificationCenter();

    // A nil observer raises NilObjectException. Registering twice changes nothing.
    virtual void addObserver(const std::shared_ptr<KV2Object>& observer, const std::string& category,
                             int32_t selector);
    // Selector 0 or an empty category raises TypeMismatchException. With
    // params, every recipient's message shares that one dictionary.
    virtual void postNotification(const std::shared_ptr<KV2Object>& sender, int32_t selector,
                                  const std::string& category,
                                  const std::shared_ptr<platform::Dictionary>& params);
    // Selector 0 removes the observer from every set of the category; the
    // empty category removes it from every set of the center.
    virtual void removeObserver(const std::shared_ptr<KV2Object>& observer, const std::string& category,
                                int32_t selector);
    virtual void Release() {}
    // A message sent to the center is posted as a notification; each
    // recipient gets its own shallow copy of the message's params.
    void KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                          const std::shared_ptr<KV2Message>& message) override;

protected:
    platform::Semaphore mProtectObserverTable{1};
    platform::Dictionary mObserverTable;

private:
    // Checks the selector and category, then gathers the recipients under the semaphore.
    platform::Dictionary gatherRecipients(int32_t selector, const std::string& category);
    void deliver(const platform::Dictionary& recipients, const std::shared_ptr<KV2Object>& sender,
                 int32_t selector, const std::string& category,
                 const std::shared_ptr<platform::Dictionary>& params, bool copyParams);
};
