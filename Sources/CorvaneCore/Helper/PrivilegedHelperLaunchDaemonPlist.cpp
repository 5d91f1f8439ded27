/*
 * Builds the helper's launchd job record, turns it into an ordered property list and reads such a
 * list back. Writing and reading use the same seven key names, so a key changed in one must be
 * changed in the other or a written job no longer reads back.
 */
#include "CorvaneCore/Helper/PrivilegedHelperLaunchDaemonPlist.hpp"

namespace corvane {

PrivilegedHelperLaunchDaemonPlist PrivilegedHelperLaunchDaemonPlist::make(const std::string& label,
                                                                          const std::string& helperExecutablePath,
                                                                          const std::string& machServiceName) {
    PrivilegedHelperLaunchDaemonPlist job;
    job.label = label;
    // launchd passes this list as the argument vector, so the executable path must come first.
    job.programArguments = {helperExecutablePath, "--compact"};
    job.machServices = {{machServiceName, true}};
    job.standardOutPath = "/var/log/" + label + ".out.log";
    job.standardErrorPath = "/var/log/" + label + ".err.log";
    return job;
}

OrderedPropertyListDictionary PrivilegedHelperLaunchDaemonPlist::propertyList() const {
    OrderedPropertyListArray arguments(programArguments.begin(), programArguments.end());
    OrderedPropertyListDictionary services;
    // The map iterates in name order, so equal records give the same service order.
    for (const auto& [name, enabled] : machServices) services.emplace_back(name, enabled);
    return {
        {"Label", label},
        {"ProgramArguments", std::move(arguments)},
        {"RunAtLoad", runAtLoad},
        {"KeepAlive", keepAlive},
        {"MachServices", std::move(services)},
        {"StandardOutPath", standardOutPath},
        {"StandardErrorPath", standardErrorPath},
    };
}

std::optional<PrivilegedHelperLaunchDaemonPlist> PrivilegedHelperLaunchDaemonPlist::fromPropertyList(
    const PropertyListValue& value) {
    // Gives null both for a missing key and for a value of another type, so one null test below
    // covers both. The pointers refer into `value`.
    const auto text = [&value](const char* key) -> const std::string* {
        const auto* member = value.member(key);
        return member ? member->string() : nullptr;
    };
    const auto flag = [&value](const char* key) -> const bool* {
        const auto* member = value.member(key);
        return member ? member->boolean() : nullptr;
    };
    const auto* label = text("Label");
    const auto* out = text("StandardOutPath");
    const auto* err = text("StandardErrorPath");
    const auto* runAtLoad = flag("RunAtLoad");
    const auto* keepAlive = flag("KeepAlive");
    const auto* argumentsValue = value.member("ProgramArguments");
    const auto* servicesValue = value.member("MachServices");
    const auto* arguments = argumentsValue ? argumentsValue->array() : nullptr;
    const auto* services = servicesValue ? servicesValue->dictionary() : nullptr;
    // Tests the pointers, not the flags: a RunAtLoad of false is present and accepted. An empty
    // argument list or service dictionary passes too.
    if (!label || !out || !err || !runAtLoad || !keepAlive || !arguments || !services) return std::nullopt;

    PrivilegedHelperLaunchDaemonPlist job;
    job.label = *label;
    job.runAtLoad = *runAtLoad;
    job.keepAlive = *keepAlive;
    job.standardOutPath = *out;
    job.standardErrorPath = *err;
    for (const auto& argument : *arguments) {
        // One element that is not a string rejects the whole job, rather than shifting the
        // arguments after it.
        if (!argument.string()) return std::nullopt;
        job.programArguments.push_back(*argument.string());
    }
    for (const auto& [name, enabled] : *services) {
        if (!enabled.boolean()) return std::nullopt;
        // emplace keeps the first entry if a name occurs twice.
        job.machServices.emplace(name, *enabled.boolean());
    }
    return job;
}

} // namespace corvane
