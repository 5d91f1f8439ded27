/*
 * Builds the tool tables for the two layouts, keeps them in sorted catalogues and answers search,
 * lookup and launch requests on them. A search matches the query's terms against text assembled
 * from each tool. A launch finds the tool, filters the report's candidates through the tool's
 * scope, records the use if a store is given, and totals the matches in a ToolLaunch. Tables and
 * shared catalogues are function-local statics, built on first use and handed out by const
 * reference. The JSON readers decode into a fresh value and move it into the target last, so a
 * throw halfway leaves the target untouched.
 */
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

namespace {

using K = CandidateKind;
using M = CorvaneModule;

// "PREFIX-001" ... "PREFIX-<last>", three digits wide.
std::vector<std::string> requirementRange(const char* prefix, int first, int last) {
    // Both ends are included: ("APPS-UP-", 1, 8) gives the eight ids APPS-UP-001 to APPS-UP-008. A
    // first above last gives an empty list.
    std::vector<std::string> ids;
    for (int number = first; number <= last; ++number) {
        // Room for seven characters and the terminator; snprintf cuts a longer number short
        // instead of writing past the end. Three digits is a minimum width, so 1000 would come out
        // with four.
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", number);
        ids.push_back(std::string(prefix) + digits);
    }
    return ids;
}

// The one module argument fills both parentModule and the scope's destinationModule, so a built-in
// tool is listed under the same module that it opens. Behaviours and metadata left out stay empty
// and restrict nothing, while requiresFreshScan and settingsAnchors keep their defaults from the
// struct. The designated initializers must follow the declaration order of the members.
CorvaneTool makeTool(CorvaneToolID id, std::string displayName, M module, std::set<K> kinds,
                     std::vector<std::string> requirementIDs, std::string purpose, std::vector<std::string> keywords,
                     std::set<RemovalBehavior> behaviors = {}, std::map<std::string, std::string> metadata = {}) {
    return CorvaneTool{
        .id = id,
        .displayName = std::move(displayName),
        .parentModule = module,
        .purpose = std::move(purpose),
        .scope = ToolLaunchScope{.destinationModule = module,
                                 .candidateKinds = std::move(kinds),
                                 .behaviors = std::move(behaviors),
                                 .metadataMatches = std::move(metadata)},
        .requirementIDs = std::move(requirementIDs),
        .searchKeywords = std::move(keywords),
    };
}

// Gives 21 tools for macOS and 20 for freedesktop. The order here does not affect a catalogue,
// which sorts its own copy. Names, purposes, keywords and requirement ids all feed the search, so
// rewording any of them also changes which queries find the tool.
std::vector<CorvaneTool> buildDefaultTools(HomeLayoutKind layout) {
    using T = CorvaneToolID;
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    std::vector<CorvaneTool> tools;
    // The metadata entry narrows this tool to findings tagged as CLI or editor caches, since both
    // of its kinds are also claimed by other Local AI tools. The empty braces before it stand for
    // the behaviours, which have to be passed to reach the metadata parameter.
    tools.push_back(makeTool(
        T::cliEditorCaches, "CLI & Editor Caches", M::localAI, {K::aiCache, K::aiPromptHistory}, {},
        "Review Codex, Claude Code, Google Antigravity, Cursor, VS Code, Windsurf, Zed, JetBrains, Continue, Cline, "
        "Droid, Kiro, Kimi, Crush, Aider, Copilot, Gemini, OpenCode, and related AI coding caches before wiping.",
        {"codex", "claude code", "google antigravity", "antigravity", "cursor", "vscode", "vs code", "windsurf", "zed",
         "jetbrains", "continue", "cline", "droid", "factory", "kiro", "kimi", "crush", "aider", "copilot", "gemini",
         "opencode", "qwen", "cli", "editor cache"},
        {}, {{"artifactCategory", "cli-editor-cache"}}));
    // There is no metadata condition here, so an aiCache finding tagged "cli-editor-cache" counts
    // for this tool as well as for CLI & Editor Caches. Tools may overlap, and their totals must
    // not be added up as if they were separate.
    tools.push_back(makeTool(
        T::localAIModels, "Local AI Models", M::localAI, {K::aiModelWeight, K::aiCache}, {},
        "Review Hugging Face, Ollama, and LM Studio model weights with provider-specific re-download guidance.",
        {"hugging face", "ollama", "lm studio", "llm", "models", "weights", "gguf", "safetensors"}));
    tools.push_back(makeTool(
        T::localAIVectors, "Vector Stores", M::localAI, {K::vectorDatabase, K::aiPromptHistory}, {},
        "Review local Chroma, LanceDB, and Qdrant vector databases before deleting embedded private data.",
        {"rag", "embeddings", "vector database", "chroma", "lancedb", "qdrant", "prompt history"}));
    tools.push_back(makeTool(
        T::swapWriteMonitor, "Swap Write Monitor", M::siliconHealth, {K::ssdSwapWriteRisk, K::memoryPressure}, {},
        desktop ? "Review swap pressure and heavy memory processes that can increase SSD writes."
                : "Review unified-memory swap pressure and heavy memory processes that can increase internal SSD writes.",
        {"apple silicon", "swap", "ssd writes", "unified memory", "memory pressure", "wear"}));
    // The ids are written out because they are not consecutive: 002 is not among them, so
    // requirementRange would not fit.
    tools.push_back(makeTool(
        T::appLeftovers, "App Leftovers", M::apps, {K::appLeftover}, {"APPS-LO-001", "APPS-LO-003", "APPS-LO-004"},
        "Locate and remove support files left behind by apps that are no longer installed.",
        {"orphaned", "support files", "leftover files", "removed apps"}));
    // Shares the module and the appBundle kind with the Uninstaller; the behaviour sets tell them
    // apart. An app bundle with the update behaviour matches here, one with moveToTrash or
    // removePermanently matches there.
    tools.push_back(makeTool(
        T::appUpdater, "App Updater", M::apps, {K::appBundle}, requirementRange("APPS-UP-", 1, 8),
        "Review supported app update sources, confirm availability, and update trusted apps.",
        {"updates", "sparkle", "homebrew", "app store", "software update"}, {RemovalBehavior::update}));
    tools.push_back(makeTool(
        T::applicationPermissions, "Application Permissions", M::guardModule, {K::appPermission},
        requirementRange("GUARD-PERM-", 1, 6),
        "Review sensitive app permissions and open supported revocation workflows.",
        {"camera", "microphone", "screen recording", "full disk access", "tcc", "privacy"}));
    tools.push_back(makeTool(
        T::backgroundItems, "Background Items", M::tune, {K::backgroundItem}, requirementRange("TUNE-BG-", 1, 5),
        desktop ? "Review autostart entries, systemd services, helper services, and other background items."
                : "Review LaunchAgents, LaunchDaemons, helper services, and other background items.",
        {"launch agents", "launch daemons", "background services", "helpers"}));
    tools.push_back(makeTool(
        T::downloads, "Downloads", M::files, {K::download}, requirementRange("FILES-DL-", 1, 5),
        "Review stale downloads and one-time-use installers without clearing browser download history.",
        {"safari downloads", "chrome downloads", "slack downloads", "installers", "archives"}));
    tools.push_back(makeTool(
        T::duplicateFinder, "Duplicate Finder", M::files, {K::duplicateFile}, requirementRange("FILES-DUP-", 1, 6),
        "Find exact duplicate files with review-first smart selection.", {"duplicates", "hash", "same files", "copies"}));
    tools.push_back(makeTool(
        T::largeAndOldFiles, "Large and Old Files", M::files, {K::largeFile}, requirementRange("FILES-LOF-", 1, 7),
        "Identify large or rarely used files for explicit review.",
        {"large files", "old files", "big files", "review files"}));
    // Built ahead of the call because the list is a range plus one id from another family. System
    // Junk's range holds CLEAN-SJ-004 too, so a search for that id finds both tools. They also
    // share the brokenLoginItem kind, but their destination modules differ, so a single finding
    // matches at most one of them.
    auto loginRequirements = requirementRange("TUNE-LI-", 1, 5);
    loginRequirements.push_back("CLEAN-SJ-004");
    tools.push_back(makeTool(
        T::loginItems, desktop ? "Startup Items" : "Login Items", M::tune, {K::loginItem, K::brokenLoginItem}, std::move(loginRequirements),
        "Review apps and broken references that open automatically at login.",
        {"startup", "open at login", "launch on login", "broken login"}));
    tools.push_back(makeTool(
        T::mailAttachments, "Mail Attachments", M::clean, {K::mailAttachment}, requirementRange("CLEAN-MAIL-", 1, 5),
        "Remove local attachment copies while preserving messages and user-modified files.",
        {"apple mail", "outlook", "spark", "email attachments"}));
    tools.push_back(makeTool(
        T::maintenanceTasks, "Maintenance Tasks", M::tune, {K::maintenanceTask}, requirementRange("TUNE-MT-", 1, 7),
        "Run supported maintenance tasks with accurate impact and risk language.",
        {"dns", "purgeable", "spotlight", "mail", "time machine", "ram", "periodic"}));
    tools.push_back(makeTool(
        T::malwareFinder, "Malware Finder", M::guardModule, {K::malwareThreat}, requirementRange("GUARD-MW-", 1, 10),
        "Detect, review, quarantine, restore, trust, or report malware findings.",
        {"threats", "quarantine", "virus", "adware", "spyware", "trojan"}));
    tools.push_back(makeTool(
        T::privacyItems, "Privacy Items", M::guardModule, {K::privacyItem}, requirementRange("GUARD-PRIV-", 1, 7),
        "Clear selected browser, recent item, and Wi-Fi privacy traces without touching downloaded files.",
        {"safari", "chrome", "firefox", "history", "cookies", "recent items", "wifi"}));
    tools.push_back(makeTool(
        T::similarImages, "Similar Images", M::files, {K::similarImage}, requirementRange("FILES-SIM-", 1, 6),
        "Review visually similar images and keep the best candidates.",
        {"photos", "similar photos", "perceptual hash", "images"}));
    tools.push_back(makeTool(
        T::systemJunk, "System Junk", M::clean,
        {K::userCache, K::userLog, K::systemCache, K::systemLog, K::xcodeJunk, K::iOSBackup, K::brokenPreference,
         K::brokenLoginItem, K::documentVersion, K::deletedUserRemnant, K::languageResource, K::universalBinary},
        requirementRange("CLEAN-SJ-", 1, 12), "Review safe system, app, developer, and cache clutter before cleanup.",
        {"caches", "logs", "xcode", "ios backups", "language files", "universal binaries"}));
    // No Time Machine exists here: its snapshot tool is not offered.
    if (!desktop) {
        // The maintenanceTask kind overlaps with Maintenance Tasks, so a task finding in the tune
        // module matches both scopes. TUNE-MT-006 likewise lies within that tool's range of 1 to
        // 7, and searching for it on macOS gives both tools.
        tools.push_back(makeTool(
            T::timeMachineSnapshot, "Time Machine Snapshot", M::tune, {K::timeMachineSnapshot, K::maintenanceTask},
            {"TUNE-MT-006"}, "Review and thin local Time Machine snapshots with explicit target-space selection.",
            {"time machine", "snapshots", "tmutil", "thin"}));
    }
    tools.push_back(makeTool(
        T::trashBins, "Trash Bins", M::clean, {K::trash}, requirementRange("CLEAN-TRASH-", 1, 5),
        desktop ? "Review home, external drive, and local mail trash before permanent deletion."
                : "Review startup drive, external drive, and local mail trash before permanent deletion.",
        {"trash", "external drive trash", "mail trash", "empty trash"}));
    // App Leftovers takes leftovers of any behaviour, whereas this scope accepts them only when
    // they are to be trashed or removed permanently. Such a leftover therefore matches both tools.
    tools.push_back(makeTool(
        T::uninstaller, "Uninstaller", M::apps, {K::appBundle, K::appLeftover}, requirementRange("APPS-UN-", 1, 7),
        "Remove apps with related file review, ownership checks, and running-app confirmation.",
        {"uninstall", "remove app", "app support files", "containers", "receipts"},
        {RemovalBehavior::moveToTrash, RemovalBehavior::removePermanently}));
    return tools;
}

// Lowercases first, then cuts the text at white space: "Mail  Trash" gives "mail" and "trash". The
// terms must be lowercased the same way as searchText, because the comparison in search is a plain
// substring test.
std::vector<std::string> searchTerms(std::string_view trimmedQuery) {
    std::vector<std::string> terms;
    const auto lower = asciiLowercased(trimmedQuery);
    std::size_t start = 0;
    while (start < lower.size()) {
        while (start < lower.size() && isAsciiWhitespace(lower[start])) ++start;
        auto end = start;
        while (end < lower.size() && !isAsciiWhitespace(lower[end])) ++end;
        // Keeps an empty term out of the list when only white space is left. An empty string is
        // found in every text, so it would also make a blank query look like a real one.
        if (end > start) terms.push_back(lower.substr(start, end - start));
        start = end;
    }
    return terms;
}

// Assembled anew for each search because the module title depends on the policy passed in; a
// cached text would be right for one edition only.
std::string searchText(const CorvaneTool& tool, const CorvaneDistributionPolicy& policy) {
    std::string text;
    auto add = [&text](std::string_view part) {
        // The space keeps the end of one part and the start of the next from forming a match that
        // neither holds. Since terms contain no white space, none can span two parts.
        if (!text.empty()) text.push_back(' ');
        text.append(part);
    };
    add(toString(tool.id));
    add(tool.displayName);
    add(title(tool.parentModule, policy));
    add(tool.purpose);
    for (const auto& keyword : tool.searchKeywords) add(keyword);
    for (const auto& requirement : tool.requirementIDs) add(requirement);
    return asciiLowercased(text);
}

template <typename T>
std::vector<T> requireArrayOrDefault(const Json& json, const char* key) {
    // Despite the name, nothing is required here: when optionalMember yields no value, the result
    // is an empty vector.
    return optionalMember<std::vector<T>>(json, key).value_or(std::vector<T>{});
}

} // namespace

