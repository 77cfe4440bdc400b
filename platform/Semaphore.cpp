/*
 * Implements the counting semaphore: one mutex guards the count, and Release wakes one thread
 * waiting in Signal through the condition variable.
 */
#include "platform/Semaphore.h"

namespace platform {

Semaphore::Semaphore(int count) : mCount(count) {}

void Semaphore::Signal() {
    std::unique_lock<std::mutex> lock(mMutex);
    // The count is checked again after every wakeup, so a spurious wakeup takes nothing.
    mFree.wait(lock, [this] { return mCount > 0; });
    --mCount;
}

bool Semaphore::TrySignal() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCount <= 0) return false;
    --mCount;
    return true;
}

void Semaphore::Release() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mCount;
    }
    mFree.notify_one();
}

int Semaphore::Count() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCount;
}

}  // namespace platform
