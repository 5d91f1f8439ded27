#include "CorvaneApp/SimilarImageCompareSheet/CompareThumbnailStore.hpp"

namespace corvane::app {

CompareThumbnailStore& CompareThumbnailStore::shared() {
    static CompareThumbnailStore store;
    return store;
}

std::string CompareThumbnailStore::newSheetPrefix() {
    const std::lock_guard lock(mutex_);
    return "s" + std::to_string(nextSheet_++) + "-";
}

void CompareThumbnailStore::put(const std::string& token, std::shared_ptr<const DecodedThumbnail> thumbnail) {
    const std::lock_guard lock(mutex_);
    thumbnails_[token] = std::move(thumbnail);
}

std::shared_ptr<const DecodedThumbnail> CompareThumbnailStore::find(const std::string& token) const {
    const std::lock_guard lock(mutex_);
    const auto found = thumbnails_.find(token);
    return found == thumbnails_.end() ? nullptr : found->second;
}

void CompareThumbnailStore::removeSheet(const std::string& prefix) {
    const std::lock_guard lock(mutex_);
    std::erase_if(thumbnails_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

} // namespace corvane::app
