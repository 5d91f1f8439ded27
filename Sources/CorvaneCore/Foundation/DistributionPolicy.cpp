/*
 * Decides which edition the program runs as and which modules that edition shows, scans and
 * navigates to. The channel text comes from a source object: the one installed in a mutex-guarded
 * process-wide slot, or else the running bundle's Info.plist. The policy normalises that text
 * once, when it is built, and the module questions are then answered from two fixed lists.
 * ScopedDistributionChannel swaps the slot's source for its own lifetime and puts the earlier one
 * back.
 */
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <system_error>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

namespace {

// An Info.plist is a few kilobytes; anything far larger is not one.
constexpr std::int64_t kMaximumInfoPlistBytes = 1024 * 1024;

// One pass from left to right, and decoded characters are not looked at again: "&amp;lt;" becomes
// "&lt;" and not "<". Other entities, such as numeric ones, are copied unchanged.
std::string decodeXmlEntities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, character] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out.push_back(character);
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i++]);
    }
    return out;
}

// The mutex guards the pointer. A null source means that none is installed and the running
// program's Info.plist applies.
struct CurrentSource {
    std::mutex mutex;
    std::shared_ptr<const DistributionChannelSourcing> source;
};

CurrentSource& currentSourceSlot() {
    static CurrentSource slot;
    return slot;
}

std::shared_ptr<const DistributionChannelSourcing> runningProgramSource() {
    // The bundle cannot change while the program runs: read its Info.plist once.
    static const auto source = std::make_shared<const InfoPlistDistributionChannelSource>(
        InfoPlistDistributionChannelSource::runningProgramInfoPlistPath());
    return source;
}

} // namespace

// A plain text search, not an XML parse: the first matching <key> element decides, and just ASCII
// white space may stand between it and its value. A comment in between therefore gives nothing.
std::optional<std::string> xmlPlistStringValue(std::string_view xml, std::string_view key) {
    const std::string keyElement = "<key>" + std::string(key) + "</key>";
    const auto keyAt = xml.find(keyElement);
    if (keyAt == std::string_view::npos) return std::nullopt;
    auto rest = xml.substr(keyAt + keyElement.size());
    while (!rest.empty() && isAsciiWhitespace(rest.front())) rest.remove_prefix(1);
    // An empty element is a present but empty text, the same result as "<string></string>", and
    // differs from an absent key.
    if (rest.starts_with("<string/>")) return std::string();
    constexpr std::string_view open = "<string>";
    constexpr std::string_view close = "</string>";
    if (!rest.starts_with(open)) return std::nullopt; // not a text value
    rest.remove_prefix(open.size());
    const auto end = rest.find(close);
    if (end == std::string_view::npos) return std::nullopt;
    return decodeXmlEntities(rest.substr(0, end));
}

InfoPlistDistributionChannelSource::InfoPlistDistributionChannelSource(const std::filesystem::path& infoPlistPath) {
    // An empty path stands for a program outside a bundle; the channel stays without a value.
    if (infoPlistPath.empty()) return;
    try {
        channel_ = xmlPlistStringValue(BoundedDataReader::read(infoPlistPath, kMaximumInfoPlistBytes),
                                       CorvaneDistributionPolicy::infoPlistKey);
    } catch (const std::exception&) {
        // Missing, unreadable or oversized: no value, which means the direct edition.
    }
}

std::filesystem::path InfoPlistDistributionChannelSource::runningProgramInfoPlistPath() {
    std::error_code error;
    // Where this link can't be read, the empty path leads to the direct edition.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto folder = executable.parent_path();
    // Both folder names must match. For example "/x/A.app/Contents/MacOS/a" gives
    // "/x/A.app/Contents/Info.plist", while "/usr/bin/a" gives an empty path.
    if (folder.filename() != "MacOS" || folder.parent_path().filename() != "Contents") return {};
    return folder.parent_path() / "Info.plist";
}

// This order carries through to the exposed, scannable and scan lists. The list also defines what
// counts as a care module, in both editions.
const std::array<CorvaneModule, 11>& CorvaneDistributionPolicy::directCareModules() {
    static constexpr std::array<CorvaneModule, 11> modules{
        CorvaneModule::clean,   CorvaneModule::guardModule, CorvaneModule::tune,          CorvaneModule::apps,
        CorvaneModule::files,   CorvaneModule::storageMap,  CorvaneModule::cloud,         CorvaneModule::localAI,
        CorvaneModule::siliconHealth, CorvaneModule::monitor, CorvaneModule::shredder};
    return modules;
}

const std::array<CorvaneModule, 2>& CorvaneDistributionPolicy::appStoreCareModules() {
    static constexpr std::array<CorvaneModule, 2> modules{CorvaneModule::siliconHealth, CorvaneModule::monitor};
    return modules;
}

