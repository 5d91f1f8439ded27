#include "CorvaneCore/Platform/MachOArchitectures.hpp"

#include <optional>
#include <system_error>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"

namespace corvane::MachOArchitectures {

namespace {

constexpr std::uint32_t kThin32Magic = 0xFEEDFACE;
constexpr std::uint32_t kThin64Magic = 0xFEEDFACF;
constexpr std::uint32_t kFat32Magic = 0xCAFEBABE;
constexpr std::uint32_t kFat64Magic = 0xCAFEBABF;

constexpr std::int32_t kArchitecture64Bit = 0x01000000;
constexpr std::int32_t kArchitecture64BitWith32BitPointers = 0x02000000;
constexpr std::int32_t kCpuTypeX86 = 7;
constexpr std::int32_t kCpuTypeArm = 12;
constexpr std::int32_t kCpuTypePowerPC = 18;
constexpr std::uint32_t kSubtypeCapabilityMask = 0xFF000000;

constexpr std::size_t kFat32EntryBytes = 20;  // type, subtype, offset, size, alignment
constexpr std::size_t kFat64EntryBytes = 32;  // type, subtype, offset (8), size (8), alignment, reserved

// Fixed-width reads in a chosen byte order; absent past the end of the bytes.
class ByteReader {
public:
    ByteReader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    std::optional<std::uint64_t> read(std::size_t offset, std::size_t width) const {
        if (offset > bytes_.size() || width > bytes_.size() - offset) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < width; ++index) {
            const auto byte = static_cast<unsigned char>(bytes_[offset + (bigEndian_ ? index : width - 1 - index)]);
            value = (value << 8) | byte;
        }
        return value;
    }
    std::optional<std::uint32_t> u32(std::size_t offset) const {
        auto value = read(offset, 4);
        return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
    }

private:
    std::string_view bytes_;
    bool bigEndian_;
};

MachOSlice makeSlice(std::uint32_t cpuType, std::uint32_t cpuSubtype, std::uint64_t offset, std::uint64_t size) {
    MachOSlice slice;
    slice.cpuType = static_cast<std::int32_t>(cpuType);
    slice.cpuSubtype = static_cast<std::int32_t>(cpuSubtype & ~kSubtypeCapabilityMask);
    slice.architecture = architectureName(slice.cpuType, slice.cpuSubtype);
    slice.offset = offset;
    slice.size = size;
    return slice;
}

std::vector<MachOSlice> fatSlices(const ByteReader& reader, bool wide, std::uint64_t fileSize) {
    const auto count = reader.u32(4);
    if (!count || *count == 0 || *count > maximumSliceCount) return {};
    const std::size_t entryBytes = wide ? kFat64EntryBytes : kFat32EntryBytes;
    const std::uint64_t tableEnd = 8 + static_cast<std::uint64_t>(*count) * entryBytes;
    std::vector<MachOSlice> found;
    for (std::uint32_t index = 0; index < *count; ++index) {
        const std::size_t entry = 8 + static_cast<std::size_t>(index) * entryBytes;
        const auto cpuType = reader.u32(entry);
        const auto cpuSubtype = reader.u32(entry + 4);
        const auto offset = wide ? reader.read(entry + 8, 8) : reader.read(entry + 8, 4);
        const auto size = wide ? reader.read(entry + 16, 8) : reader.read(entry + 12, 4);
        if (!cpuType || !cpuSubtype || !offset || !size) return {};
        // A slice lies after the table and wholly inside the file (no overflow in the sum).
        if (*size == 0 || *offset < tableEnd || *offset > fileSize || *size > fileSize - *offset) return {};
        found.push_back(makeSlice(*cpuType, *cpuSubtype, *offset, *size));
    }
    return found;
}

} // namespace

std::string architectureName(std::int32_t cpuType, std::int32_t cpuSubtype) {
    switch (cpuType) {
    case kCpuTypeX86:
        return "i386";
    case kCpuTypeX86 | kArchitecture64Bit:
        return cpuSubtype == 8 ? "x86_64h" : "x86_64";
    case kCpuTypeArm | kArchitecture64Bit:
        return cpuSubtype == 2 ? "arm64e" : "arm64";
    case kCpuTypeArm | kArchitecture64BitWith32BitPointers:
        return "arm64_32";
    case kCpuTypeArm:
        switch (cpuSubtype) {
        case 6: return "armv6";
        case 9: return "armv7";
        case 10: return "armv7f";
        case 11: return "armv7s";
        case 12: return "armv7k";
        case 14: return "armv6m";
        case 15: return "armv7m";
        case 16: return "armv7em";
        default: return "arm";
        }
    case kCpuTypePowerPC:
        return "ppc";
    case kCpuTypePowerPC | kArchitecture64Bit:
        return "ppc64";
    default:
        return "cputype" + std::to_string(cpuType) + "-subtype" + std::to_string(cpuSubtype);
    }
}

std::vector<MachOSlice> slices(std::string_view leadingBytes, std::uint64_t fileSize) {
    for (const bool bigEndian : {true, false}) {
        const ByteReader reader(leadingBytes, bigEndian);
        const auto magic = reader.u32(0);
        if (!magic) return {};
        if (*magic == kFat32Magic || *magic == kFat64Magic) return fatSlices(reader, *magic == kFat64Magic, fileSize);
        if (*magic == kThin32Magic || *magic == kThin64Magic) {
            const auto cpuType = reader.u32(4);
            const auto cpuSubtype = reader.u32(8);
            if (!cpuType || !cpuSubtype) return {};
            return {makeSlice(*cpuType, *cpuSubtype, 0, fileSize)};
        }
    }
    return {};
}

std::vector<MachOSlice> slices(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return {};
    try {
        return slices(BoundedDataReader::readPrefix(file, headerBytes), size);
    } catch (const std::exception&) {
        return {};
    }
}

std::string architectureList(const std::vector<MachOSlice>& slices) {
    if (slices.empty()) return {};
    std::string list;
    for (const auto& slice : slices) {
        if (!list.empty()) list += ' ';
        list += slice.architecture;
    }
    return list + "\n";
}

} // namespace corvane::MachOArchitectures
