#pragma once

// Owns one open file descriptor and closes it when it goes away. Close errors are ignored: by
// then the descriptor was only read, or what was written has been checked already.

#include <utility>

#include <unistd.h>

namespace corvane {

class UniqueFileDescriptor {
public:
    UniqueFileDescriptor() = default;
    explicit UniqueFileDescriptor(int fd) noexcept : fd_(fd) {}
    ~UniqueFileDescriptor() { reset(); }
    UniqueFileDescriptor(UniqueFileDescriptor&& other) noexcept : fd_(other.release()) {}
    UniqueFileDescriptor& operator=(UniqueFileDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFileDescriptor(const UniqueFileDescriptor&) = delete;
    UniqueFileDescriptor& operator=(const UniqueFileDescriptor&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    int release() noexcept { return std::exchange(fd_, -1); }
    void reset(int fd = -1) noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

} // namespace corvane
