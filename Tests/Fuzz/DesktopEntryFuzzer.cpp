// Desktop entries, icon-theme indexes and Flatpak metadata of other programs: the reader must
// never crash or hang, whatever the bytes, and every value it keeps must be valid UTF-8 and go
// through each typed reader and the Exec splitter without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CorvaneCore/Foundation/Utf8Decoding.hpp"
#include "CorvaneCore/Platform/DesktopEntry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entry = corvane::DesktopEntry::parse(bytes);
    for (const auto& group : entry.groups()) {
        if (!corvane::isValidUtf8(group.name)) __builtin_trap();
        for (const auto& [key, value] : group.entries) {
            if (!corvane::isValidUtf8(key) || !corvane::isValidUtf8(value)) __builtin_trap();
            (void)entry.strings(group.name, key);
            (void)entry.boolean(group.name, key);
            (void)entry.localeString(group.name, key, "de_AT.UTF-8@euro");
            (void)corvane::DesktopEntry::execArguments(corvane::DesktopEntry::unescaped(value));
        }
    }
    return 0;
}
