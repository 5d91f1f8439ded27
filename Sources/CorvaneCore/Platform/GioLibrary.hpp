#pragma once

// GIO (with the GLib and GObject it stands on), opened on first use (Foundation/SharedLibrary):
// only the commands that talk D-Bus through it (PackageKit on the system bus, the desktop portal)
// load it and the libraries behind it (mount, block-device ids, SELinux, PCRE). The table holds
// the functions those callers use, under their own names without the "g_" prefix.

#include <gio/gio.h>

namespace corvane {

struct GioLibrary {
    decltype(&g_bus_get_sync) bus_get_sync = nullptr;
    decltype(&g_dbus_address_get_for_bus_sync) dbus_address_get_for_bus_sync = nullptr;
    decltype(&g_dbus_connection_call_sync) dbus_connection_call_sync = nullptr;
    decltype(&g_dbus_connection_close_sync) dbus_connection_close_sync = nullptr;
    decltype(&g_dbus_connection_new_for_address_sync) dbus_connection_new_for_address_sync = nullptr;
    decltype(&g_dbus_connection_signal_subscribe) dbus_connection_signal_subscribe = nullptr;
    decltype(&g_dbus_connection_signal_unsubscribe) dbus_connection_signal_unsubscribe = nullptr;
    decltype(&g_dbus_error_get_remote_error) dbus_error_get_remote_error = nullptr;
    decltype(&g_dbus_error_strip_remote_error) dbus_error_strip_remote_error = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_main_context_iteration) main_context_iteration = nullptr;
    decltype(&g_main_context_new) main_context_new = nullptr;
    decltype(&g_main_context_pop_thread_default) main_context_pop_thread_default = nullptr;
    decltype(&g_main_context_push_thread_default) main_context_push_thread_default = nullptr;
    decltype(&g_main_context_unref) main_context_unref = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_source_attach) source_attach = nullptr;
    decltype(&g_source_destroy) source_destroy = nullptr;
    decltype(&g_source_set_callback) source_set_callback = nullptr;
    decltype(&g_source_unref) source_unref = nullptr;
    decltype(&g_strdup) strdup = nullptr;
    decltype(&g_timeout_source_new) timeout_source_new = nullptr;
    decltype(&g_variant_builder_init) variant_builder_init = nullptr;
    decltype(&g_variant_get) variant_get = nullptr;
    decltype(&g_variant_is_of_type) variant_is_of_type = nullptr;
    decltype(&g_variant_iter_free) variant_iter_free = nullptr;
    decltype(&g_variant_iter_next) variant_iter_next = nullptr;
    decltype(&g_variant_new) variant_new = nullptr;
    decltype(&g_variant_ref_sink) variant_ref_sink = nullptr;
    decltype(&g_variant_unref) variant_unref = nullptr;
};

// The library's functions, or null where GIO can't be opened on this system.
const GioLibrary* gioLibrary();

// A D-Bus type string as GIO takes it. GLib's own macro checks the text through a library call;
// these are constants written here.
inline const GVariantType* gioVariantType(const char* text) { return reinterpret_cast<const GVariantType*>(text); }

} // namespace corvane
