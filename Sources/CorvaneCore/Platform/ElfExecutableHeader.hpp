#pragma once

// What the first bytes of a Linux executable say: whether it is ELF, for which processor, and
// whether it is an AppImage (an ELF runtime that carries the AppImage magic "AI" and the format
// version 1 or 2 in the ELF identification padding, bytes 8 to 10). Only the header is read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::ElfExecutableHeader {

inline constexpr std::size_t headerBytes = 64;

bool isElf(std::string_view leadingBytes);
bool isAppImage(std::string_view leadingBytes);
// The processor as the platform's tools name it ("x86_64", "arm64", "i386", "armhf", "riscv64",
// "ppc64le", "s390x", ...; an unknown machine as "elf-machine-<number>"); none when the bytes
// are not an ELF header.
std::optional<std::string> architecture(std::string_view leadingBytes);

// The first headerBytes of a regular file (links followed, opened without blocking, its access
// time left alone where the system allows); none when it is not a regular file or cannot be read.
std::optional<std::string> readHeader(const std::filesystem::path& file);

} // namespace corvane::ElfExecutableHeader
