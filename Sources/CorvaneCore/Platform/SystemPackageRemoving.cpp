/*
 * Removes installed system packages through PackageKit over D-Bus, with an in-memory counterpart
 * that works on a set of names. A removal runs two transactions on one private connection: the
 * first finds the installed package IDs for the names, the second removes those IDs. Signals reach
 * a transaction object while its run method turns a private main context, so that context has to
 * be current before the connection and subscriptions are made. GIO may be used only once
 * gioLibrary() is known to be non-null, which is why removePackages asks isAvailable first.
 * Results come back as a status with a sentence to show.
 */
#include "CorvaneCore/Platform/SystemPackageRemoving.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "CorvaneCore/Platform/GioLibrary.hpp"

namespace corvane {

namespace {

constexpr const char* kPackageKitService = "org.freedesktop.PackageKit";
constexpr const char* kPackageKitPath = "/org/freedesktop/PackageKit";
constexpr const char* kPackageKitInterface = "org.freedesktop.PackageKit";
constexpr const char* kTransactionInterface = "org.freedesktop.PackageKit.Transaction";
// PackageKit's filter bit for installed packages (1 << PK_FILTER_ENUM_INSTALLED).
constexpr guint64 kPackageKitInstalledFilter = 1U << 2U;
constexpr guint32 kPackageKitExitSuccess = 1;

// Reached only once isAvailable() found GIO present.
const GioLibrary& packageKitGio() { return *gioLibrary(); }

// Takes over `error` and frees it, so the caller must not touch it afterwards. A null error gives
// a fixed text.
std::string packageKitErrorText(GError* error) {
    if (error == nullptr) return "unknown error";
    gchar* remote = packageKitGio().dbus_error_get_remote_error(error);
    // Strips the "GDBus.Error:..." prefix that GIO puts before a message from the other side,
    // leaving only the readable part. Local errors have no remote name and keep their text.
    if (remote != nullptr) packageKitGio().dbus_error_strip_remote_error(error);
    // Copied into a string first, because error_free below releases the message as well.
    std::string text = error->message != nullptr ? error->message : "unknown error";
    packageKitGio().free(remote);
    packageKitGio().error_free(error);
    return text;
}

// A private connection to the system bus (or the given address), with signals dispatched in the
// thread-default main context that is current while it is made.
struct PackageKitConnection {
    GDBusConnection* connection = nullptr;
    std::string error;

    // Does not report failure by throwing: `connection` stays null and `error` holds the reason,
    // so users of this type test `connection` before making a call.
    explicit PackageKitConnection(const std::optional<std::string>& busAddress) {
        GError* failure = nullptr;
        // Both branches give a string this code owns; copying the caller's address lets the single
        // free below serve either case.
        gchar* address = busAddress ? packageKitGio().strdup(busAddress->c_str())
                                    : packageKitGio().dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &failure);
        if (address == nullptr) {
            error = packageKitErrorText(failure);
            return;
        }
        // Opening by address gives a connection shared with nobody, so the destructor may close
        // it. The message-bus flag makes GIO register with the bus, which is needed before calls
        // can be sent to named services.
        connection = packageKitGio().dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &failure);
        packageKitGio().free(address);
        if (connection == nullptr) error = packageKitErrorText(failure);
    }
    ~PackageKitConnection() {
        if (connection == nullptr) return;
        packageKitGio().dbus_connection_close_sync(connection, nullptr, nullptr);
        packageKitGio().object_unref(connection);
    }
    PackageKitConnection(const PackageKitConnection&) = delete;
    PackageKitConnection& operator=(const PackageKitConnection&) = delete;

    // A method call's reply, or the error's text.
    GVariant* call(const char* destination, const char* path, const char* interface, const char* method,
                   GVariant* parameters, const char* replyType, std::string& failureText, int timeoutMs = -1) const {
        // The caller owns the reply and must unref it. A floating `parameters` is consumed by the
        // call, a null `replyType` accepts any reply, and a timeout of -1 means GIO's default.
        GError* failure = nullptr;
        GVariant* reply = packageKitGio().dbus_connection_call_sync(connection, destination, path, interface, method, parameters,
                                                      replyType ? gioVariantType(replyType) : nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &failure);
        if (reply == nullptr) failureText = packageKitErrorText(failure);
        return reply;
    }
};

