#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Backend/AccountRecord.hpp"
#include "CorvaneCore/Foundation/PlatformAvailability.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {

namespace {

using K = CandidateKind;

SettingsListEditor exclusionEditor(std::string key, std::string title, std::string placeholder,
                                   const std::string& fieldText, const SettingsEntryList& entries) {
    SettingsListEditor editor;
    editor.key = std::move(key);
    editor.addAccessibilityLabel = "Add " + title;
    editor.addAccessibilityHint = "Adds the entered value to " + title + ".";
    editor.removeAccessibilityHint = "Removes this entry from " + title + ".";
    editor.title = std::move(title);
    editor.placeholder = std::move(placeholder);
    editor.fieldText = fieldText;
    editor.addEnabled = !trimmedBlanks(fieldText).empty();
    editor.entries = entries;
    return editor;
}

// A category's chip title: the kind's own in the layout's words.
std::string categoryChipTitle(CandidateKind kind, HomeLayoutKind layout) { return std::string(title(kind, layout)); }

} // namespace

const std::vector<SettingsCategoryGroup>& settingsCategoryGroups() {
    static const std::vector<SettingsCategoryGroup> groups{
        {"Cleanup",
         {K::userCache, K::userLog, K::systemCache, K::systemLog, K::trash, K::xcodeJunk, K::iOSBackup,
          K::brokenPreference, K::brokenLoginItem, K::documentVersion, K::deletedUserRemnant, K::languageResource,
          K::universalBinary, K::mailAttachment}},
        {"Protection", {K::malwareThreat, K::privacyItem, K::appPermission}},
        {"Performance", {K::loginItem, K::backgroundItem, K::maintenanceTask, K::timeMachineSnapshot}},
        {"Apps", {K::appBundle, K::appLeftover, K::appInstaller}},
        {"Files", {K::largeFile, K::duplicateFile, K::similarImage, K::download}},
        {"Storage & cloud", {K::cloudFile, K::storageNode}},
        {"Local AI", {K::aiModelWeight, K::aiCache, K::aiPromptHistory, K::vectorDatabase}},
        {"Silicon health", {K::ssdSwapWriteRisk, K::memoryPressure}},
    };
    return groups;
}

const std::set<CandidateKind>& essentialScanCategories() {
    static const std::set<CandidateKind> essentials{
        K::userCache,     K::userLog,        K::trash,          K::xcodeJunk,      K::mailAttachment, K::largeFile,
        K::duplicateFile, K::download,       K::appLeftover,    K::appInstaller,   K::malwareThreat,  K::privacyItem,
        K::appPermission, K::loginItem,      K::backgroundItem, K::maintenanceTask, K::cloudFile,     K::storageNode,
        K::aiModelWeight, K::aiCache,        K::vectorDatabase, K::ssdSwapWriteRisk, K::memoryPressure,
    };
    return essentials;
}

SettingsExclusionsBlock SettingsExclusionsPresenter::present(const SettingsInput& input) {
    return present(input, SettingsExclusionLists::of(input.settings));
}

