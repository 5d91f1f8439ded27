// systemd unit files of other programs: the reader must never crash or hang, whatever the bytes,
// every section, key and value it keeps must be valid UTF-8, and every value must go through the
// command-line splitter without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CorvaneCore/Foundation/Utf8Decoding.hpp"
#include "CorvaneCore/Platform/SystemdUnitFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto unit = corvane::SystemdUnitFile::parse(bytes);
    for (const auto& assignment : unit.assignments()) {
        if (!corvane::isValidUtf8(assignment.section) || !corvane::isValidUtf8(assignment.key) ||
            !corvane::isValidUtf8(assignment.value) || assignment.key.empty()) {
            __builtin_trap();
        }
        (void)unit.value(assignment.section, assignment.key);
        (void)corvane::SystemdUnitFile::commandWords(assignment.value, "/home/fuzz");
    }
    return 0;
}
