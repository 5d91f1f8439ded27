#pragma once

// The one list of the mail clients a user can name in the settings (`enabledMailClients`) and
// where each keeps its local attachment copies: the Mac clients in their containers (looked at
// when named, whatever the layout), and, under the freedesktop layout, this desktop's clients per
// profile or account (Thunderbird, Evolution, Geary). The attachment cleanup and the malware scan
// both read it, so a client switched on is looked at by both.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

struct MailAttachmentFolder {
    std::string client; // as the settings name it: "Apple Mail", "Thunderbird"
    std::filesystem::path folder;

    bool operator==(const MailAttachmentFolder&) const = default;
};

// Each enabled client's attachment folders, in list order, a client's profiles or accounts in
// name order. A desktop client counts when the list names it; a list that names none of them but
// some Mac client was made before this desktop's clients had names (the Mac clients were every
// home's default then), so it still looks at all of them; an empty list is every client off.
// Profiles and accounts are the folders found; the folders named in them may not exist.
std::vector<MailAttachmentFolder> mailAttachmentFolders(const std::filesystem::path& home, const HomeLayout& layout,
                                                        const std::set<std::string>& enabledClients);

// The process a desktop client runs as ("thunderbird" for "Thunderbird"); none for other names.
std::optional<std::string_view> desktopMailClientProcess(std::string_view client);

} // namespace corvane
