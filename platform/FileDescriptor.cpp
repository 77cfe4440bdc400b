#include "platform/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

FileDescriptor::~FileDescriptor() {
    // A scope left on a failure keeps that failure's errno for the caller.
    const int error = errno;
    close();
    errno = error;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        mDescriptor = other.release();
    }
    return *this;
}

bool FileDescriptor::close() {
    // Never retried: Linux lets go of the descriptor also when close is
    // interrupted, and another thread may already have its number again.
    const int descriptor = release();
    return descriptor < 0 || ::close(descriptor) == 0;
}

}  // namespace platform
