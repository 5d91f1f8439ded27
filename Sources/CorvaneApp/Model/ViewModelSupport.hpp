#pragma once

// Small pure helpers shared by the view model's operation sources.

#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Maintenance/ToolUsageStore.hpp"

namespace corvane::app {

// The text without ASCII blanks and line breaks at either end (inner ones stay).
std::string trimmedBlanks(std::string_view text);

// The backend field's first value: CORVANE_BACKEND_BASE_URL when it is set, else the built-in
// address of the product backend.
std::string initialBackendURLInput(const std::map<std::string, std::string>& environment);

// The tools screen's six most launched tools; none when the usage file cannot be read.
std::vector<ToolUsageRecord> loadFrequentTools(const ToolUsageStore& store);

// An error's text as the body of a sentence the caller ends with its own full stop (trailing
// stops and blanks dropped).
std::string errorSentenceBody(const std::exception& error);

// The save row's word on a settings file that could not be read (the defaults hold and the file
// stays where it is), and on where a save moved such a file aside.
std::string unreadableSettingsMessage(const std::filesystem::path& file);
std::string settingsMovedAsideMessage(const std::filesystem::path& aside);

// How many findings each module holds; modules without any have no entry.
std::map<CorvaneModule, std::int64_t> candidateCountsByModule(const std::vector<ScanCandidate>& candidates);

// "Executing <n> selected action." / "... actions."
std::string executingSelectedMessage(std::size_t count);

} // namespace corvane::app
