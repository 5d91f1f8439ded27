#include "CorvaneCore/Foundation/MailAttachmentFolders.hpp"

#include <algorithm>
#include <iterator>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace {

struct MacMailClient {
    const char* name;
    const char* attachmentFolder; // below the home
};

constexpr MacMailClient kMacMailClients[] = {
    {"Apple Mail", "Library/Containers/com.apple.mail/Data/Library/Mail Downloads"},
    {"Microsoft Outlook", "Library/Containers/com.microsoft.Outlook/Data/Library/Caches/Outlook"},
    {"Spark", "Library/Containers/com.readdle.SparkDesktop/Data/Library/Caches"},
};

// Thunderbird keeps copies in each profile's Attachments folder, Geary in each account's
// attachments folder of its data folder, Evolution in the message parts it caches under the
// cache folder.
struct DesktopMailClient {
    const char* name;
    const char* process;
    std::optional<BaseFolder> base; // none: the home
    const char* relative;   // below the base
    const char* eachFolder; // a folder inside each profile or account; empty: the folder itself
};

constexpr DesktopMailClient kDesktopMailClients[] = {
    {"Thunderbird", "thunderbird", std::nullopt, ".thunderbird", "Attachments"},
    {"Evolution", "evolution", BaseFolder::cache, "evolution/mail", ""},
    {"Geary", "geary", BaseFolder::data, "geary", "attachments"},
};

bool desktopMailClientEnabled(const std::set<std::string>& enabled, std::string_view name) {
    if (enabled.count(std::string(name)) > 0) return true;
    return !enabled.empty() && std::none_of(std::begin(kDesktopMailClients), std::end(kDesktopMailClients),
                                            [&](const DesktopMailClient& c) { return enabled.count(c.name) > 0; });
}

} // namespace

std::vector<MailAttachmentFolder> mailAttachmentFolders(const std::filesystem::path& home, const HomeLayout& layout,
                                                        const std::set<std::string>& enabledClients) {
    namespace fsu = FileSystemUtilities;
    std::vector<MailAttachmentFolder> folders;
    for (const auto& client : kMacMailClients) {
        if (enabledClients.count(client.name) == 0) continue;
        folders.push_back({client.name, home / client.attachmentFolder});
    }
    if (layout.kind() != HomeLayoutKind::freedesktop) return folders;
    for (const auto& client : kDesktopMailClients) {
        if (!desktopMailClientEnabled(enabledClients, client.name)) continue;
        const std::filesystem::path base = (client.base ? layout.baseFolder(home, *client.base) : home) / client.relative;
        if (std::string_view(client.eachFolder).empty()) {
            folders.push_back({client.name, base});
            continue;
        }
        auto entries = fsu::folderEntries(base, {.includeHidden = false, .typeEveryEntry = true});
        if (!entries) continue;
        std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const auto& entry : *entries) {
            if (entry.kind != fsu::EntryKind::folder) continue;
            folders.push_back({client.name, base / entry.name / client.eachFolder});
        }
    }
    return folders;
}

std::optional<std::string_view> desktopMailClientProcess(std::string_view client) {
    for (const auto& known : kDesktopMailClients) {
        if (client == known.name) return known.process;
    }
    return std::nullopt;
}

} // namespace corvane
