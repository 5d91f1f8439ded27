/*
 * Fills one process-wide table of GIO function pointers at run time and hands out its address, or
 * null when the table could not be completed. The first call to the public accessor opens the
 * shared library and looks up each function by name; later calls only read the stored pointer. The
 * result is all or nothing, so a caller tests the table pointer once and then needs no check on
 * single entries.
 */
#include "CorvaneCore/Platform/GioLibrary.hpp"

#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

const GioLibrary* loadGioLibrary() {
    // GLib's and GObject's functions are found through GIO's own dependencies.
    static SharedLibrary library("libgio-2.0.so.0");
    // Static because its address is handed to callers and must outlive this call.
    static GioLibrary functions;
    auto& f = functions;
    // Each lookup fills one field, and && stops at the first that fails, leaving the later fields
    // null. If the third name were missing, two fields would be set and the rest never tried. A
    // function added to the struct needs its own line here, or its field stays null while the
    // table still counts as complete.
    const bool bound = library.bind(f.bus_get_sync, "g_bus_get_sync") &&
                       library.bind(f.dbus_address_get_for_bus_sync, "g_dbus_address_get_for_bus_sync") &&
                       library.bind(f.dbus_connection_call_sync, "g_dbus_connection_call_sync") &&
                       library.bind(f.dbus_connection_close_sync, "g_dbus_connection_close_sync") &&
                       library.bind(f.dbus_connection_new_for_address_sync, "g_dbus_connection_new_for_address_sync") &&
                       library.bind(f.dbus_connection_signal_subscribe, "g_dbus_connection_signal_subscribe") &&
                       library.bind(f.dbus_connection_signal_unsubscribe, "g_dbus_connection_signal_unsubscribe") &&
                       library.bind(f.dbus_error_get_remote_error, "g_dbus_error_get_remote_error") &&
                       library.bind(f.dbus_error_strip_remote_error, "g_dbus_error_strip_remote_error") &&
                       library.bind(f.error_free, "g_error_free") &&
                       library.bind(f.free, "g_free") &&
                       library.bind(f.main_context_iteration, "g_main_context_iteration") &&
                       library.bind(f.main_context_new, "g_main_context_new") &&
                       library.bind(f.main_context_pop_thread_default, "g_main_context_pop_thread_default") &&
                       library.bind(f.main_context_push_thread_default, "g_main_context_push_thread_default") &&
                       library.bind(f.main_context_unref, "g_main_context_unref") &&
                       library.bind(f.object_unref, "g_object_unref") &&
                       library.bind(f.source_attach, "g_source_attach") &&
                       library.bind(f.source_destroy, "g_source_destroy") &&
                       library.bind(f.source_set_callback, "g_source_set_callback") &&
                       library.bind(f.source_unref, "g_source_unref") &&
                       library.bind(f.strdup, "g_strdup") &&
                       library.bind(f.timeout_source_new, "g_timeout_source_new") &&
                       library.bind(f.variant_builder_init, "g_variant_builder_init") &&
                       library.bind(f.variant_get, "g_variant_get") &&
                       library.bind(f.variant_is_of_type, "g_variant_is_of_type") &&
                       library.bind(f.variant_iter_free, "g_variant_iter_free") &&
                       library.bind(f.variant_iter_next, "g_variant_iter_next") &&
                       library.bind(f.variant_new, "g_variant_new") &&
                       library.bind(f.variant_ref_sink, "g_variant_ref_sink") &&
                       library.bind(f.variant_unref, "g_variant_unref");
    // A partly filled table is never handed out.
    return bound ? &functions : nullptr;
}

} // namespace

// A null result is kept as well: after a failed first load, later calls return null without trying
// again.
const GioLibrary* gioLibrary() {
    // Loaded once, by the first caller; the others wait for it.
    static const GioLibrary* const loaded = loadGioLibrary();
    return loaded;
}

} // namespace corvane
