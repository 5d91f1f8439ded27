#pragma once

// Assembles binary property lists object by object, so tests can build what no well-behaved
// writer makes: keys with NUL characters, chains nested thousands deep, objects shared or cyclic,
// offsets and references out of range. Objects are numbered in the order they are added; a
// reference may name an object added later.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

class BinaryPropertyListWriter {
public:
    // The widths of object references and of offsets, in bytes (1 to 8 in valid files).
    explicit BinaryPropertyListWriter(unsigned referenceWidth = 4, unsigned offsetWidth = 4)
        : referenceWidth_(referenceWidth), offsetWidth_(offsetWidth) {}

    std::uint64_t add(std::string objectBytes) {
        objects_.push_back(std::move(objectBytes));
        return objects_.size() - 1;
    }

    std::uint64_t boolean(bool value) { return add(std::string(1, value ? '\x09' : '\x08')); }
    std::uint64_t integer(std::uint8_t value) { return add(std::string{'\x10', static_cast<char>(value)}); }
    std::uint64_t ascii(std::string_view text) { return add(marker(0x5, text.size()) + std::string(text)); }
    std::uint64_t utf16(std::u16string_view text) {
        std::string bytes = marker(0x6, text.size());
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit >> 8);
            bytes += static_cast<char>(unit & 0xFF);
        }
        return add(bytes);
    }
    std::uint64_t array(const std::vector<std::uint64_t>& items) {
        return add(marker(0xA, items.size()) + references(items));
    }
    std::uint64_t dictionary(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& values) {
        return add(marker(0xD, keys.size()) + references(keys) + references(values));
    }

    std::uint64_t objectCount() const { return objects_.size(); }

    // The whole file with `top` as its top object.
    std::string bytes(std::uint64_t top) const {
        std::string out = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(out.size());
            out += object;
        }
        const std::uint64_t tableStart = out.size();
        for (auto offset : offsets) out += bigEndian(offset, offsetWidth_);
        out += std::string(6, '\0');
        out += static_cast<char>(offsetWidth_);
        out += static_cast<char>(referenceWidth_);
        out += bigEndian(objects_.size(), 8) + bigEndian(top, 8) + bigEndian(tableStart, 8);
        return out;
    }

    // A marker byte with its count, the count following as an integer object when it is 15 or more.
    static std::string marker(unsigned type, std::uint64_t count) {
        if (count < 15) return std::string(1, static_cast<char>((type << 4) | count));
        return std::string(1, static_cast<char>((type << 4) | 0xF)) + '\x13' + bigEndian(count, 8);
    }

    static std::string bigEndian(std::uint64_t value, unsigned width) {
        std::string out(width, '\0');
        for (unsigned index = 0; index < width; ++index)
            out[width - 1 - index] = static_cast<char>((value >> (8 * index)) & 0xFF);
        return out;
    }

private:
    std::string references(const std::vector<std::uint64_t>& items) const {
        std::string out;
        for (auto item : items) out += bigEndian(item, referenceWidth_);
        return out;
    }

    unsigned referenceWidth_;
    unsigned offsetWidth_;
    std::vector<std::string> objects_;
};

} // namespace corvane::testing
