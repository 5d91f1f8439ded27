#pragma once

// The two small services behind the mail-attachment finder: whether an attachment copy was
// probably edited by the user (and so must not be offered for cleanup), and whether a mail client
// is running (so its attachment copies may only be cleaned with it closed).

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "CorvaneCore/Cleanup/CacheSafety.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

class MailAttachmentClassifier {
public:
    // True exactly when the file has a modification date later than 24 hours before `now`
    // (a file modified exactly 24 hours before is removable; no date means not modified).
    bool isLikelyUserModified(const FileMetadata& file, Date now) const;
};

class MailClientStateDetector {
public:
    // Without an override the live process list decides.
    MailClientStateDetector() = default;
    explicit MailClientStateDetector(std::optional<std::set<std::string>> runningClientNamesOverride,
                                     ActiveProcessDetector processDetector = ActiveProcessDetector());

    // The process tested for a client: "Mail" for "Apple Mail", the program's own lower-case name
    // for the Linux clients ("thunderbird", "evolution", "geary"), else the client name itself.
    static std::string processName(std::string_view clientName);

    // With an override: running when it holds the client name or its process name (no process is
    // inspected). Without: whether a process of the client's process name runs now.
    bool isRunning(std::string_view clientName) const;

    std::optional<std::set<std::string>> runningClientNamesOverride;
    ActiveProcessDetector processDetector;
};

} // namespace corvane
