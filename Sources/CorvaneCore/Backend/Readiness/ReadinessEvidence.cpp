/*
 * Turns raw checklist inputs into claims, texts and a loaded audit artefact, and words the
 * failures. A claim comes from the environment map; the artefact's path goes through the loader,
 * which hands trouble back as an error text and leaves the meaning of the document to the caller's
 * decode. The failure wording takes the path and error text of that load, so both must come from
 * the same one.
 */
#include "CorvaneCore/Backend/Readiness/ReadinessEvidence.hpp"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane::Readiness {

bool environmentFlag(const EnvironmentVariables& variables, std::string_view name) {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return false;
    // Both steps come before the comparison, so " Yes " counts as set, while "enabled" and an
    // empty value do not.
    const std::string value = asciiLowercased(trimmedWhitespaceAndNewlines(found->second));
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

std::optional<std::string> environmentText(const EnvironmentVariables& variables, std::string_view name) {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
}

bool hasReviewMetadata(std::string_view reviewer, std::string_view reviewedAt) {
    return !trimmedWhitespaceAndNewlines(reviewer).empty() && !trimmedWhitespaceAndNewlines(reviewedAt).empty();
}

AuditArtifactLoad loadAuditArtifactDocument(const std::optional<std::string>& path,
                                            const std::function<void(const Json&)>& decode) {
    if (!path) return {};
    const std::string trimmed = trimmedWhitespaceAndNewlines(*path);
    if (trimmed.empty()) return {};

    // Links are followed, as the reader follows them: a dangling link is "not found".
    std::error_code error;
    // Only not_found ends the load here; a status that fails for another reason, such as a denied
    // directory, goes on to the reader.
    if (std::filesystem::status(trimmed, error).type() == std::filesystem::file_type::not_found) {
        return {trimmed, std::string(artifactNotFound)};
    }
    try {
        const std::string bytes = BoundedDataReader::read(trimmed, auditArtifactMaximumBytes);
        Json document;
        try {
            document = parseOutsideJson(bytes);
        } catch (const Json::parse_error&) {
            return {trimmed, std::string(artifactNotJson)};
        }
        // Decoding sits outside the inner try, so valid JSON of the wrong shape reports the
        // decoder's own words instead of the fixed not-JSON text.
        decode(document);
        return {trimmed, std::nullopt};
    } catch (const std::exception& failure) {
        return {trimmed, std::string(failure.what())};
    }
}

std::string auditEvidenceFailureText(const std::optional<std::string>& path, const std::optional<std::string>& loadError,
                                     bool artifactHasReviewMetadata, const FamilyWording& wording,
                                     std::string_view existingDetail, std::string_view fieldDisplayName) {
    std::string text(existingDetail);
    // Tested first, since the later texts dereference the path.
    if (!path) return text + std::string(wording.closingSentence);
    text += " The claimed ";
    text += wording.familyWord;
    text += " audit artifact at ";
    text += *path;
    if (loadError) return text + " could not be used: " + *loadError;
    if (!artifactHasReviewMetadata) return text + " is missing reviewer or reviewedAt metadata.";
    return text + " does not verify " + std::string(fieldDisplayName) + ".";
}

} // namespace corvane::Readiness
