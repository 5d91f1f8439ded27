#include "CorvaneCore/Platform/PlistLibrary.hpp"

#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

const PlistLibrary* loadPlistLibrary() {
    static SharedLibrary library("libplist-2.0.so.3");
    static PlistLibrary functions;
    auto& f = functions;
    const bool bound = library.bind(f.array_get_item, "plist_array_get_item") &&
                       library.bind(f.array_get_size, "plist_array_get_size") &&
                       library.bind(f.dict_new_iter, "plist_dict_new_iter") &&
                       library.bind(f.dict_next_item, "plist_dict_next_item") && library.bind(f.free, "plist_free") &&
                       library.bind(f.from_bin, "plist_from_bin") && library.bind(f.from_xml, "plist_from_xml") &&
                       library.bind(f.get_bool_val, "plist_get_bool_val") &&
                       library.bind(f.get_data_ptr, "plist_get_data_ptr") &&
                       library.bind(f.get_date_val, "plist_get_date_val") &&
                       library.bind(f.get_node_type, "plist_get_node_type") &&
                       library.bind(f.get_real_val, "plist_get_real_val") &&
                       library.bind(f.get_string_ptr, "plist_get_string_ptr") &&
                       library.bind(f.get_uid_val, "plist_get_uid_val") && library.bind(f.get_uint_val, "plist_get_uint_val");
    return bound ? &functions : nullptr;
}

} // namespace

const PlistLibrary* plistLibrary() {
    // Loaded once, by the first caller; the others wait for it.
    static const PlistLibrary* const loaded = loadPlistLibrary();
    return loaded;
}

} // namespace corvane
