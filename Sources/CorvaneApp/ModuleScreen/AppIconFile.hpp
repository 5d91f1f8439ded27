#pragma once

// Reading an application's own image before it is decoded: the image is another program's file,
// so it is read only when it is a regular file of at most 8 MiB lying below its root (the
// application's bundle, or the root of the file system for an icon a desktop entry names), reached
// from that root without any symbolic link on the way (the root's own path included), and opened
// without blocking (a pipe named like an icon must not hang the reader). Anything else is refused
// and the "app" symbol stands in.

#include <cstdint>
#include <optional>
#include <string>

#include "CorvaneApp/ModuleScreen/AppInventoryPresentation.hpp"

namespace corvane::app::AppIconFile {

inline constexpr std::int64_t maximumBytes = 8 * 1024 * 1024;

// The file's bytes, or none when the source is refused or cannot be read.
std::optional<std::string> read(const AppIconSource& source);

} // namespace corvane::app::AppIconFile