// One PackageKit transaction: its signals gathered until Finished arrives or time runs out.
struct PackageKitTransaction {
    // Borrowed from the enclosing PackageKitMainContext. It must be the context that is
    // thread-default when run subscribes; with another one, the loop would wait where no signal
    // arrives.
    GMainContext* context = nullptr;
    std::string path;
    std::vector<std::string> packageIDs;
    std::string errorDetails;
    bool finished = false;
    bool timedOut = false;
    guint32 exitCode = 0;

    // Runs inside main_context_iteration, on the thread that called run, so the fields need no
    // lock. Each signal's type is checked before unpacking, because variant_get requires a
    // matching format; a signal of another shape is ignored.
    static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                         GVariant* parameters, gpointer self) {
        auto* transaction = static_cast<PackageKitTransaction*>(self);
        const std::string name(signal);
        if (name == "Package" && packageKitGio().variant_is_of_type(parameters, gioVariantType("(uss)"))) {
            guint32 info = 0;
            const gchar* id = nullptr;
            const gchar* summary = nullptr;
            packageKitGio().variant_get(parameters, "(u&s&s)", &info, &id, &summary);
            // The "&s" formats lend pointers into `parameters`, which need not outlive this
            // handler, so the text is copied.
            transaction->packageIDs.emplace_back(id);
        } else if (name == "ErrorCode" && packageKitGio().variant_is_of_type(parameters, gioVariantType("(us)"))) {
            guint32 code = 0;
            const gchar* details = nullptr;
            packageKitGio().variant_get(parameters, "(u&s)", &code, &details);
            // The first error is kept; later ones do not overwrite it.
            if (transaction->errorDetails.empty()) transaction->errorDetails = details;
        } else if (name == "Finished" && packageKitGio().variant_is_of_type(parameters, gioVariantType("(uu)"))) {
            guint32 runtime = 0;
            packageKitGio().variant_get(parameters, "(uu)", &transaction->exitCode, &runtime);
            // This flag ends the loop in run; the exit code has been stored just before it.
            transaction->finished = true;
        }
    }

    static gboolean onTimeout(gpointer self) {
        static_cast<PackageKitTransaction*>(self)->timedOut = true;
        // Makes the timer fire once only.
        return G_SOURCE_REMOVE;
    }

    // Creates the transaction, subscribes to it, runs `method`, and waits for Finished. False with
    // `failureText` when a call fails or time runs out.
    bool run(const PackageKitConnection& bus, const char* method, GVariant* parameters, double timeoutSeconds,
             std::string& failureText) {
        GVariant* created = bus.call(kPackageKitService, kPackageKitPath, kPackageKitInterface,
                                     "CreateTransaction", nullptr, "(o)", failureText);
        if (created == nullptr) {
            // No call has consumed the floating `parameters` yet. Sinking the reference and
            // dropping it frees the value, which would otherwise leak on this path.
            if (parameters != nullptr) packageKitGio().variant_unref(packageKitGio().variant_ref_sink(parameters));
            return false;
        }
        const gchar* objectPath = nullptr;
        packageKitGio().variant_get(created, "(&o)", &objectPath);
        // "&o" lends a pointer into `created`, so the path is copied before that reply is
        // released.
        path = objectPath;
        packageKitGio().variant_unref(created);

        // Subscribed before the method is called, so signals sent right after it starts are not
        // missed. The object path limits delivery to this transaction. `this` is the callback
        // data, so the object must stay in place until the unsubscribe below.
        const guint subscription = packageKitGio().dbus_connection_signal_subscribe(
            bus.connection, nullptr, kTransactionInterface, nullptr, path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            &PackageKitTransaction::onSignal, this, nullptr);
        // Ask for the polkit agent's password prompt where the desktop has one.
        const gchar* hints[] = {"interactive=true", nullptr};
        std::string ignored;
        if (GVariant* reply = bus.call(kPackageKitService, path.c_str(), kTransactionInterface,
                                       "SetHints", packageKitGio().variant_new("(^as)", const_cast<gchar**>(hints)), nullptr, ignored)) {
            // A failure to set hints is ignored and the transaction goes on without them; only the
            // reply needs releasing.
            packageKitGio().variant_unref(reply);
        }
        GVariant* reply = bus.call(kPackageKitService, path.c_str(), kTransactionInterface, method,
                                   parameters, nullptr, failureText);
        bool ok = reply != nullptr;
        if (reply != nullptr) packageKitGio().variant_unref(reply);
        if (ok) {
            // The clamp keeps the wait between one second and one day: 0.2 becomes 1000 ms, and
            // the upper end, 86,400,000 ms, still fits a guint.
            GSource* timeout = packageKitGio().timeout_source_new(static_cast<guint>(std::clamp(timeoutSeconds, 1.0, 86400.0) * 1000));
            packageKitGio().source_set_callback(timeout, &PackageKitTransaction::onTimeout, this, nullptr);
            // Attached to the context that also delivers the signals, so the blocking iteration
            // below wakes for whichever comes first.
            packageKitGio().source_attach(timeout, context);
            while (!finished && !timedOut) packageKitGio().main_context_iteration(context, TRUE);
            // Needed when Finished came first and the timer is still pending; after a timeout the
            // source is already destroyed and this changes nothing. The unref then drops the
            // reference held since creation.
            packageKitGio().source_destroy(timeout);
            packageKitGio().source_unref(timeout);
            // Tests `finished` rather than `timedOut`, so a transaction that finished just as the
            // timer fired still counts.
            if (!finished) {
                failureText = "PackageKit did not finish in time.";
                ok = false;
            }
        }
        // Reached on success and failure alike, so no subscription keeps pointing at this object
        // after run returns.
        packageKitGio().dbus_connection_signal_unsubscribe(bus.connection, subscription);
        // True says only that Finished arrived in time; the caller still has to look at exitCode
        // to learn whether the work succeeded.
        return ok;
    }
};

