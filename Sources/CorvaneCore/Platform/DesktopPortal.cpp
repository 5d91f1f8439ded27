#include "CorvaneCore/Platform/DesktopPortal.hpp"

#include "CorvaneCore/Platform/GioLibrary.hpp"

namespace corvane {

bool DesktopPortal::openURI(const std::string& uri) {
    const GioLibrary* gio = gioLibrary();
    if (gio == nullptr) return false;
    GError* error = nullptr;
    GDBusConnection* bus = gio->bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        if (error != nullptr) gio->error_free(error);
        return false;
    }
    GVariantBuilder options;
    gio->variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    GVariant* reply = gio->dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.OpenURI",
        "OpenURI", gio->variant_new("(ssa{sv})", "", uri.c_str(), &options), gioVariantType("(o)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    gio->object_unref(bus);
    if (reply == nullptr) {
        if (error != nullptr) gio->error_free(error);
        return false;
    }
    gio->variant_unref(reply);
    return true;
}

} // namespace corvane
