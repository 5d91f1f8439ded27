#include "CorvaneApp/Model/ViewModelSupport.hpp"

#include "CorvaneCore/Backend/BackendBuiltInAddresses.hpp"
#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane::app {

std::string trimmedBlanks(std::string_view text) {
    while (!text.empty() && isAsciiWhitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiWhitespace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string initialBackendURLInput(const std::map<std::string, std::string>& environment) {
    if (const auto found = environment.find("CORVANE_BACKEND_BASE_URL"); found != environment.end()) return found->second;
    return kBuiltInBackendBaseURL;
}

std::vector<ToolUsageRecord> loadFrequentTools(const ToolUsageStore& store) {
    try {
        return store.frequentTools(6);
    } catch (const std::exception&) {
        return {};
    }
}

std::string errorSentenceBody(const std::exception& error) {
    // A backend error's what() is its raw case ("missingField(\"accountID\")"): a person reads its sentence.
    const auto* backend = dynamic_cast<const BackendClientError*>(&error);
    std::string text = backend ? backend->sentence() : std::string(error.what());
    while (!text.empty() && (text.back() == '.' || isAsciiWhitespace(text.back()))) text.pop_back();
    return text;
}

std::string unreadableSettingsMessage(const std::filesystem::path& file) {
    return "Settings could not be read, so the defaults apply. The unreadable file is kept at " + displayPath(file) +
           "; saving settings moves it aside.";
}

std::string settingsMovedAsideMessage(const std::filesystem::path& aside) {
    return "The settings that could not be read are kept in " + displayPath(aside) + ".";
}

std::string executingSelectedMessage(std::size_t count) {
    return "Executing " + std::to_string(count) + (count == 1 ? " selected action." : " selected actions.");
}

std::map<CorvaneModule, std::int64_t> candidateCountsByModule(const std::vector<ScanCandidate>& candidates) {
    std::map<CorvaneModule, std::int64_t> counts;
    for (const auto& candidate : candidates) ++counts[candidate.module];
    return counts;
}

} // namespace corvane::app
