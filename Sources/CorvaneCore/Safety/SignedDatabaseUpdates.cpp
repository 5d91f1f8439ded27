#include "CorvaneCore/Safety/SignedDatabaseUpdates.hpp"

#include <nlohmann/json.hpp>
#include <system_error>

#include "CorvaneCore/Safety/LocalizedStandardCompare.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"

namespace corvane::SignedDatabaseUpdates {

bool isNewer(const std::string& updateVersion, Date updateIssuedAt, const std::string& currentVersion,
             Date currentIssuedAt) {
    if (updateIssuedAt == currentIssuedAt) return localizedStandardCompare(updateVersion, currentVersion) > 0;
    return updateIssuedAt > currentIssuedAt;
}

bool isSameVersion(std::string_view a, std::string_view b) { return composedUnicode(a) == composedUnicode(b); }

void restoreHistory(const std::filesystem::path& historyURL, StoreFile::State previousState,
                    const std::string& previousBytes) noexcept {
    try {
        if (previousState == StoreFile::State::decoded) {
            StoreFile::writeAtomically(historyURL, previousBytes);
        } else {
            // There was no readable history before (none, or one moved aside): take ours away.
            std::error_code ignored;
            std::filesystem::remove(historyURL, ignored);
        }
    } catch (...) {
        // Nothing more can be done; the apply reports its own failure.
    }
}

} // namespace corvane::SignedDatabaseUpdates
