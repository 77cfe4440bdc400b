#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/FileDescriptor.h"

using platform::FileDescriptor;

namespace {

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

}  // namespace

// Exactly one owner closes a descriptor, once, whichever way it leaves.
TEST(FileDescriptor, TheOwnerClosesItOnceWhereverItGoes) {
    int fd = -1;
    {
        const FileDescriptor owner(fd = openNull());
        ASSERT_TRUE(owner);
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));

    FileDescriptor first(fd = openNull());
    {
        const FileDescriptor moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.get(), fd);
    }
    EXPECT_FALSE(isOpen(fd));

    // Taking another descriptor closes the one held before.
    const int before = openNull();
    FileDescriptor holder(before);
    holder = FileDescriptor(fd = openNull());
    EXPECT_FALSE(isOpen(before));
    EXPECT_TRUE(isOpen(fd));
    EXPECT_EQ(holder.get(), fd);

    // Released, it is the caller's to close.
    EXPECT_EQ(holder.release(), fd);
    EXPECT_FALSE(holder);
    EXPECT_TRUE(isOpen(fd));
    ::close(fd);
}

// close() tells a failed close, as a write the file system reports late; the
// destructor leaves errno as the failure before it set it.
TEST(FileDescriptor, CloseTellsAFailureAndTheDestructorKeepsErrno) {
    FileDescriptor none;
    EXPECT_TRUE(none.close());

    FileDescriptor notOpen(1 << 20);  // beyond any descriptor the process has
    errno = 0;
    EXPECT_FALSE(notOpen.close());
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(notOpen);

    {
        const FileDescriptor leaving(1 << 20);
        errno = ENOSPC;
    }
    EXPECT_EQ(errno, ENOSPC);
}
