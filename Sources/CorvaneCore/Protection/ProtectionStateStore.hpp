#pragma once

// The store of protection-state.json (CorvanePaths::defaultProtectionStateURL()).
//
// load() never fails and never creates the file: a missing file, one over 512 KiB, text that is
// not JSON or a record that does not decode (a missing required key, a wrong type, an unknown
// depth or availability, a date with a fraction of a second) gives the default state written at
// the moment of loading. save() replaces the file whole and atomically (pretty-printed, sorted
// keys), creating the folder; a present but unreadable file is moved aside first. It throws
// FileOperationError or CorvaneError and then leaves the previous file as it was. The last
// writer wins: writers never merge with the file on disk.

#include <cstdint>
#include <filesystem>

#include "CorvaneCore/Protection/MalwareProtectionState.hpp"

namespace corvane {

struct ProtectionStateStore {
    static constexpr std::int64_t maximumFileBytes = 524'288;

    std::filesystem::path url;

    MalwareProtectionState load() const;
    MalwareProtectionState load(Date now) const;
    void save(const MalwareProtectionState& state) const;
};

} // namespace corvane
