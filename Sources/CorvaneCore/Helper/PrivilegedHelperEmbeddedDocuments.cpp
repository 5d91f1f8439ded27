#include "CorvaneCore/Helper/PrivilegedHelperEmbeddedDocuments.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include "CorvaneCore/Helper/PrivilegedHelperIdentity.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlanner.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperLaunchDaemonPlist.hpp"

namespace corvane::PrivilegedHelperEmbeddedDocuments {

OrderedPropertyListDictionary infoPropertyList() {
    using namespace PrivilegedHelperIdentity;
    const std::string helper(helperBundleIdentifier);
    return {
        {"CFBundleInfoDictionaryVersion", "6.0"},
        {"CFBundleIdentifier", helper},
        {"CFBundleName", helper},
        {"CFBundleVersion", "1"},
        {"CFBundleShortVersionString", "1.0"},
        // The reverse direction of the install plan's requirement: this one names the app.
        {"SMAuthorizedClients",
         OrderedPropertyListArray{PrivilegedHelperInstallPlanner::codeSigningRequirement(teamIdentifier,
                                                                                        appBundleIdentifier)}},
    };
}

OrderedPropertyListDictionary launchdPropertyList() {
    using namespace PrivilegedHelperIdentity;
    const std::string helper(helperBundleIdentifier);
    const std::string tool = (std::filesystem::path(installedToolDirectory) / helper).string();
    // The record writes Label, ProgramArguments, RunAtLoad, KeepAlive, MachServices, then the two
    // log paths; the tool's copy lists MachServices right after the label.
    OrderedPropertyListDictionary job = PrivilegedHelperLaunchDaemonPlist::make(helper, tool, helper).propertyList();
    std::rotate(job.begin() + 1, job.begin() + 4, job.begin() + 5);
    return job;
}

} // namespace corvane::PrivilegedHelperEmbeddedDocuments
