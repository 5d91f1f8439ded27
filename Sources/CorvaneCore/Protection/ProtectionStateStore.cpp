#include "CorvaneCore/Protection/ProtectionStateStore.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

namespace {
MalwareProtectionState protectionStateDecode(const Json& json) { return json.get<MalwareProtectionState>(); }
} // namespace

MalwareProtectionState ProtectionStateStore::load() const { return load(std::chrono::system_clock::now()); }

MalwareProtectionState ProtectionStateStore::load(Date now) const {
    auto document = StoreFile::load<MalwareProtectionState>(url, maximumFileBytes, protectionStateDecode);
    if (document.value) return std::move(*document.value);
    return MalwareProtectionState::defaultState(now);
}

void ProtectionStateStore::save(const MalwareProtectionState& state) const {
    const std::string bytes = StoreFile::encodeDocument(Json(state));
    StoreFile::moveAsideIfUnusable(url, maximumFileBytes, [](const Json& json) {
        (void)protectionStateDecode(json);
        return true;
    });
    StoreFile::writeAtomically(url, bytes);
}

} // namespace corvane
