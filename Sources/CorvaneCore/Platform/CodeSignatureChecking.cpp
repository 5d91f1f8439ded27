#include "CorvaneCore/Platform/CodeSignatureChecking.hpp"

namespace corvane {

std::string_view toString(CodeSignatureStatus status) { return kCodeSignatureStatusNames.name(status); }

std::optional<CodeSignatureStatus> parseCodeSignatureStatus(std::string_view rawValue) {
    return kCodeSignatureStatusNames.parse(rawValue);
}

CodeSignatureStatus PlatformCodeSignatureChecker::status(const std::filesystem::path&) const {
    return CodeSignatureStatus::unknown;
}

FixedCodeSignatureChecker::FixedCodeSignatureChecker(std::map<std::filesystem::path, CodeSignatureStatus> statuses)
    : statuses_(std::move(statuses)) {}

CodeSignatureStatus FixedCodeSignatureChecker::status(const std::filesystem::path& item) const {
    const auto found = statuses_.find(item);
    return found == statuses_.end() ? CodeSignatureStatus::unknown : found->second;
}

} // namespace corvane
