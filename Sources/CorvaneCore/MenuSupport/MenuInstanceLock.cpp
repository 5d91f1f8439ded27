#include "CorvaneCore/MenuSupport/MenuInstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"

namespace corvane {

MenuInstanceLock MenuInstanceLock::acquire(const std::filesystem::path& folder) {
    if (auto problem = preparePrivateRuntimeFolder(folder, "runtime folder")) {
        return {State::unavailable, std::move(*problem), {}};
    }
    const auto path = folder / fileName;
    UniqueFileDescriptor descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (!descriptor.valid()) {
        return {State::unavailable, "Could not open " + path.string() + ": " + std::strerror(errno) + ".", {}};
    }
    int result = 0;
    do {
        result = ::flock(descriptor.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == EWOULDBLOCK) return {State::heldElsewhere, "Corvane Menu is already running.", {}};
        return {State::unavailable, "Could not lock " + path.string() + ": " + std::strerror(errno) + ".", {}};
    }
    return {State::acquired, {}, std::move(descriptor)};
}

bool MenuInstanceLock::isHeld(const std::filesystem::path& folder) {
    const auto path = folder / fileName;
    const UniqueFileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!descriptor.valid()) return false;
    int result = 0;
    do {
        result = ::flock(descriptor.get(), LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return errno == EWOULDBLOCK;
    (void)::flock(descriptor.get(), LOCK_UN);
    return false;
}

} // namespace corvane
