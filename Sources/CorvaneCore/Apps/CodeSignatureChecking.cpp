/*
 * Maps signature states to and from their text names through one shared table and supplies two
 * checkers: the system one answers `unknown` for every path, while the in-memory one looks the
 * path up in its map.
 */
#include "CorvaneCore/Apps/CodeSignatureChecking.hpp"

namespace corvane {

std::string_view toString(CodeSignatureStatus status) {
    return kCodeSignatureStatusNames.name(status);
}

std::optional<CodeSignatureStatus> parseCodeSignatureStatus(std::string_view rawValue) {
    return kCodeSignatureStatusNames.parse(rawValue);
}

CodeSignatureStatus SystemCodeSignatureChecker::status(const std::filesystem::path&) const {
    return CodeSignatureStatus::unknown;
}

InMemoryCodeSignatureChecker::InMemoryCodeSignatureChecker(std::map<std::filesystem::path, CodeSignatureStatus> statuses)
    : statuses(std::move(statuses)) {}

// The lookup compares paths as written, without touching the disk, so "/a/b" and "/a/./b" are
// different keys.
CodeSignatureStatus InMemoryCodeSignatureChecker::status(const std::filesystem::path& item) const {
    auto it = statuses.find(item);
    return it == statuses.end() ? CodeSignatureStatus::unknown : it->second;
}

} // namespace corvane
