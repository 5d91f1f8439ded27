#include "CorvaneCore/Platform/ElfExecutableHeader.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::ElfExecutableHeader {

bool isElf(std::string_view leadingBytes) {
    return leadingBytes.size() >= 20 && leadingBytes.substr(0, 4) == std::string_view("\x7F" "ELF", 4);
}

bool isAppImage(std::string_view leadingBytes) {
    return isElf(leadingBytes) && leadingBytes[8] == 'A' && leadingBytes[9] == 'I' &&
           (leadingBytes[10] == 1 || leadingBytes[10] == 2);
}

std::optional<std::string> architecture(std::string_view leadingBytes) {
    if (!isElf(leadingBytes)) return std::nullopt;
    const auto byte = [&](std::size_t index) { return static_cast<unsigned>(static_cast<unsigned char>(leadingBytes[index])); };
    const bool bigEndian = byte(5) == 2;
    const bool sixtyFourBit = byte(4) == 2;
    const unsigned machine = bigEndian ? (byte(18) << 8) | byte(19) : byte(18) | (byte(19) << 8);
    switch (machine) {
    case 0x03: return "i386";
    case 0x08: return sixtyFourBit ? "mips64" : "mips";
    case 0x14: return "powerpc";
    case 0x15: return bigEndian ? "ppc64" : "ppc64le";
    case 0x16: return "s390x";
    case 0x28: return "armhf";
    case 0x3E: return "x86_64";
    case 0xB7: return "arm64";
    case 0xF3: return sixtyFourBit ? "riscv64" : "riscv32";
    case 0x102: return "loongarch64";
    default: return "elf-machine-" + std::to_string(machine);
    }
}

std::optional<std::string> readHeader(const std::filesystem::path& file) {
    // Reading a header is not running the program: its access time stays where the system allows.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(file.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(file.c_str(), flags);
    const UniqueFileDescriptor descriptor(fd);
    if (!descriptor.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes(headerBytes, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto count = ::read(descriptor.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace corvane::ElfExecutableHeader