SettingsExclusionsBlock SettingsExclusionsPresenter::present(const SettingsInput& input,
                                                             const SettingsExclusionLists& lists) {
    const auto& s = input.settings;
    SettingsExclusionsBlock block;
    block.eyebrow = "Filters";
    block.title = "Exclusions & ignored";

    block.scopeTitle = "Scan categories";
    // Only the categories this desktop has are offered and counted; a stored choice of another
    // stays in the settings untouched.
    std::size_t offered = 0;
    std::size_t enabled = 0;
    std::string unavailable;
    for (const auto kind : allCandidateKinds()) {
        if (!scanCategoryHasCounterpart(kind, input.layout)) {
            const std::string name = kind == K::timeMachineSnapshot ? "local backup snapshots" : std::string(title(kind));
            unavailable += (unavailable.empty() ? "" : ", ") + name;
            continue;
        }
        ++offered;
        if (s.enabledScanCategories.count(kind) > 0) ++enabled;
    }
    block.scopeCount = std::to_string(enabled) + " of " + std::to_string(offered) + " enabled";
    if (!unavailable.empty()) block.unavailableCategoriesNote = "Not available on this computer: " + unavailable + ".";
    block.enableAllTitle = "Enable all";
    block.enableAllLabel = "Enable all scan categories";
    block.enableAllHint = "Includes every scan category in future scans.";
    block.essentialsTitle = "Essentials";
    block.essentialsLabel = "Use essential scan categories";
    block.essentialsHint = "Limits future scans to the recommended essential category set.";
    block.categoriesTitle = "Advanced category selection";
    block.categoriesHint = "Shows or hides individual scan category toggles.";
    for (const auto& group : settingsCategoryGroups()) {
        SettingsChipGroup chips{group.title, {}};
        for (const auto kind : group.kinds) {
            if (!scanCategoryHasCounterpart(kind, input.layout)) continue;
            chips.chips.push_back(settingsToggleChip(categoryChipTitle(kind, input.layout), "", s.enabledScanCategories.count(kind) > 0,
                                                     "enabledScanCategories", std::string(toString(kind)), true));
        }
        block.categoryGroups.push_back(std::move(chips));
    }

    block.cloudTitle = "Cloud providers";
    int included = 0;
    const auto& providers = offeredCloudProviders(input.layout);
    for (const auto provider : providers) {
        const bool on = s.excludedCloudProviders.count(provider) == 0;
        included += on ? 1 : 0;
        block.cloudProviders.push_back(settingsToggleChip(std::string(toString(provider)), "cloud", on,
                                                          "excludedCloudProviders", std::string(toString(provider)),
                                                          false));
    }
    block.cloudCount = std::to_string(included) + "/" + std::to_string(providers.size()) + " included";

    block.editors.push_back(exclusionEditor("excludedPaths", "Excluded paths",
                                            std::string(PlatformTerms(input.layout)[PlatformTerm::userCachesFolder]) + "/AppToKeep",
                                            input.newExcludedPath, lists.excludedPaths));
    block.editors.back().fieldMessage = input.excludedPathProblem;
    block.editors.push_back(exclusionEditor("excludedAppBundleIdentifiers", "Excluded apps",
                                            std::string(PlatformTerms(input.layout)[PlatformTerm::bundleIdentifierExample]),
                                            input.newExcludedAppBundleIdentifier, lists.excludedAppBundleIdentifiers));
    block.editors.push_back(exclusionEditor("ignoredCandidateKeys", "Ignored items", "candidate stable key",
                                            input.newIgnoredCandidateKey, lists.ignoredCandidateKeys));
    block.editors.push_back(exclusionEditor("ignoredGroupKeys", "Ignored groups", "duplicate:<hash>",
                                            input.newIgnoredGroupKey, lists.ignoredGroupKeys));
    return block;
}

SettingsAccountBlock SettingsAccountPresenter::present(const SettingsInput& input) {
    SettingsAccountBlock block;
    block.eyebrow = "Account";
    block.title = "Corvane account";
    block.fields = {{"Email", "accountEmailInput", false},
                    {"Account ID", "accountIDInput", false},
                    {"Backend URL", "accountBackendURLInput", false},
                    {"Authorization code", "accountAuthorizationCodeInput", true}};
    block.signInTitle = "Sign in";
    block.signInHint = "Signs in with the entered account and backend details.";
    block.deleteTitle = "Delete account data";
    block.deleteHint = "Requests account-data deletion from the configured backend.";
    block.signOutTitle = "Sign out";
    block.signOutHint = "Signs out of the current Corvane account.";
    // Signed in: a record that holds an e-mail or an identifier, even an empty one.
    block.signOutEnabled = input.accountSnapshot && (input.accountSnapshot->accountEmail || input.accountSnapshot->accountID);
    block.deleteEnabled = canRequestAccountDataDeletion(input.accountSnapshot);
    if (!block.deleteEnabled) block.deleteUnavailableReason = kAccountDeletionNeedsSignIn;
    block.message = input.accountMessage;
    return block;
}

} // namespace corvane::app
