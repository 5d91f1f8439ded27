/*
 * Turns one blocking decode into either a filled thumbnail or an exception. The requested bound is
 * clamped before it reaches the decoder, and cancellation is checked on both sides of the decode.
 */
#include "CorvaneCore/Review/SimilarImageThumbnailLoading.hpp"

#include <algorithm>
#include <limits>

namespace corvane {
namespace {

const char* sentence(SimilarImageLoadError error) {
    switch (error) {
    case SimilarImageLoadError::unreadableFile:
        return "The image file could not be read.";
    case SimilarImageLoadError::decodeFailed:
        return "The image could not be decoded.";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "The image could not be decoded.";
}

} // namespace

SimilarImageLoadFailure::SimilarImageLoadFailure(SimilarImageLoadError error)
    : CorvaneError(sentence(error)), error_(error) {}

SimilarImageLoadCancelled::SimilarImageLoadCancelled() : CorvaneError("The image load was cancelled.") {}

SimilarImageThumbnail ImageIOThumbnailLoader::loadThumbnail(const std::filesystem::path& file,
                                                            std::int64_t maximumPixelSize,
                                                            std::stop_token cancellation) const {
    // Spares the whole decode when the load was cancelled before it got to run.
    if (cancellation.stop_requested()) throw SimilarImageLoadCancelled();

    // The decoder takes an int; any bound past its range already means "never shrink".
    const std::int64_t bound = std::clamp<std::int64_t>(maximumPixelSize, minimumPixelSize,
                                                        std::numeric_limits<int>::max());
    // The clamp makes this cast lossless: a request of 0 becomes 16, and 5000000000 becomes the
    // largest int.
    auto decoded = decoder_(file, static_cast<int>(bound));
    // Failure is tested before the second cancellation check, so a decode that fails after a
    // cancel is still reported as a load failure.
    if (!decoded.thumbnail) {
        throw SimilarImageLoadFailure(decoded.failure == ThumbnailDecodeFailure::unreadableFile
                                          ? SimilarImageLoadError::unreadableFile
                                          : SimilarImageLoadError::decodeFailed);
    }
    // A decode in progress is not interrupted; its result is dropped here instead.
    if (cancellation.stop_requested()) throw SimilarImageLoadCancelled();

    SimilarImageThumbnail thumbnail;
    const std::int64_t width = decoded.thumbnail->width;
    const std::int64_t height = decoded.thumbnail->height;
    // For a 4000 by 3000 source decoded to 512 by 384, this gives 4000 by 3000 and
    // decodedPixelSize 512. With source sizes of 0, it gives 512 by 384.
    thumbnail.pixelWidth = decoded.thumbnail->sourceWidth > 0 ? decoded.thumbnail->sourceWidth : width;
    thumbnail.pixelHeight = decoded.thumbnail->sourceHeight > 0 ? decoded.thumbnail->sourceHeight : height;
    thumbnail.decodedPixelSize = std::max(width, height);
    // Moved last, because the sizes above are read from the same decoded value.
    thumbnail.image = std::move(*decoded.thumbnail);
    return thumbnail;
}

} // namespace corvane
