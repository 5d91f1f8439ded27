#pragma once

// Owns one open file descriptor and closes it when it goes away. Close errors are ignored: by
// then the descriptor was only read, or what was written has been checked already.

#include <cerrno>
#include <cstddef>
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

// Reads up to `count` bytes of `fd` at `offset`, retrying interrupted reads, fewer only at the end
// of the file; -1 on an error (errno kept).
inline ssize_t readAtMost(int fd, void* buffer, std::size_t count, off_t offset) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

} // namespace corvane
