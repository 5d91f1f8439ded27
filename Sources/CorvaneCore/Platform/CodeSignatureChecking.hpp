#pragma once

// Whether an executable or bundle carries a valid code signature. The scanners report it
// ("codeSignStatus") and refuse to offer changes that would break a valid signature (removing
// language folders from a signed application, thinning a signed binary).
//
// This platform has no code signatures: the platform checker answers "unknown" for every file,
// which is the honest result ("valid" is never claimed for what was not checked). Tests and
// future platform layers give their own answers through CodeSignatureChecking.

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class CodeSignatureStatus {
    valid,    // the signature checks out
    invalid,  // a signature is there but does not check out
    unknown,  // no signature could be examined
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
    // The status of the file or bundle at the path. Never throws.
    virtual CodeSignatureStatus status(const std::filesystem::path& item) const = 0;
};

// The platform's checker: no code-signing service exists here, so every answer is unknown.
class PlatformCodeSignatureChecker final : public CodeSignatureChecking {
public:
    CodeSignatureStatus status(const std::filesystem::path& item) const override;
};

// Fixed answers by path (as given, compared exactly); unknown for any other path. For tests.
class FixedCodeSignatureChecker final : public CodeSignatureChecking {
public:
    explicit FixedCodeSignatureChecker(std::map<std::filesystem::path, CodeSignatureStatus> statuses = {});
    CodeSignatureStatus status(const std::filesystem::path& item) const override;

private:
    std::map<std::filesystem::path, CodeSignatureStatus> statuses_;
};

} // namespace corvane
