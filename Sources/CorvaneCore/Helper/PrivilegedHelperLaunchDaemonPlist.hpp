#pragma once

// The launchd job description of the privileged helper: the record behind it, its property list
// (written through the one property-list writer, keys in field order) and its reading back. The
// install plan shows the text as a preview of the file an installation would place in the
// daemon folder; nothing writes it to disk or hands it to launchd. The helper tool embeds the
// same keys and values for its own label (PrivilegedHelperEmbeddedDocuments).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "CorvaneCore/Platform/PropertyListWriter.hpp"

namespace corvane {

struct PrivilegedHelperLaunchDaemonPlist {
    std::string label;                            // "Label"
    std::vector<std::string> programArguments;    // "ProgramArguments"
    bool runAtLoad = false;                       // "RunAtLoad"
    bool keepAlive = false;                       // "KeepAlive"
    std::map<std::string, bool> machServices;     // "MachServices"
    std::string standardOutPath;                  // "StandardOutPath"
    std::string standardErrorPath;                // "StandardErrorPath"

    bool operator==(const PrivilegedHelperLaunchDaemonPlist&) const = default;

    // The job for a label: the tool started with "--compact", neither at load nor kept alive,
    // one Mach service, output into "/var/log/<label>.out.log" and ".err.log". Nothing is
    // validated, trimmed or escaped here (the writer escapes what XML reserves).
    static PrivilegedHelperLaunchDaemonPlist make(const std::string& label, const std::string& helperExecutablePath,
                                                  const std::string& machServiceName);

    // The seven keys in field order, all always written.
    OrderedPropertyListDictionary propertyList() const;

    // The record from a read property list; nothing unless all seven keys are there with their
    // types.
    static std::optional<PrivilegedHelperLaunchDaemonPlist> fromPropertyList(const PropertyListValue& value);
};

} // namespace corvane
