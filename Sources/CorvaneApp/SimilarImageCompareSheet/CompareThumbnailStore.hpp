#pragma once

// The decoded thumbnails of the open compare sheets, by a token that is safe in an image address
// ("<sheet>-<n>"): the sheet's controller puts each loaded thumbnail here once and takes its own
// out when it ends; the image provider reads them on whatever thread QML asks from.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"

namespace corvane::app {

class CompareThumbnailStore {
public:
    static CompareThumbnailStore& shared();
    static constexpr const char* providerName = "corvanecompare";

    // A prefix no other sheet of this process uses.
    std::string newSheetPrefix();
    void put(const std::string& token, std::shared_ptr<const DecodedThumbnail> thumbnail);
    std::shared_ptr<const DecodedThumbnail> find(const std::string& token) const;
    // Removes every token that starts with `prefix`.
    void removeSheet(const std::string& prefix);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const DecodedThumbnail>> thumbnails_;
    std::uint64_t nextSheet_ = 1;
};

} // namespace corvane::app
