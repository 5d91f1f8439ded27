#pragma once

// Property-list fixtures: the binary form of an XML property list, made with libplist.

#include <cstdint>
#include <string>

#include <plist/plist.h>

namespace corvane::testing {

// The binary ("bplist00") form of the XML text; empty when the XML is not a property list.
inline std::string binaryPropertyList(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    if (!root) return {};
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return out;
}

} // namespace corvane::testing
