#include "CorvaneCore/Actions/ProviderCommandPolicy.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace corvane {

namespace {

constexpr std::size_t kLongestModelReference = 256;
constexpr std::size_t kMostModelReferenceBytes = 1 << 20;

bool isAllowedModelCharacter(UChar32 first) {
    if (first == '.' || first == '-' || first == '_' || first == '/' || first == ':') return true;
    return u_hasBinaryProperty(first, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

std::vector<std::string> LocalAIProviderCommandPolicy::defaultOllamaExecutablePaths() {
    return {"/opt/homebrew/bin/ollama", "/usr/local/bin/ollama", "/usr/bin/ollama",
            "/Applications/Ollama.app/Contents/Resources/ollama"};
}

bool LocalAIProviderCommandPolicy::isSafeOllamaModelReference(std::string_view reference) {
    // No character takes more than a few hundred bytes; the cap only keeps sizes within ICU's range.
    if (reference.empty() || reference.size() > kMostModelReferenceBytes || !isValidUtf8(reference)) return false;
    // The reference is the argument after "rm": one beginning with "-" would be read as an option.
    if (reference.front() == '-') return false;
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(reference.data(), static_cast<int32_t>(reference.size())));

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> clusters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !clusters) return false;
    clusters->setText(text);

    std::size_t count = 0;
    for (int32_t start = clusters->first(), end = clusters->next(); end != icu::BreakIterator::DONE;
         start = end, end = clusters->next()) {
        if (++count > kLongestModelReference) return false;
        if (!isAllowedModelCharacter(text.char32At(start))) return false;
    }
    return count > 0;
}

bool LocalAIProviderCommandPolicy::isExecutableFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> LocalAIProviderCommandPolicy::ollamaExecutablePath(const std::optional<std::string>& override) const {
    if (allowExecutableOverride && override && !override->empty() && override->front() == '/' &&
        std::filesystem::path(*override).filename() == "ollama" && isExecutableFile(*override)) {
        return *override;
    }
    for (const auto& place : executableSearchPaths) {
        if (isExecutableFile(place)) return place;
    }
    return std::nullopt;
}

std::optional<ProviderCommandExecutionPlan> LocalAIProviderCommandPolicy::plan(const ScanCandidate& candidate) const {
    if (candidate.module != CorvaneModule::localAI || candidate.behavior != RemovalBehavior::providerCommand) return std::nullopt;
    const std::string* provider = metadataValue(candidate, "provider");
    if (provider == nullptr || *provider != "Ollama") return std::nullopt;
    const std::string* model = metadataValue(candidate, "providerModelID");
    if (model == nullptr || !isSafeOllamaModelReference(*model)) return std::nullopt;

    const std::string displayCommand = "ollama rm " + *model;
    const std::string* recorded = metadataValue(candidate, "providerCommand");
    if (recorded != nullptr && *recorded != displayCommand) return std::nullopt;

    const std::string* override = metadataValue(candidate, "providerCommandExecutable");
    const auto executable = ollamaExecutablePath(override ? std::optional<std::string>(*override) : std::nullopt);
    if (!executable) return std::nullopt;
    return ProviderCommandExecutionPlan{*executable, {"rm", *model}, displayCommand};
}

} // namespace corvane