std::string_view toString(CorvaneToolID id) { return kCorvaneToolIDNames.name(id); }

std::optional<CorvaneToolID> parseCorvaneToolID(std::string_view rawValue) { return kCorvaneToolIDNames.parse(rawValue); }

const std::array<CorvaneToolID, 21>& allCorvaneToolIDs() {
    // Static storage is what makes it valid to return a reference to the array.
    static constexpr auto cases = kCorvaneToolIDNames.allCases();
    return cases;
}

bool ToolLaunchScope::matches(const ScanCandidate& candidate) const {
    // The module must agree in every case; unlike the sets below, it has no setting that accepts
    // anything. For the App Updater, an app bundle in the apps module passes this test and the
    // kind test, but fails the third if its behaviour is moveToTrash.
    if (candidate.module != destinationModule) return false;
    if (!candidateKinds.empty() && !candidateKinds.contains(candidate.kind)) return false;
    if (!behaviors.empty() && !behaviors.contains(candidate.behavior)) return false;
    // all_of is true for an empty map, so a scope without metadata accepts whatever passed the
    // earlier tests.
    return std::all_of(metadataMatches.begin(), metadataMatches.end(), [&](const auto& entry) {
        return hasMetadataValue(candidate, entry.first, entry.second);
    });
}

void to_json(Json& json, const ToolLaunchScope& scope) {
    json = Json::object();
    json["destinationModule"] = scope.destinationModule;
    // A set iterates in the declaration order of its enumerators, so equal scopes encode to the
    // same array whatever order the values were inserted in.
    json["candidateKinds"] = Json(std::vector<CandidateKind>(scope.candidateKinds.begin(), scope.candidateKinds.end()));
    json["behaviors"] = Json(std::vector<RemovalBehavior>(scope.behaviors.begin(), scope.behaviors.end()));
    json["metadataMatches"] = scope.metadataMatches;
    json["requiresFreshScan"] = scope.requiresFreshScan;
    json["settingsAnchors"] = scope.settingsAnchors;
}

