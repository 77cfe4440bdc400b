#pragma once
// A counting semaphore. Signal takes one unit (waiting while none is
// left), Release gives one back. Semaphore::Guard takes a unit for a scope
// and gives it back when the scope ends, also when an exception leaves it.
#include <condition_variable>
#include <mutex>

namespace platform {

class Semaphore {
public:
    explicit Semaphore(int count = 1);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    // Takes a unit when one is free; false (and nothing taken) otherwise.
    bool TrySignal();
    void Release();
    int Count() const;

    class Guard {
    public:
        explicit Guard(Semaphore& semaphore) : mSemaphore(semaphore) { mSemaphore.Signal(); }
        ~Guard() { mSemaphore.Release(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Semaphore& mSemaphore;
    };

private:
    mutable std::mutex mMutex;
    std::condition_variable mFree;
    int mCount;
};

}  // namespace platform
