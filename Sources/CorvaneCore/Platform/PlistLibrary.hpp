#pragma once

// libplist, opened on first use (Foundation/SharedLibrary): only the commands that read XML or
// binary property lists load it. The table holds the functions the property-list reader calls,
// under their own names without the "plist_" prefix.

#include <plist/plist.h>

namespace corvane {

struct PlistLibrary {
    decltype(&plist_array_get_item) array_get_item = nullptr;
    decltype(&plist_array_get_size) array_get_size = nullptr;
    decltype(&plist_dict_new_iter) dict_new_iter = nullptr;
    decltype(&plist_dict_next_item) dict_next_item = nullptr;
    decltype(&plist_free) free = nullptr;
    decltype(&plist_from_bin) from_bin = nullptr;
    decltype(&plist_from_xml) from_xml = nullptr;
    decltype(&plist_get_bool_val) get_bool_val = nullptr;
    decltype(&plist_get_data_ptr) get_data_ptr = nullptr;
    decltype(&plist_get_date_val) get_date_val = nullptr;
    decltype(&plist_get_node_type) get_node_type = nullptr;
    decltype(&plist_get_real_val) get_real_val = nullptr;
    decltype(&plist_get_string_ptr) get_string_ptr = nullptr;
    decltype(&plist_get_uid_val) get_uid_val = nullptr;
    decltype(&plist_get_uint_val) get_uint_val = nullptr;
};

// The library's functions, or null where libplist can't be opened on this system.
const PlistLibrary* plistLibrary();

// What the reader reports when plistLibrary() is null.
inline constexpr const char* kPlistLibraryMissing =
    "The property-list library (libplist) is not available on this system, so XML and binary property lists cannot be read.";

} // namespace corvane