void from_json(const Json& json, ToolLaunchScope& scope) {
    ToolLaunchScope decoded;
    decoded.destinationModule = requireMember<CorvaneModule>(json, "destinationModule");
    // Read as a list and then put into a set, so repeated values in the JSON collapse into one.
    // The behaviours below are treated alike.
    const auto kinds = requireArrayOrDefault<CandidateKind>(json, "candidateKinds");
    decoded.candidateKinds = {kinds.begin(), kinds.end()};
    const auto behaviors = requireArrayOrDefault<RemovalBehavior>(json, "behaviors");
    decoded.behaviors = {behaviors.begin(), behaviors.end()};
    // An explicit null counts as an absent key and leaves the map empty. Any other value that is
    // not an object is rejected with an error naming the key, before a conversion is tried.
    if (auto it = json.find("metadataMatches"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) throw CorvaneError("Key \"metadataMatches\" has the wrong type.");
        decoded.metadataMatches = requireMember<std::map<std::string, std::string>>(json, "metadataMatches");
    }
    // The fallback is the freshly constructed value's own member, so the default is defined only
    // once, in the struct.
    decoded.requiresFreshScan = optionalMember<bool>(json, "requiresFreshScan").value_or(decoded.requiresFreshScan);
    decoded.settingsAnchors = requireArrayOrDefault<std::string>(json, "settingsAnchors");
    scope = std::move(decoded);
}

