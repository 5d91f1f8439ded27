#include "CorvaneCore/Imaging/PictureFile.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// /proc may be missing (a bare container); then libvips gets the file's own name, which was a
// regular file a moment ago.
bool descriptorPathsAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

} // namespace

std::variant<PictureFile, PictureFileRefusal> openPictureFile(const std::filesystem::path& file) {
    UniqueFileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!descriptor.valid()) return PictureFileRefusal{PictureFileRefusal::Reason::unreadable, errno};
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) return PictureFileRefusal{PictureFileRefusal::Reason::unreadable, errno};
    if (!S_ISREG(status.st_mode)) return PictureFileRefusal{PictureFileRefusal::Reason::notRegularFile, 0};
    // Reads should block as usual on a regular file; the flag only kept open() from waiting.
    ::fcntl(descriptor.get(), F_SETFL, ::fcntl(descriptor.get(), F_GETFL) & ~O_NONBLOCK);
    std::string libraryPath =
        descriptorPathsAvailable() ? "/proc/self/fd/" + std::to_string(descriptor.get()) : file.string();
    return PictureFile(std::move(descriptor), std::move(libraryPath));
}

} // namespace corvane
