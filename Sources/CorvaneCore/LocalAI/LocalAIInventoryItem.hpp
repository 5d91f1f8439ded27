#pragma once

// One catalogue row of the local AI scanner: a place under the home folder where a local AI tool
// keeps model weights, caches, prompt histories or vector stores, with what removing it costs.
// The row's metadata takes precedence over the keys the scanner computes for its finding, so a
// row can pin its own policies ("safePurgePolicy", "sizeOverrideBytes", ...).

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct LocalAIInventoryItem {
    std::string provider;           // tool or vendor shown to the user ("Hugging Face", "Ollama", ...)
    std::string family;             // what the location holds ("Datasets", "Model llama3:8b", ...)
    std::filesystem::path url;      // absolute location, a folder or (rarely) a file
    CandidateKind kind = CandidateKind::aiCache;
    SafetyClassification safety = SafetyClassification::reviewRecommended;
    RemovalBehavior behavior = RemovalBehavior::moveToTrash;
    std::string reason;
    Metadata metadata;

    bool operator==(const LocalAIInventoryItem&) const = default;
};

// Field names as keys; "url" the absolute path text.
void to_json(nlohmann::json& json, const LocalAIInventoryItem& item);

} // namespace corvane
