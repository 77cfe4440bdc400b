/*
 * Checks the semaphore and the microsecond clock: a Guard takes a unit and gives it back as an
 * exception unwinds through it, Signal blocks until another thread releases, and the clock can be
 * fixed by a test and otherwise never goes backward.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/Microseconds.h"
#include "platform/Semaphore.h"
#include "platform/testing/ClockSeam.h"

TEST(Semaphore, GuardGivesTheUnitBackWhenAnExceptionLeaves) {
    platform::Semaphore semaphore(1);
    try {
        platform::Semaphore::Guard guard(semaphore);
        EXPECT_EQ(semaphore.Count(), 0);
        EXPECT_FALSE(semaphore.TrySignal());
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(semaphore.Count(), 1);
    EXPECT_TRUE(semaphore.TrySignal());
    semaphore.Release();
}

TEST(Semaphore, SignalWaitsForARelease) {
    platform::Semaphore semaphore(1);
    semaphore.Signal();
    bool acquired = false;
    std::thread other([&] {
        semaphore.Signal();
        acquired = true;
        semaphore.Release();
    });
    semaphore.Release();  // lets the other thread through
    other.join();
    EXPECT_TRUE(acquired);
    // Each thread released what it took, so the single unit is back and the count is 1, not 0 or
    // 2.
    EXPECT_EQ(semaphore.Count(), 1);
}

TEST(Microseconds, SettableForTestsAndMonotonicOtherwise) {
    platform::SetMicroseconds(1234.0);
    EXPECT_EQ(platform::Microseconds(), 1234.0);
    platform::ResetMicroseconds();
    const double a = platform::Microseconds();
    const double b = platform::Microseconds();
    EXPECT_GE(b, a);
    EXPECT_GT(a, 0.0);
}