void to_json(Json& json, const CorvaneTool& tool) {
    json = Json::object();
    json["id"] = tool.id;
    json["displayName"] = tool.displayName;
    json["parentModule"] = tool.parentModule;
    json["purpose"] = tool.purpose;
    json["scope"] = tool.scope;
    json["requirementIDs"] = tool.requirementIDs;
    json["searchKeywords"] = tool.searchKeywords;
}

void from_json(const Json& json, CorvaneTool& tool) {
    CorvaneTool decoded;
    decoded.id = requireMember<CorvaneToolID>(json, "id");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.parentModule = requireMember<CorvaneModule>(json, "parentModule");
    decoded.purpose = requireMember<std::string>(json, "purpose");
    // Decoded by the scope's own from_json, which fills in omitted optional keys. The scope's
    // module and parentModule are read independently and not compared, so the equality that
    // makeTool establishes holds for built-in tools, not for every decoded one.
    decoded.scope = requireMember<ToolLaunchScope>(json, "scope");
    decoded.requirementIDs = requireMember<std::vector<std::string>>(json, "requirementIDs");
    decoded.searchKeywords = requireMember<std::vector<std::string>>(json, "searchKeywords");
    tool = std::move(decoded);
}

// In the initializer list, std::move(tool) refers to the parameter, which hides the member of the
// same name. Only the count and the total are kept, not the candidates.
ToolLaunch::ToolLaunch(CorvaneTool tool, Date launchedAt, const std::vector<ScanCandidate>& matchingCandidates)
    : tool(std::move(tool)), launchedAt(launchedAt), matchingCandidateCount(static_cast<std::int64_t>(matchingCandidates.size())) {
    // matchingBytes starts at 0 from its member initializer. Two candidates of 300 and 200 bytes
    // give a count of 2 and 500 bytes.
    for (const auto& candidate : matchingCandidates) matchingBytes = saturatingAdd(matchingBytes, candidate.sizeBytes);
}

