#include "CorvaneCore/MenuSupport/MenuInstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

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
    // Who holds it, for the app that may end this agent; a failed write only costs that.
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor.get(), 0) == 0) (void)!::pwrite(descriptor.get(), id.data(), id.size(), 0);
    return {State::acquired, {}, std::move(descriptor)};
}

std::optional<pid_t> MenuInstanceLock::holder(const std::filesystem::path& folder) {
    if (!isHeld(folder)) return std::nullopt;
    const auto path = folder / fileName;
    const UniqueFileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!descriptor.valid()) return std::nullopt;
    char text[32] = {};
    const auto length = ::pread(descriptor.get(), text, sizeof text - 1, 0);
    if (length <= 0) return std::nullopt;
    pid_t pid = 0;
    const auto parsed = std::from_chars(text, text + length, pid);
    if (parsed.ec != std::errc() || pid <= 1) return std::nullopt;
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    const auto open = ProcRunningProcesses().openFilePaths(pid);
    const bool holdsIt = std::find(open.begin(), open.end(), canonical.string()) != open.end();
    if (!holdsIt) return std::nullopt;
    return pid;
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