const std::set<CorvaneModule>& CorvaneDistributionPolicy::nonScannableModules() {
    static const std::set<CorvaneModule> modules{CorvaneModule::monitor, CorvaneModule::shredder};
    return modules;
}

// Trimming comes before the empty test, so blank text counts as absent. " Mac-App-Store-Free "
// becomes "mac-app-store-free" and so matches the store channel, whose comparison is exact.
CorvaneDistributionPolicy::CorvaneDistributionPolicy(std::optional<std::string_view> channel) {
    if (!channel) {
        channel_ = directChannel;
        return;
    }
    const auto text = trimmedWhitespaceAndNewlines(*channel);
    if (text.empty()) {
        channel_ = directChannel;
        return;
    }
    channel_ = asciiLowercased(text);
}

CorvaneDistributionPolicy CorvaneDistributionPolicy::fromSource(const DistributionChannelSourcing& source) {
    const auto channel = source.distributionChannel();
    return channel ? CorvaneDistributionPolicy(std::string_view(*channel)) : CorvaneDistributionPolicy();
}

// Builds a new policy each time, so a replaced source takes effect at the next call, while
// policies already made keep their channel.
CorvaneDistributionPolicy CorvaneDistributionPolicy::current() {
    std::shared_ptr<const DistributionChannelSourcing> source;
    {
        auto& slot = currentSourceSlot();
        std::lock_guard lock(slot.mutex);
        // Copying the shared pointer keeps the source alive if another thread replaces it
        // meanwhile, and lets it be asked after the lock is released.
        source = slot.source;
    }
    if (!source) source = runningProgramSource();
    return fromSource(*source);
}

std::shared_ptr<const DistributionChannelSourcing> CorvaneDistributionPolicy::setCurrentSource(
    std::shared_ptr<const DistributionChannelSourcing> source) {
    auto& slot = currentSourceSlot();
    std::lock_guard lock(slot.mutex);
    // After the swap the parameter holds the previous source, which goes back to the caller; the
    // old object is thus not destroyed under the lock.
    std::swap(slot.source, source);
    return source;
}

std::vector<CorvaneModule> CorvaneDistributionPolicy::exposedCareModules() const {
    if (isAppStoreFreeEdition()) return {appStoreCareModules().begin(), appStoreCareModules().end()};
    return {directCareModules().begin(), directCareModules().end()};
}

// Leaves nine modules in the direct edition (eleven less two) and just siliconHealth in the store
// edition.
std::vector<CorvaneModule> CorvaneDistributionPolicy::scannableCareModules() const {
    auto modules = exposedCareModules();
    std::erase_if(modules, [](CorvaneModule module) { return nonScannableModules().contains(module); });
    return modules;
}

std::vector<CorvaneModule> CorvaneDistributionPolicy::scanModules(const std::set<CorvaneModule>& enabled) const {
    auto scannable = scannableCareModules();
    std::vector<CorvaneModule> kept;
    std::copy_if(scannable.begin(), scannable.end(), std::back_inserter(kept),
                 [&](CorvaneModule module) { return enabled.contains(module); });
    // Enabled modules that can't be scanned in this edition don't count. In the store edition,
    // enabling just clean keeps nothing, so the result falls back to siliconHealth.
    return kept.empty() ? scannable : kept;
}

// Tested against the direct list even in the store edition: clean remains a care module there,
// which is what lets exposes() hide it.
bool CorvaneDistributionPolicy::isCareModule(CorvaneModule module) {
    const auto& care = directCareModules();
    return std::find(care.begin(), care.end(), module) != care.end();
}

bool CorvaneDistributionPolicy::exposes(CorvaneModule module) const {
    if (!isCareModule(module)) return true;
    const auto exposed = exposedCareModules();
    return std::find(exposed.begin(), exposed.end(), module) != exposed.end();
}

// Stricter than exposes(), which answers true for every module outside the care list. Here such a
// module needs its own case, so a new screen must be added to this switch.
bool CorvaneDistributionPolicy::navigates(CorvaneModule module) const {
    switch (module) {
    case CorvaneModule::dashboard:
    case CorvaneModule::vellScan:
    case CorvaneModule::tools:
    case CorvaneModule::activity:
    case CorvaneModule::settings: return true;
    default: return isCareModule(module) && exposes(module);
    }
}

// The source is installed while the member is initialised. Without a channel the fixed source
// reports nothing, which selects the direct edition and does not fall back to Info.plist.
ScopedDistributionChannel::ScopedDistributionChannel(std::optional<std::string> channel)
    : previous_(CorvaneDistributionPolicy::setCurrentSource(
          std::make_shared<const FixedDistributionChannelSource>(std::move(channel)))) {}

// Nested scopes must end in reverse order, or an older source is put back too early. A null
// previous source brings Info.plist back into use.
ScopedDistributionChannel::~ScopedDistributionChannel() {
    CorvaneDistributionPolicy::setCurrentSource(std::move(previous_));
}

} // namespace corvane
