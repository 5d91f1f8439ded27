/*
 * Turns statuses, open instructions, platform terms and the current time into the finished texts,
 * tones and buttons of the cloud settings block. present() makes one row per REST provider and
 * takes the pill, detail line and buttons from helpers that each switch on the status kind.
 * Nothing is stored between calls, so the same input gives the same block. A new status kind needs
 * a case in each of those switches, or it falls through to their fallback results.
 */
#include "CorvaneApp/Cloud/CloudSettingsPresenter.hpp"

#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"

namespace corvane::app {

namespace {

using Kind = CloudProviderStatus::Kind;

// The tone is fixed to "brand"; callers choose only the style. All parameters are strings, so
// swapped arguments would still compile.
CloudSettingsButton cloudRowButton(std::string action, std::string style, std::string text, std::string label,
                                   std::string hint) {
    return {std::move(action), std::move(style), "brand", std::move(text), std::move(label), std::move(hint)};
}

// Returns the pill's text first and its tone second, the order in which present() unpacks them.
// The line after the switch covers only values outside the enum.
std::pair<std::string, std::string> cloudPill(Kind kind) {
    switch (kind) {
    case Kind::connected: return {"Connected", "brand"};
    case Kind::connecting: return {"Connecting\u2026", "energy"};
    case Kind::disconnected: return {"Not connected", "neutral"};
    case Kind::notConfigured: return {"Not configured", "energy"};
    case Kind::error: return {"Error", "danger"};
    }
    return {"Not connected", "neutral"};
}

// The kind alone decides which buttons a row has. While connecting there are none, and an error
// offers the same Connect button as a disconnected row, so the user can try again. Whether the
// instructions are open changes only the hint of Setup help, not its text or label.
std::vector<CloudSettingsButton> cloudRowButtons(const std::string& title, Kind kind, bool instructionsShown,
                                                 std::string_view keychain) {
    switch (kind) {
    case Kind::connected:
        return {cloudRowButton("review", "ghost", "Review files", "Review " + title + " files",
                               "Opens the remote review list where you can select files to delete."),
                cloudRowButton("disconnect", "quiet", "Disconnect", "Disconnect " + title,
                               "Removes the stored token and connection record for " + title + ".")};
    case Kind::notConfigured:
        return {cloudRowButton("setupHelp", "quiet", "Setup help", "Show setup instructions for " + title,
                               instructionsShown ? "Hides the credential setup instructions."
                                                 : "Shows which environment variables or config file keys to set.")};
    case Kind::connecting: return {};
    case Kind::disconnected:
    case Kind::error:
        return {cloudRowButton("connect", "primary", "Connect", "Connect " + title,
                               "Opens the provider sign-in page in your browser and stores the token in your " +
                                   std::string(keychain) + ".")};
    }
    return {};
}

} // namespace

std::string CloudSettingsPresenter::accent(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::dropbox: return "sky";
    case CloudProvider::googleDrive: return "amber";
    case CloudProvider::oneDrive: return "blue";
    case CloudProvider::iCloudDrive: return "brand";
    }
    return "brand";
}

// All kinds but connected return a complete sentence or the error text at once. A connected row
// joins whichever parts its record has: email and sync time give "email · Synced ...", one of them
// stands alone, and with neither the line falls back to "Connected to" and the provider's title.
std::string CloudSettingsPresenter::statusDetail(CloudProvider provider, const CloudProviderStatus& status,
                                                 const LocaleFormatters& formatters, Date now) {
    const std::string providerTitle(title(provider));
    switch (status.kind) {
    case Kind::error: return status.errorText;
    case Kind::notConfigured:
        return "No API credentials found for " + providerTitle + ". Open Setup help for the exact keys.";
    case Kind::disconnected: return "Credentials ready. Connect to list and review files in this account.";
    case Kind::connecting: return "Waiting for the provider sign-in page to redirect back to Corvane\u2026";
    case Kind::connected: break;
    }
    std::vector<std::string> parts;
    // An email that is present but blank is skipped as well; otherwise the line would begin with a
    // bare separator.
    if (status.record && status.record->accountEmail && !status.record->accountEmail->empty()) {
        parts.push_back(*status.record->accountEmail);
    }
    if (status.record && status.record->lastSyncAt) {
        parts.push_back("Synced " + formatters.relativeDate(*status.record->lastSyncAt, now));
    }
    if (parts.empty()) return "Connected to " + providerTitle + ".";
    std::string text = parts.front();
    // Starts at 1 because the first part is already in the text. Two parts get one separator, a
    // single part none.
    for (std::size_t i = 1; i < parts.size(); ++i) text += " \u00b7 " + parts[i];
    return text;
}

