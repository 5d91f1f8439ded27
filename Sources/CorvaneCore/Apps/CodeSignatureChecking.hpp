#pragma once

// Whether a file or bundle carries a code signature that holds. The platform this runs on has no
// code-signing service for application bundles, so the system checker answers "unknown" for
// everything: the rules that read the status treat "unknown" as unverifiable, never as valid.
// Tests hand the scanners an InMemoryCodeSignatureChecker with the statuses they need.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class CodeSignatureStatus {
    valid,    // a code object was made and its signature validated
    invalid,  // a code object was made but failed validation
    unknown,  // no code object could be made (or no service exists to make one)
};

inline constexpr EnumTable<CodeSignatureStatus, 3> kCodeSignatureStatusNames{{{
    {CodeSignatureStatus::valid, "valid"},
    {CodeSignatureStatus::invalid, "invalid"},
    {CodeSignatureStatus::unknown, "unknown"},
}}};

std::string_view toString(CodeSignatureStatus status);
std::optional<CodeSignatureStatus> parseCodeSignatureStatus(std::string_view rawValue);

class CodeSignatureChecking {
public:
    virtual ~CodeSignatureChecking() = default;
    // Never throws; reads the item from disk at most once.
    virtual CodeSignatureStatus status(const std::filesystem::path& item) const = 0;
};

// This platform's checker: no static code-signing service exists, so every item is "unknown".
class SystemCodeSignatureChecker final : public CodeSignatureChecking {
public:
    CodeSignatureStatus status(const std::filesystem::path& item) const override;
};

// Answers from a table keyed by the path exactly as asked; anything else is "unknown".
class InMemoryCodeSignatureChecker final : public CodeSignatureChecking {
public:
    InMemoryCodeSignatureChecker() = default;
    explicit InMemoryCodeSignatureChecker(std::map<std::filesystem::path, CodeSignatureStatus> statuses);

    CodeSignatureStatus status(const std::filesystem::path& item) const override;

    std::map<std::filesystem::path, CodeSignatureStatus> statuses;
};

} // namespace corvane
