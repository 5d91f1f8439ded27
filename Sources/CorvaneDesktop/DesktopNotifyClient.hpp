#pragma once

// The one client of the desktop's notification server (org.freedesktop.Notifications on the
// session bus), shared by the menu-bar agent's alerts and the app's maintenance reminders.
//
// notify() posts a title and a detail as app "Corvane" (icon and desktop entry "corvane") under
// one of our identifiers ("corvane.menu.lowStorage", "corvane.maintenance.dns", ...). The client
// remembers the id the server returned for each identifier and passes it as replaces_id on the
// next call with that identifier, so a new notification of one kind replaces the last one
// instead of piling up.
//
// Every bus call is bounded by a short timeout: with no bus, no server, or a server that never
// answers, the call comes back with posted == false and a sentence, never hangs. Callable from any
// thread (the maintenance runner posts from its own thread); a QCoreApplication must exist.
//
// isAvailable() is the "are notifications authorised here" probe: the name has an owner, or a
// GetServerInformation call is answered (which also starts a server the bus can activate).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QDBusConnection;

namespace corvane::desktop {

struct DesktopNotifyOutcome {
    bool posted = false;
    std::uint32_t notificationId = 0;  // the server's id when posted
    std::string message;               // why nothing was posted; empty when posted
    bool operator==(const DesktopNotifyOutcome&) const = default;
};

class DesktopNotifyClient {
public:
    static constexpr std::string_view serviceName = "org.freedesktop.Notifications";
    static constexpr std::string_view objectPath = "/org/freedesktop/Notifications";
    static constexpr std::string_view applicationName = "Corvane";
    static constexpr std::string_view desktopEntryName = "corvane";  // icon name and desktop entry
    static constexpr int defaultTimeoutMilliseconds = 3'000;

    // The session bus, looked up on first use.
    explicit DesktopNotifyClient(int timeoutMilliseconds = defaultTimeoutMilliseconds);
    // Another connection (tests: a private bus, or one that never connected).
    explicit DesktopNotifyClient(const QDBusConnection& connection,
                                 int timeoutMilliseconds = defaultTimeoutMilliseconds);
    ~DesktopNotifyClient();
    DesktopNotifyClient(const DesktopNotifyClient&) = delete;
    DesktopNotifyClient& operator=(const DesktopNotifyClient&) = delete;

    // The process-wide client on the session bus, made on first use.
    static std::shared_ptr<DesktopNotifyClient> shared();

    // Posts one notification; replaces the last one posted under the same identifier.
    DesktopNotifyOutcome notify(const std::string& identifier, const std::string& title, const std::string& detail);

    // Whether a notification server answers on this connection.
    bool isAvailable() const;
    // The view model's "notifications authorised": only a program run from an ".app" bundle uses
    // notifications at all (nothing is asked of the bus otherwise), and then only when a server
    // answers.
    bool isAuthorisedFor(const std::filesystem::path& bundle) const;

    // The server's id last returned for the identifier, if any.
    std::optional<std::uint32_t> lastNotificationId(const std::string& identifier) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The bundle the running program sits in (".../Corvane.app" for .../Contents/MacOS/<program>);
// empty when it does not run from a bundle.
std::filesystem::path runningProgramBundle();

} // namespace corvane::desktop
