#pragma once

// Bounded, orientation-corrected thumbnails for the similar-image compare sheet, with the image's
// true pixel size. The engine hands out decoded pixels; the screen layer turns them into its own
// image type.

#include <cstdint>
#include <filesystem>
#include <stop_token>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"

namespace corvane {

struct SimilarImageThumbnail {
    DecodedThumbnail image;
    // Pixel size of the source image as its header gives it; the thumbnail's own size stands in
    // for a header without a size above 0.
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    // The longer side of `image`.
    std::int64_t decodedPixelSize = 0;
};

enum class SimilarImageLoadError {
    unreadableFile, // the file could not be opened as an image
    decodeFailed,   // it opened, but its first image could not be decoded
};

// Thrown with one of the two load errors; callers look at `error()`, never at the text.
class SimilarImageLoadFailure : public CorvaneError {
public:
    explicit SimilarImageLoadFailure(SimilarImageLoadError error);
    SimilarImageLoadError error() const { return error_; }

private:
    SimilarImageLoadError error_;
};

// Thrown when the caller cancelled the load; kept apart from the load errors so a pane that was
// scrolled away is not shown as broken.
class SimilarImageLoadCancelled : public CorvaneError {
public:
    SimilarImageLoadCancelled();
};

// Replaceable thumbnail capability of the compare sheet. Blocking: callers run it on a worker
// thread and cancel through the stop token they pass (an empty token never stops).
class SimilarImageThumbnailLoading {
public:
    // The smallest bound honoured: 0, negative or smaller requests get thumbnails of this size.
    static constexpr std::int64_t minimumPixelSize = 16;

    virtual ~SimilarImageThumbnailLoading() = default;
    // Throws SimilarImageLoadFailure or SimilarImageLoadCancelled; a cancelled load never
    // returns a thumbnail.
    virtual SimilarImageThumbnail loadThumbnail(const std::filesystem::path& file, std::int64_t maximumPixelSize,
                                                std::stop_token cancellation) const = 0;
};

// The loader of `decodeThumbnail`. Keeps no state and may be used from any number of threads
// at once.
class ImageIOThumbnailLoader final : public SimilarImageThumbnailLoading {
public:
    using Decoder = ThumbnailDecodeResult (*)(const std::filesystem::path& file, int maximumPixelSize);

    ImageIOThumbnailLoader() = default;
    // Decodes through `decoder` in place of `decodeThumbnail`, so headers without sizes and
    // cancellation during a decode can be shown without real files.
    explicit ImageIOThumbnailLoader(Decoder decoder) : decoder_(decoder) {}

    SimilarImageThumbnail loadThumbnail(const std::filesystem::path& file, std::int64_t maximumPixelSize,
                                        std::stop_token cancellation) const override;

private:
    Decoder decoder_ = &decodeThumbnail;
};

} // namespace corvane