// A package ID has the form name;version;arch;data, so "vim;9.0;amd64;debian" gives "vim". Without
// a semicolon the whole text is returned.
std::string packageKitNameOf(const std::string& packageID) { return packageID.substr(0, packageID.find(';')); }

std::string packageKitJoined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// Pushes a private main context for the calls of one operation and pops it after.
struct PackageKitMainContext {
    // The initializer runs before the constructor body, so the context exists when it is pushed.
    GMainContext* context = packageKitGio().main_context_new();
    PackageKitMainContext() { packageKitGio().main_context_push_thread_default(context); }
    ~PackageKitMainContext() {
        // Popped before the unref and on the thread that pushed it; scopes of this type have to
        // end in the reverse order of their creation.
        packageKitGio().main_context_pop_thread_default(context);
        packageKitGio().main_context_unref(context);
    }
    PackageKitMainContext(const PackageKitMainContext&) = delete;
    PackageKitMainContext& operator=(const PackageKitMainContext&) = delete;
};

} // namespace

// The timeout covers each transaction's wait for Finished separately, so a lookup and a removal
// together may wait twice as long.
PackageKitPackageRemover::PackageKitPackageRemover(std::optional<std::string> busAddress, double timeoutSeconds)
    : busAddress_(std::move(busAddress)), timeoutSeconds_(timeoutSeconds) {}

// PackageKit counts as available when it owns its bus name now or when the bus can start it on
// demand. The second question matters because the service need not be running before its first
// use.
bool PackageKitPackageRemover::isAvailable() const {
    if (gioLibrary() == nullptr) return false;
    // Declared before the connection, so it is destroyed after it and the context is still current
    // while the connection closes.
    PackageKitMainContext scope;
    const PackageKitConnection bus(busAddress_);
    if (bus.connection == nullptr) return false;
    std::string failure;
    for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
        const bool owner = std::string(method) == "NameHasOwner";
        GVariant* reply = bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                   owner ? packageKitGio().variant_new("(s)", serviceName) : nullptr, owner ? "(b)" : "(as)", failure,
                                   5000);
        // A failed question is not final: the loop goes on, and the other one may still find the
        // service.
        if (reply == nullptr) continue;
        bool found = false;
        if (owner) {
            gboolean has = FALSE;
            packageKitGio().variant_get(reply, "(b)", &has);
            found = has != FALSE;
        } else {
            GVariantIter* names = nullptr;
            const gchar* name = nullptr;
            packageKitGio().variant_get(reply, "(as)", &names);
            while (!found && packageKitGio().variant_iter_next(names, "&s", &name)) found = std::string(name) == serviceName;
            // Reading with "as" hands out a new iterator that must be freed here. The names it
            // lends live in `reply`, so they are compared before that is released.
            packageKitGio().variant_iter_free(names);
        }
        packageKitGio().variant_unref(reply);
        if (found) return true;
    }
    return false;
}

