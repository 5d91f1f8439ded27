#pragma once

// Every text, tone and control of the cloud connection settings block, from the providers'
// statuses and the set of open setup instructions. One row per provider with a REST connector
// (Dropbox, Google Drive, Microsoft OneDrive, in that order); iCloud Drive never has a row.
// A connected row's detail names the account e-mail and the last sync relative to `now`, so the
// caller's clock, not the moment of drawing, decides the text.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/Cloud/CloudProviderStatus.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {

struct CloudSettingsInput {
    // A provider without an entry counts as disconnected.
    std::map<CloudProvider, CloudProviderStatus> statuses;
    std::set<CloudProvider> instructionsVisible;
    LocaleFormatters formatters{"en_US"};
    Date now{};
    PlatformTerms terms{HomeLayoutKind::macOS};
};

struct CloudSettingsButton {
    std::string action; // "review", "disconnect", "setupHelp", "connect"
    std::string style;  // "ghost", "quiet", "primary"
    std::string tone;   // the primary button's tone
    std::string text;
    std::string accessibilityLabel;
    std::string accessibilityHint;

    bool operator==(const CloudSettingsButton&) const = default;
};

struct CloudSettingsRow {
    CloudProvider provider = CloudProvider::dropbox;
    std::string id; // the provider's slug
    std::string title;
    std::string symbol;
    std::string accent; // a palette token
    std::string pillText;
    std::string pillTone;
    std::string detail; // also the row's accessibility value
    std::string accessibilityLabel;
    std::vector<CloudSettingsButton> buttons;
    bool showsProgress = false;
    std::string progressLabel;
    bool showsInstructions = false;
    std::vector<std::string> instructions; // verbatim lines
    std::string instructionsLabel;
};

struct CloudSettingsPresentation {
    std::string eyebrow;
    std::string title;
    CloudSettingsButton refresh;
    std::vector<CloudSettingsRow> rows;
    std::string statementTitle;
    std::string statementBody;
    std::string statementFootnote;
    std::string statementLabel;
};

namespace CloudSettingsPresenter {

CloudSettingsPresentation present(const CloudSettingsInput& input);
// The row's second line for one status.
std::string statusDetail(CloudProvider provider, const CloudProviderStatus& status, const LocaleFormatters& formatters,
                         Date now);
// A provider's palette token: sky, amber, blue, and brand for iCloud Drive.
std::string accent(CloudProvider provider);

} // namespace CloudSettingsPresenter

} // namespace corvane::app
