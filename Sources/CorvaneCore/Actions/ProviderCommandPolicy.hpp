#pragma once

// Which local AI model a provider command may remove, and exactly what runs: the Ollama tool's
// own "ollama rm <model>" for a model row of the local AI scanner, so that the tool's bookkeeping
// stays consistent. The scanner's metadata is trusted only as far as it can be tested: the model
// reference must pass a strict character rule (it becomes one argument, never shell text), and
// the tool is looked for at fixed places only (never through PATH).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct ProviderCommandExecutionPlan {
    std::string executablePath;          // absolute path of the tool
    std::vector<std::string> arguments;  // without the tool's own name
    std::string displayCommand;          // "ollama rm <model>", as people read it

    bool operator==(const ProviderCommandExecutionPlan&) const = default;
};

struct LocalAIProviderCommandPolicy {
    // Whether metadata "providerCommandExecutable" may name the tool. The app always sets false.
    bool allowExecutableOverride = false;
    // The places searched for the tool, in order; defaultOllamaExecutablePaths() unless a test
    // substitutes its own.
    std::vector<std::string> executableSearchPaths = defaultOllamaExecutablePaths();

    // A plan only for a local AI candidate with behaviour providerCommand, provider "Ollama", a
    // safe "providerModelID", a "providerCommand" (when present) equal to "ollama rm <model>",
    // and the tool found. Never fails, changes nothing.
    std::optional<ProviderCommandExecutionPlan> plan(const ScanCandidate& candidate) const;

    // The override when allowed, absolute, named "ollama" and executable; else the first
    // executable search place; else nothing.
    std::optional<std::string> ollamaExecutablePath(const std::optional<std::string>& override) const;

    // 1 to 256 user-perceived characters, each a letter, a number (any script) or one of
    // ". - _ / :", not beginning with "-" (it would be read as an option); invalid UTF-8 is refused.
    static bool isSafeOllamaModelReference(std::string_view reference);
    // Exists, is not a folder (links followed) and this user may execute it.
    static bool isExecutableFile(const std::string& path);

    // "/opt/homebrew/bin/ollama", "/usr/local/bin/ollama", "/usr/bin/ollama",
    // "/Applications/Ollama.app/Contents/Resources/ollama".
    static std::vector<std::string> defaultOllamaExecutablePaths();
};

} // namespace corvane