PackageRemovalOutcome PackageKitPackageRemover::removePackages(const std::vector<std::string>& names) const {
    using Status = PackageRemovalOutcome::Status;
    if (names.empty()) return {Status::notFound, "No package was named."};
    // Also guards the GIO calls below, since it returns false when the library is missing.
    if (!isAvailable()) {
        return {Status::notAvailable, "PackageKit is not available on this system, so nothing was removed."};
    }
    PackageKitMainContext scope;
    const PackageKitConnection bus(busAddress_);
    // isAvailable closed its own connection, so this is a new one and can still fail.
    if (bus.connection == nullptr) return {Status::notAvailable, "The system bus could not be reached: " + bus.error};

    // 1. The installed packages of these names.
    PackageKitTransaction resolve;
    resolve.context = scope.context;
    std::vector<const gchar*> nameArray;
    for (const auto& name : names) nameArray.push_back(name.c_str());
    // The "^as" format reads the array up to a null pointer, so this entry marks its end. The
    // pointers are borrowed from `names`, which outlives the call.
    nameArray.push_back(nullptr);
    std::string failure;
    if (!resolve.run(bus, "Resolve", packageKitGio().variant_new("(t^as)", kPackageKitInstalledFilter, const_cast<gchar**>(nameArray.data())), timeoutSeconds_,
                     failure)) {
        return {Status::failed, "PackageKit could not look up " + packageKitJoined(names) + ": " + failure};
    }
    std::vector<std::string> ids;
    for (const auto& name : names) {
        const auto found = std::find_if(resolve.packageIDs.begin(), resolve.packageIDs.end(),
                                        [&](const std::string& id) { return packageKitNameOf(id) == name; });
        // Each name must match before the removal starts, so one unknown name stops the whole
        // request with nothing removed. The comparison is on the full name:
        // "vim-common;9.0;all;debian" does not satisfy "vim".
        if (found == resolve.packageIDs.end()) return {Status::notFound, "PackageKit knows no installed package " + name + "."};
        ids.push_back(*found);
    }

    // 2. Exactly those: dependents are not taken along (the removal fails instead), nothing else.
    PackageKitTransaction removal;
    removal.context = scope.context;
    std::vector<const gchar*> idArray;
    for (const auto& id : ids) idArray.push_back(id.c_str());
    idArray.push_back(nullptr);
    // The 0 is spelled guint64 because "t" takes a 64-bit value from the variable arguments, where
    // a plain 0 would be passed as an int. The two FALSE values are allow_deps and autoremove.
    if (!removal.run(bus, "RemovePackages", packageKitGio().variant_new("(t^asbb)", guint64{0}, const_cast<gchar**>(idArray.data()), FALSE, FALSE),
                     timeoutSeconds_, failure)) {
        return {Status::failed, "PackageKit did not remove " + packageKitJoined(names) + ": " + failure};
    }
    // Finished is sent for failed and cancelled transactions too, so the exit code decides. The
    // text of the first ErrorCode signal, if one came, explains the failure.
    if (removal.exitCode != kPackageKitExitSuccess) {
        const auto why = removal.errorDetails.empty() ? std::string("the removal did not complete") : removal.errorDetails;
        return {Status::failed, "PackageKit did not remove " + packageKitJoined(names) + ": " + why};
    }
    return {Status::removed, "PackageKit removed " + packageKitJoined(names) + "."};
}

InMemoryPackageRemover::InMemoryPackageRemover(bool available, std::set<std::string> installed)
    : available_(available), installed_(std::move(installed)) {}

PackageRemovalOutcome InMemoryPackageRemover::removePackages(const std::vector<std::string>& names) const {
    using Status = PackageRemovalOutcome::Status;
    // The method is const yet changes the set and the request log, so the lock covers all of it.
    const std::lock_guard lock(mutex_);
    // Logged before any check, so requests() also shows the ones that were refused.
    requests_.push_back(names);
    if (!available_) return {Status::notAvailable, "PackageKit is not available on this system, so nothing was removed."};
    for (const auto& name : names) {
        // All names are checked before the first erase, so a list with one unknown name leaves the
        // set as it was.
        if (!installed_.contains(name)) return {Status::notFound, "PackageKit knows no installed package " + name + "."};
    }
    for (const auto& name : names) installed_.erase(name);
    return {Status::removed, "PackageKit removed " + packageKitJoined(names) + "."};
}

std::set<std::string> InMemoryPackageRemover::installed() const {
    const std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller gets a snapshot that later removals
    // do not change.
    return installed_;
}

std::vector<std::vector<std::string>> InMemoryPackageRemover::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace corvane