void to_json(Json& json, const ToolLaunch& launch) {
    json = Json::object();
    json["tool"] = launch.tool;
    json["launchedAt"] = dateJson(launch.launchedAt);
    json["matchingCandidateCount"] = launch.matchingCandidateCount;
    json["matchingBytes"] = launch.matchingBytes;
}

void from_json(const Json& json, ToolLaunch& launch) {
    ToolLaunch decoded;
    decoded.tool = requireMember<CorvaneTool>(json, "tool");
    decoded.launchedAt = requireDate(json, "launchedAt");
    // Count and bytes are taken as stored; the candidates are not part of the JSON, so the totals
    // cannot be worked out again here.
    decoded.matchingCandidateCount = requireInt64(json, "matchingCandidateCount");
    decoded.matchingBytes = requireInt64(json, "matchingBytes");
    launch = std::move(decoded);
}

// Order follows the displayed name and so differs by layout: the loginItems tool is "Login Items"
// on macOS, but as "Startup Items" it sorts between "Similar Images" and "Swap Write Monitor".
// Tools with equal names keep the order they were passed in.
ToolCatalog::ToolCatalog(std::vector<CorvaneTool> tools) : tools_(std::move(tools)) {
    // std::string compares bytes as unsigned char, which is code point order for UTF-8.
    std::stable_sort(tools_.begin(), tools_.end(),
                     [](const CorvaneTool& a, const CorvaneTool& b) { return a.displayName < b.displayName; });
}

const std::vector<CorvaneTool>& ToolCatalog::defaultTools() { return defaultTools(HomeLayoutKind::macOS); }

