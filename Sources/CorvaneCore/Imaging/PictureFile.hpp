#pragma once

// How every picture reader opens a file: only a regular file, opened without blocking. A named
// pipe or a device called "a.jpg" would stall any reader that opened it plainly (libvips waits in
// open() for a writer that never comes), so such a file is reported, never read.
//
// libvips reads through `libraryPath()`, which names this very descriptor (/proc/self/fd/N): it
// reopens the file it was given (also when it closes and reopens a file between the header and
// the pixels), and a pipe put under the file's name meanwhile cannot take its place. Keep the
// PictureFile alive for as long as libvips holds anything made from that path.

#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

class PictureFile {
public:
    explicit PictureFile(UniqueFileDescriptor descriptor, std::string libraryPath)
        : descriptor_(std::move(descriptor)), libraryPath_(std::move(libraryPath)) {}

    int descriptor() const { return descriptor_.get(); }
    const std::string& libraryPath() const { return libraryPath_; }

private:
    UniqueFileDescriptor descriptor_;
    std::string libraryPath_;
};

// Why a file was not opened as a picture.
struct PictureFileRefusal {
    enum class Reason { notRegularFile, unreadable };
    Reason reason = Reason::unreadable;
    int code = 0;  // errno, for `unreadable`
};

std::variant<PictureFile, PictureFileRefusal> openPictureFile(const std::filesystem::path& file);

} // namespace corvane
