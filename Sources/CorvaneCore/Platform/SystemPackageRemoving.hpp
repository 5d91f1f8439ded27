#pragma once

// Removing installed system packages through the system's package service. Here that service is
// PackageKit on the system bus: it resolves the package names among the installed packages and
// removes exactly those (never their dependents, never what became unneeded), asking polkit for
// the administrator's consent with its own password prompt. Where PackageKit is not on the bus,
// the remover says so and nothing changes; it never reports a removal that did not happen.
//
// PackageKitPackageRemover talks D-Bus through GIO on a private connection of its own (the
// system bus, or the address given, as a test's own bus); InMemoryPackageRemover is the test
// variant.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

struct PackageRemovalOutcome {
    enum class Status {
        removed,      // every package is gone
        notAvailable, // no package service to ask
        notFound,     // a name is not an installed package
        failed,       // the service refused or failed (the message says why)
    };
    Status status = Status::failed;
    // One sentence for the user.
    std::string message;

    bool operator==(const PackageRemovalOutcome&) const = default;
};

class SystemPackageRemoving {
public:
    virtual ~SystemPackageRemoving() = default;
    // The service can be asked (PackageKit owns its name on the bus or can be started by it).
    virtual bool isAvailable() const = 0;
    // Blocks until the service has finished or the time-out has passed.
    virtual PackageRemovalOutcome removePackages(const std::vector<std::string>& names) const = 0;
};

class PackageKitPackageRemover final : public SystemPackageRemoving {
public:
    static constexpr const char* serviceName = "org.freedesktop.PackageKit";

    // `busAddress`: a D-Bus address to use in place of the system bus.
    explicit PackageKitPackageRemover(std::optional<std::string> busAddress = std::nullopt, double timeoutSeconds = 900);

    bool isAvailable() const override;
    PackageRemovalOutcome removePackages(const std::vector<std::string>& names) const override;

private:
    std::optional<std::string> busAddress_;
    double timeoutSeconds_;
};

class InMemoryPackageRemover final : public SystemPackageRemoving {
public:
    InMemoryPackageRemover(bool available, std::set<std::string> installed);

    bool isAvailable() const override { return available_; }
    PackageRemovalOutcome removePackages(const std::vector<std::string>& names) const override;
    std::set<std::string> installed() const;
    // The name lists of every request, in order.
    std::vector<std::vector<std::string>> requests() const;

private:
    bool available_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> installed_;
    mutable std::vector<std::vector<std::string>> requests_;
};

} // namespace corvane