const std::vector<CorvaneTool>& ToolCatalog::defaultTools(HomeLayoutKind layout) {
    // The first call builds both tables, whichever layout it asks for. Initialization of a local
    // static is thread-safe in C++, and the references remain valid until the program shuts down.
    // Any layout other than freedesktop gets the macOS table.
    static const std::vector<CorvaneTool> macTools = buildDefaultTools(HomeLayoutKind::macOS);
    static const std::vector<CorvaneTool> desktopTools = buildDefaultTools(HomeLayoutKind::freedesktop);
    return layout == HomeLayoutKind::freedesktop ? desktopTools : macTools;
}

const ToolCatalog& ToolCatalog::shared() { return shared(HomeLayoutKind::macOS); }

const ToolCatalog& ToolCatalog::shared(HomeLayoutKind layout) {
    // The constructor takes its vector by value, so it sorts a copy and the table behind
    // defaultTools stays in its written order.
    static const ToolCatalog macCatalog(defaultTools(HomeLayoutKind::macOS));
    static const ToolCatalog desktopCatalog(defaultTools(HomeLayoutKind::freedesktop));
    return layout == HomeLayoutKind::freedesktop ? desktopCatalog : macCatalog;
}

std::vector<CorvaneTool> ToolCatalog::search(std::string_view query) const {
    return search(query, CorvaneDistributionPolicy::current());
}

std::vector<CorvaneTool> ToolCatalog::search(std::string_view query, const CorvaneDistributionPolicy& policy) const {
    // Trimming and splitting leave no terms for a blank query, which the next line answers with
    // the whole catalogue.
    const auto terms = searchTerms(trimmedWhitespaceAndNewlines(query));
    if (terms.empty()) return tools_;
    std::vector<CorvaneTool> found;
    for (const auto& tool : tools_) {
        const auto text = searchText(tool, policy);
        // Terms match anywhere in the text, not just whole words, and may come from different
        // parts of it. "app" finds Mail Attachments through its keyword "apple mail"; a second
        // term can only narrow the result.
        const bool all = std::all_of(terms.begin(), terms.end(),
                                     [&](const std::string& term) { return text.find(term) != std::string::npos; });
        if (all) found.push_back(tool);
    }
    return found;
}

// Ids are not checked for duplicates when a catalogue is built; with several equal ids, the first
// in display-name order wins. The caller gets a copy that does not depend on the catalogue's
// lifetime.
std::optional<CorvaneTool> ToolCatalog::tool(CorvaneToolID id) const {
    auto it = std::find_if(tools_.begin(), tools_.end(), [id](const CorvaneTool& tool) { return tool.id == id; });
    if (it == tools_.end()) return std::nullopt;
    return *it;
}

std::optional<CorvaneTool> ToolCatalog::toolWithRawID(std::string_view rawID) const {
    const auto id = parseCorvaneToolID(rawID);
    // A valid raw id can still give nothing: "time-machine-snapshot" parses, but the freedesktop
    // catalogue has no such tool.
    return id ? tool(*id) : std::nullopt;
}

std::optional<ToolLaunch> ToolCatalog::launch(CorvaneToolID id, const ScanReport* report,
                                              const ToolUsageStore* usageStore, Date now) const {
    auto found = tool(id);
    if (!found) return std::nullopt;
    // Stays empty without a report, which still gives a launch, with a count of 0 and 0 bytes.
    std::vector<ScanCandidate> matching;
    if (report) {
        std::copy_if(report->candidates.begin(), report->candidates.end(), std::back_inserter(matching),
                     [&](const ScanCandidate& candidate) { return found->scope.matches(candidate); });
    }
    // Has to come before the return, which moves the tool and its displayName out of found. The
    // use is recorded even when no candidate matches.
    if (usageStore) usageStore->recordLaunch(toString(id), found->displayName, now);
    return ToolLaunch(std::move(*found), now, matching);
}

bool exposesTool(const CorvaneDistributionPolicy& policy, CorvaneToolID id) {
    // Checked on its own because the malware finder shares its module with the permission and
    // privacy tools; the module's answer alone could not hide just this one.
    if (policy.isAppStoreFreeEdition() && id == CorvaneToolID::malwareFinder) return false;
    // This is the macOS catalogue on every layout. It holds all 21 declared ids, so the answer for
    // the snapshot tool also comes from its module, even where that tool is not offered.
    const auto found = ToolCatalog::shared().tool(id);
    return found ? policy.exposes(found->parentModule) : true;
}

} // namespace corvane