CloudSettingsPresentation CloudSettingsPresenter::present(const CloudSettingsInput& input) {
    CloudSettingsPresentation p;
    p.eyebrow = "Cloud";
    p.title = "Provider connections";
    // The hint names the providers in plain text while the rows come from remoteAPIProviders(), so
    // a change to that list needs a change here too.
    p.refresh = cloudRowButton("refresh", "quiet", "Refresh", "Refresh cloud provider connections",
                               "Re-reads the saved connection state for Dropbox, Google Drive, and OneDrive.");
    for (const CloudProvider provider : remoteAPIProviders()) {
        const auto found = input.statuses.find(provider);
        // A provider missing from the map counts as disconnected, matching
        // CloudConnectionsViewModel::status().
        const CloudProviderStatus status = found == input.statuses.end() ? CloudProviderStatus::disconnected()
                                                                         : found->second;
        CloudSettingsRow row;
        row.provider = provider;
        row.id = std::string(slug(provider));
        row.title = std::string(title(provider));
        row.symbol = std::string(settingsGlyph(provider));
        row.accent = accent(provider);
        std::tie(row.pillText, row.pillTone) = cloudPill(status.kind);
        row.detail = statusDetail(provider, status, input.formatters, input.now);
        row.accessibilityLabel = row.title + " connection";
        row.showsInstructions = input.instructionsVisible.contains(provider);
        // Uses the title and showsInstructions set above, so those assignments have to come first.
        row.buttons = cloudRowButtons(row.title, status.kind, row.showsInstructions, input.terms[PlatformTerm::keychain]);
        row.showsProgress = status.kind == Kind::connecting;
        // The label stays empty for a row that is not connecting, just as the instruction texts
        // below stay empty while they are hidden.
        if (row.showsProgress) row.progressLabel = "Connecting to " + row.title;
        if (row.showsInstructions) {
            row.instructions = CloudProviderConfiguration::setupInstructions(provider);
            row.instructionsLabel = "Setup instructions for " + row.title;
        }
        p.rows.push_back(std::move(row));
    }
    p.statementTitle = "What Corvane accesses";
    // This wording makes promises to the user about access and deletion, so it has to be kept in
    // step with what the clients and the review sheet do.
    p.statementBody =
        "With your sign-in, Corvane can list the files in your connected accounts (names, paths, sizes, and modified "
        "dates) and read your account email and storage quota. Corvane never downloads file contents. Corvane can "
        "delete files remotely only after you explicitly select each item and confirm the batch in the review screen "
        "\u2014 never automatically, never in the background.";
    // The places where deletions go are written out per provider, while the names of the token and
    // metadata storage come from the platform terms. The token store is looked up here under a
    // different term than in the Connect hint.
    p.statementFootnote = "Deletions go to Google Drive trash, the OneDrive recycle bin, or Dropbox's time-limited "
                          "recovery window, depending on the provider. Tokens are stored in your " +
                          std::string(input.terms[PlatformTerm::macOSKeychain]) +
                          "; connection metadata is stored locally in " +
                          std::string(input.terms[PlatformTerm::applicationSupport]) + ".";
    p.statementLabel = "What data Corvane accesses and what it may delete";
    return p;
}

} // namespace corvane::app
