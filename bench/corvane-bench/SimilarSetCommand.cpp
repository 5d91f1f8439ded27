// corvane-bench similar-set --out DIR [--bases N] [--seed S] [--threads T]
//
// Generates a photo collection for measuring similar-image detection: N distinct base pictures
// (random low-frequency layouts of colour fields, gradients, shapes and textures at 1024×768 to
// 2048×1536) and, for most of them, three to eight variants of the kinds people really keep:
// smaller copies, heavily recompressed copies, brightened or darkened edits, slight crops,
// copies with a caption or sticker, and PNG exports. About one base in eight stays alone so that
// a finder's false merges show. Files are spread over a dozen folders under DIR/photos with
// unrelated names, as in a real library.
//
// DIR/truth.tsv holds one line per file: its path below DIR/photos, its base number, the variant
// kind, its average hash as the engine computes it (16 hexadecimal digits), and how many of the
// hash's 64 bits differ from its base's (the distance the engine's grouping bridges is 8). Bases
// are redrawn until every two of them lie at least 17 bits apart, so files of different bases are
// never meant to be one group.
//
// The output depends only on N and S. JSON on stdout (counts, bytes, seconds); progress on stderr.

#include <algorithm>
#include <limits>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Imaging/ImageLibrary.hpp"
#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"

namespace corvane::bench {
namespace {

// libvips is opened by the engine on first use, never linked; the generator calls it through the
// same handle.
template <typename Function>
Function vipsFunction(const char* name) {
    if (void* found = imageLibraryFunction(name)) return reinterpret_cast<Function>(found);
    throw std::runtime_error(std::string("libvips has no ") + name);
}
#define VIPS(function) vipsFunction<decltype(&function)>(#function)

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Bases are redrawn until every two differ in at least this many of the 64 hash bits: twice the
// grouping distance and one, so no image can lie within grouping distance of two bases.
constexpr int minimumBaseDistance = 17;

enum class VariantKind { original, half, threeQuarter, lowQuality, brighter, darker, cropped, overlay, png, messenger };

constexpr std::array<VariantKind, 9> variantKinds{VariantKind::half,    VariantKind::threeQuarter, VariantKind::lowQuality,
                                                  VariantKind::brighter, VariantKind::darker,      VariantKind::cropped,
                                                  VariantKind::overlay,  VariantKind::png,         VariantKind::messenger};

const char* kindName(VariantKind kind) {
    switch (kind) {
    case VariantKind::original: return "original";
    case VariantKind::half: return "half";
    case VariantKind::threeQuarter: return "three-quarter";
    case VariantKind::lowQuality: return "low-quality";
    case VariantKind::brighter: return "brighter";
    case VariantKind::darker: return "darker";
    case VariantKind::cropped: return "cropped";
    case VariantKind::overlay: return "overlay";
    case VariantKind::png: return "png";
    case VariantKind::messenger: return "messenger";
    }
    return "?";
}

const std::array<const char*, 12> folderNames{
    "2019-07-holiday", "2020-camera-roll", "2021-family",      "2022-trip/day1",   "2022-trip/day2",
    "backup/phone/DCIM", "desktop-dump",   "downloads",        "exports/web",      "exports/print",
    "shared-album",      "wallpapers"};

struct PlannedFile {
    fs::path relativePath;
    VariantKind kind = VariantKind::original;
};

struct PlannedBase {
    int width = 0;
    int height = 0;
    std::vector<PlannedFile> files; // the original first
    int attempt = 0;
    std::uint64_t hash = 0;
};

// ---- base pictures, drawn in floating point RGB

struct Canvas {
    int width;
    int height;
    std::vector<float> rgb;

    Canvas(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0.0f) {}
    float* at(int x, int y) {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    }
};

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// A field given on a (columns + 1) × (rows + 1) lattice spanning the canvas, added with smooth
// interpolation: the low-frequency layout that decides an average hash, and finer textures.
void addLattice(Canvas& canvas, int columns, int rows, const std::vector<std::array<float, 3>>& lattice) {
    const float cellWidth = static_cast<float>(canvas.width) / static_cast<float>(columns);
    const float cellHeight = static_cast<float>(canvas.height) / static_cast<float>(rows);
    for (int y = 0; y < canvas.height; ++y) {
        const float fy = static_cast<float>(y) / cellHeight;
        const int row = std::min(static_cast<int>(fy), rows - 1);
        const float ty = smooth(fy - static_cast<float>(row));
        for (int x = 0; x < canvas.width; ++x) {
            const float fx = static_cast<float>(x) / cellWidth;
            const int column = std::min(static_cast<int>(fx), columns - 1);
            const float tx = smooth(fx - static_cast<float>(column));
            const auto& a = lattice[static_cast<std::size_t>(row * (columns + 1) + column)];
            const auto& b = lattice[static_cast<std::size_t>(row * (columns + 1) + column + 1)];
            const auto& c = lattice[static_cast<std::size_t>((row + 1) * (columns + 1) + column)];
            const auto& d = lattice[static_cast<std::size_t>((row + 1) * (columns + 1) + column + 1)];
            float* pixel = canvas.at(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                const float top = a[channel] + (b[channel] - a[channel]) * tx;
                const float bottom = c[channel] + (d[channel] - c[channel]) * tx;
                pixel[channel] += top + (bottom - top) * ty;
            }
        }
    }
}

// Colour from a luminance and two chroma offsets.
std::array<float, 3> colour(float luminance, float red, float blue) {
    return {luminance + red, luminance - 0.5f * red - 0.3f * blue, luminance + blue};
}

void drawBase(Canvas& canvas, std::mt19937_64& random) {
    auto uniform = [&random](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    auto integer = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    // Layout: a coarse lattice of colours, like sky, ground and large objects.
    const int columns = integer(3, 7);
    const int rows = integer(3, 5);
    std::vector<std::array<float, 3>> layout;
    for (int i = 0; i < (columns + 1) * (rows + 1); ++i) {
        layout.push_back(colour(uniform(15, 240), uniform(-45, 45), uniform(-45, 45)));
    }
    addLattice(canvas, columns, rows, layout);

    // A light gradient across the picture in a random direction.
    const float angle = uniform(0, 6.2832f);
    const float strength = uniform(0, 50);
    const float dx = std::cos(angle) / static_cast<float>(canvas.width);
    const float dy = std::sin(angle) / static_cast<float>(canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const float shift = strength * ((static_cast<float>(x) * dx + static_cast<float>(y) * dy) - 0.5f);
            float* pixel = canvas.at(x, y);
            for (int channel = 0; channel < 3; ++channel) pixel[channel] += shift;
        }
    }

    // Shapes: rectangles and ellipses of a tenth to a third of the picture, partly transparent.
    const int shapes = integer(2, 7);
    const float shorter = static_cast<float>(std::min(canvas.width, canvas.height));
    for (int s = 0; s < shapes; ++s) {
        const bool ellipse = integer(0, 1) == 1;
        const float halfWidth = uniform(0.05f, 0.17f) * shorter * 1.3f;
        const float halfHeight = uniform(0.05f, 0.17f) * shorter;
        const float centreX = uniform(0, static_cast<float>(canvas.width));
        const float centreY = uniform(0, static_cast<float>(canvas.height));
        const auto ink = colour(uniform(10, 245), uniform(-60, 60), uniform(-60, 60));
        const float opacity = uniform(0.55f, 1.0f);
        const int left = std::max(0, static_cast<int>(centreX - halfWidth));
        const int right = std::min(canvas.width - 1, static_cast<int>(centreX + halfWidth));
        const int top = std::max(0, static_cast<int>(centreY - halfHeight));
        const int bottom = std::min(canvas.height - 1, static_cast<int>(centreY + halfHeight));
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (ellipse) {
                    const float u = (static_cast<float>(x) - centreX) / halfWidth;
                    const float v = (static_cast<float>(y) - centreY) / halfHeight;
                    if (u * u + v * v > 1.0f) continue;
                }
                float* pixel = canvas.at(x, y);
                for (int channel = 0; channel < 3; ++channel) {
                    pixel[channel] += (ink[channel] - pixel[channel]) * opacity;
                }
            }
        }
    }

    // Texture: a finer lattice of luminance (foliage, fabric, clouds) ...
    const int textureColumns = integer(24, 48);
    const int textureRows = std::max(2, textureColumns * canvas.height / canvas.width);
    std::vector<std::array<float, 3>> texture;
    const float textureStrength = uniform(6, 22);
    for (int i = 0; i < (textureColumns + 1) * (textureRows + 1); ++i) {
        const float value = uniform(-textureStrength, textureStrength);
        texture.push_back({value, value, value});
    }
    addLattice(canvas, textureColumns, textureRows, texture);

    // ... and sensor noise, then the 8-bit range.
    std::uint64_t state = random();
    const float noise = uniform(2, 6);
    for (float& value : canvas.rgb) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const float grain = (static_cast<float>(state & 0xFFFF) / 65535.0f - 0.5f) * 2.0f * noise;
        value = std::clamp(value + grain, 0.0f, 255.0f);
    }
}

// ---- libvips helpers

struct Image {
    VipsImage* image = nullptr;
    Image() = default;
    explicit Image(VipsImage* owned) : image(owned) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept : image(std::exchange(other.image, nullptr)) {}
    Image& operator=(Image&& other) noexcept {
        std::swap(image, other.image);
        return *this;
    }
    ~Image() {
        if (image) imageLibrary()->objectUnref(image);
    }
};

[[noreturn]] void failWithVipsError(const std::string& what) {
    std::string text = VIPS(vips_error_buffer)();
    VIPS(vips_error_clear)();
    throw std::runtime_error(what + ": " + text);
}

// Runs one libvips operation writing its result to `out`; throws with libvips' text on failure.
Image produce(const std::function<int(VipsImage** out)>& operation, const std::string& what) {
    VipsImage* out = nullptr;
    if (operation(&out) != 0 || !out) failWithVipsError(what);
    return Image(out);
}

Image fromCanvas(const Canvas& canvas) {
    std::vector<std::uint8_t> bytes(canvas.rgb.size());
    std::transform(canvas.rgb.begin(), canvas.rgb.end(), bytes.begin(),
                   [](float value) { return static_cast<std::uint8_t>(std::lround(value)); });
    return produce(
        [&](VipsImage** out) {
            *out = VIPS(vips_image_new_from_memory_copy)(bytes.data(), bytes.size(), canvas.width, canvas.height, 3,
                                                   VIPS_FORMAT_UCHAR);
            return 0;
        },
        "new image");
}

void saveJpeg(const Image& image, const fs::path& path, int quality) {
    if (VIPS(vips_jpegsave)(image.image, path.c_str(), "Q", quality, nullptr) != 0) failWithVipsError("save " + path.string());
}

void savePng(const Image& image, const fs::path& path) {
    // Without metadata, as exports usually are (and some readers refuse the EXIF chunk libvips
    // would carry over from the JPEG).
    if (VIPS(vips_pngsave)(image.image, path.c_str(), "compression", 6, "strip", TRUE, nullptr) != 0) {
        failWithVipsError("save " + path.string());
    }
}

Image resized(const Image& image, double scale) {
    return produce([&](VipsImage** out) { return VIPS(vips_resize)(image.image, out, scale, nullptr); }, "resize");
}

Image lightened(const Image& image, double factor, double offset) {
    return produce([&](VipsImage** out) { return VIPS(vips_linear1)(image.image, out, factor, offset, "uchar", TRUE, nullptr); },
                   "linear");
}

Image cropped(const Image& image, int left, int top, int right, int bottom) {
    const int width = VIPS(vips_image_get_width)(image.image) - left - right;
    const int height = VIPS(vips_image_get_height)(image.image) - top - bottom;
    return produce([&](VipsImage** out) { return VIPS(vips_crop)(image.image, out, left, top, width, height, nullptr); },
                   "crop");
}

// A caption in a lower corner and a small coloured sticker in an upper one.
Image withOverlay(const Image& image, std::mt19937_64& random) {
    Image out = produce(
        [&](VipsImage** copy) {
            *copy = VIPS(vips_image_copy_memory)(image.image);
            return 0;
        },
        "copy to memory");
    const int width = VIPS(vips_image_get_width)(out.image);
    const int height = VIPS(vips_image_get_height)(out.image);
    auto integer = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    static constexpr std::array<const char*, 5> captions{"Summer 2022", "IMG edited", "(c) family archive",
                                                         "best of the trip", "Happy birthday!"};
    const char* caption = captions[static_cast<std::size_t>(integer(0, captions.size() - 1))];
    VipsImage* text = nullptr;
    const std::string font = "sans bold " + std::to_string(std::max(12, height / 28));
    if (VIPS(vips_text)(&text, caption, "font", font.c_str(), nullptr) == 0 && text) {
        Image mask(text);
        double white[3] = {250, 250, 245};
        const int x = std::max(0, width / 30);
        const int y = std::max(0, height - VIPS(vips_image_get_height)(mask.image) - height / 30);
        if (VIPS(vips_draw_mask)(out.image, white, 3, mask.image, x, y, nullptr) != 0) failWithVipsError("draw caption");
    } else {
        VIPS(vips_error_clear)(); // no fonts: the sticker alone
    }
    double ink[3] = {static_cast<double>(integer(0, 255)), static_cast<double>(integer(0, 255)),
                     static_cast<double>(integer(0, 255))};
    const int side = std::max(8, std::min(width, height) / 14);
    if (VIPS(vips_draw_rect)(out.image, ink, 3, width - side - width / 25, height / 25, side, side, "fill", TRUE, nullptr) != 0) {
        failWithVipsError("draw sticker");
    }
    return out;
}

void writeVariant(const Image& original, VariantKind kind, const fs::path& path, std::mt19937_64& random) {
    auto uniform = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    switch (kind) {
    case VariantKind::original: break;
    case VariantKind::half: saveJpeg(resized(original, 0.5), path, 85); return;
    case VariantKind::threeQuarter: saveJpeg(resized(original, 0.75), path, 85); return;
    case VariantKind::lowQuality: saveJpeg(original, path, 20); return;
    case VariantKind::brighter: saveJpeg(lightened(original, uniform(1.03, 1.08), uniform(4, 10)), path, 90); return;
    case VariantKind::darker: saveJpeg(lightened(original, uniform(0.90, 0.96), -uniform(2, 8)), path, 90); return;
    case VariantKind::cropped: {
        const int width = VIPS(vips_image_get_width)(original.image);
        const int height = VIPS(vips_image_get_height)(original.image);
        auto margin = [&](int extent) { return static_cast<int>(extent * uniform(0.0, 0.04)); };
        saveJpeg(cropped(original, margin(width), margin(height), margin(width), margin(height)), path, 90);
        return;
    }
    case VariantKind::overlay: saveJpeg(withOverlay(original, random), path, 90); return;
    case VariantKind::png: savePng(resized(original, 0.75), path); return;
    case VariantKind::messenger: saveJpeg(resized(original, 1.0 / 3.0), path, 60); return;
    }
    throw std::logic_error("original is not a variant");
}

// ---- the plan

std::vector<PlannedBase> plan(int baseCount, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    auto integer = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    static constexpr std::array<std::pair<int, int>, 5> sizes{
        std::pair{1024, 768}, std::pair{1280, 960}, std::pair{1600, 1200}, std::pair{2048, 1536}, std::pair{1920, 1080}};

    std::vector<PlannedBase> bases(static_cast<std::size_t>(baseCount));
    std::size_t fileCount = 0;
    for (auto& base : bases) {
        const auto [longer, shorter] = sizes[static_cast<std::size_t>(integer(0, sizes.size() - 1))];
        const bool portrait = integer(0, 3) == 0;
        base.width = portrait ? shorter : longer;
        base.height = portrait ? longer : shorter;
        base.files.push_back({{}, VariantKind::original});
        if (integer(0, 7) != 0) {
            auto kinds = variantKinds;
            std::shuffle(kinds.begin(), kinds.end(), random);
            const int count = integer(3, 8);
            for (int k = 0; k < count; ++k) base.files.push_back({{}, kinds[static_cast<std::size_t>(k)]});
        }
        fileCount += base.files.size();
    }
    // Unrelated names: numbers drawn without repetition, so a base's files don't sit side by side.
    std::vector<int> numbers(fileCount);
    std::iota(numbers.begin(), numbers.end(), 1000);
    std::shuffle(numbers.begin(), numbers.end(), random);
    std::size_t next = 0;
    for (auto& base : bases) {
        for (auto& file : base.files) {
            const char* folder = folderNames[static_cast<std::size_t>(integer(0, folderNames.size() - 1))];
            const char* extension = file.kind == VariantKind::png ? "png" : "jpg";
            const char* prefix = file.kind == VariantKind::messenger ? "IMG-WA" : (integer(0, 2) == 0 ? "DSC" : "IMG");
            char name[64];
            std::snprintf(name, sizeof name, "%s_%05d.%s", prefix, numbers[next++], extension);
            file.relativePath = fs::path(folder) / name;
        }
    }
    return bases;
}

std::uint64_t baseSeed(std::uint64_t seed, std::size_t index, int attempt) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(attempt)};
    std::array<std::uint32_t, 2> out{};
    sequence.generate(out.begin(), out.end());
    return (std::uint64_t{out[0]} << 32) | out[1];
}

// Runs `work(i)` for every i in `indexes` on up to `threads` threads; the first exception thrown
// is rethrown here once every started task has ended (later tasks then do nothing).
void forEachParallel(const std::vector<std::size_t>& indexes, int threads, const std::function<void(std::size_t)>& work) {
    std::mutex failureMutex;
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    runInParallel(
        indexes.size(),
        [&](std::size_t n) {
            if (failed) return;
            try {
                work(indexes[n]);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        },
        {}, static_cast<unsigned>(threads));
    if (failure) std::rethrow_exception(failure);
}

int runSimilarSet(const CommandArguments& arguments) {
    const std::string out = arguments.value("--out");
    if (!arguments.operands().empty()) throw UsageError("unexpected argument " + arguments.operands().front());
    const int baseCount = static_cast<int>(arguments.wholeNumber("--bases", 330));
    const auto seed = static_cast<std::uint64_t>(arguments.wholeNumber("--seed", 1));
    const int threads = static_cast<int>(arguments.wholeNumber("--threads", 4));
    if (!ensureImageLibraryStarted()) throw std::runtime_error("libvips could not start");
    VIPS(vips_concurrency_set)(1); // the pool below keeps the cores busy

    const auto started = Clock::now();
    const fs::path root = fs::absolute(out);
    const fs::path photos = root / "photos";
    // A collection made before is replaced; any other folder of that name is left alone.
    if (fs::exists(photos) && !fs::exists(root / "truth.tsv")) {
        std::cerr << "corvane-bench similar-set: " << shellQuoted(photos.native())
                  << " exists and is not a generated collection (no truth.tsv beside it)\n";
        return 1;
    }
    fs::remove_all(photos);
    for (const char* folder : folderNames) fs::create_directories(photos / folder);

    auto bases = plan(baseCount, seed);

    // Originals, redrawn until each lies far enough from every base accepted before it.
    std::vector<std::size_t> pending(bases.size());
    std::iota(pending.begin(), pending.end(), 0);
    std::vector<std::uint64_t> accepted;
    int redrawn = 0;
    while (!pending.empty()) {
        forEachParallel(pending, threads, [&](std::size_t index) {
            auto& base = bases[index];
            std::mt19937_64 random(baseSeed(seed, index, base.attempt));
            Canvas canvas(base.width, base.height);
            drawBase(canvas, random);
            const fs::path path = photos / base.files.front().relativePath;
            saveJpeg(fromCanvas(canvas), path, 92);
            const auto hash = perceptualHash(path);
            if (!hash) throw std::runtime_error("cannot hash " + path.string());
            base.hash = *hash;
        });
        std::vector<std::size_t> rejected;
        for (std::size_t index : pending) {
            const bool farFromAll = std::all_of(accepted.begin(), accepted.end(), [&](std::uint64_t other) {
                return std::popcount(other ^ bases[index].hash) >= minimumBaseDistance;
            });
            if (farFromAll) {
                accepted.push_back(bases[index].hash);
            } else {
                ++bases[index].attempt;
                rejected.push_back(index);
            }
        }
        redrawn += static_cast<int>(rejected.size());
        pending = std::move(rejected);
        std::cerr << "similar-set: " << accepted.size() << " of " << bases.size() << " bases drawn\n";
    }

    // Variants, made from the saved original as a person's tools would.
    std::vector<std::size_t> all(bases.size());
    std::iota(all.begin(), all.end(), 0);
    std::vector<std::vector<int>> distances(bases.size());
    std::vector<std::vector<std::uint64_t>> hashes(bases.size());
    forEachParallel(all, threads, [&](std::size_t index) {
        auto& base = bases[index];
        std::mt19937_64 random(baseSeed(seed, index, -1 - base.attempt));
        const fs::path originalPath = photos / base.files.front().relativePath;
        const Image original = produce(
            [&](VipsImage** image) {
                *image = VIPS(vips_image_new_from_file)(originalPath.c_str(), nullptr);
                return 0;
            },
            "open " + originalPath.string());
        distances[index].push_back(0);
        hashes[index].push_back(base.hash);
        for (std::size_t f = 1; f < base.files.size(); ++f) {
            const fs::path path = photos / base.files[f].relativePath;
            writeVariant(original, base.files[f].kind, path, random);
            const auto hash = perceptualHash(path);
            if (!hash) throw std::runtime_error("cannot hash " + path.string());
            distances[index].push_back(std::popcount(*hash ^ base.hash));
            hashes[index].push_back(*hash);
        }
    });

    std::ofstream truth(root / "truth.tsv");
    truth << "path\tbase\tkind\thash\thash_distance\n";
    std::size_t files = 0;
    std::size_t withinReach = 0;
    std::size_t variants = 0;
    for (std::size_t index = 0; index < bases.size(); ++index) {
        for (std::size_t f = 0; f < bases[index].files.size(); ++f) {
            const auto& file = bases[index].files[f];
            const int distance = distances[index][f];
            char hash[17];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hashes[index][f]));
            truth << file.relativePath.string() << '\t' << index << '\t' << kindName(file.kind) << '\t' << hash << '\t'
                  << distance << '\n';
            ++files;
            if (f > 0) {
                ++variants;
                if (distance <= 8) ++withinReach;
            }
        }
    }
    truth.close();
    if (!truth) throw std::runtime_error("cannot write " + (root / "truth.tsv").string());

    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(photos)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    nlohmann::json result = {{"photos", photos.string()}, {"truth", (root / "truth.tsv").string()},
                             {"bases", bases.size()},    {"files", files},
                             {"bytes", bytes},           {"redrawnBases", redrawn},
                             {"variants", variants},     {"variantsWithinEightBits", withinReach},
                             {"seconds", seconds}};
    printJson(result);
    std::fprintf(stderr, "similar-set: %zu files from %zu bases, %.1f MB in %.1f s; %zu of %zu variants within 8 bits of their base\n",
                 files, bases.size(), static_cast<double>(bytes) / 1e6, seconds, withinReach, variants);
    return 0;
}

const bool similarSetRegistered = registerCommand(
    "similar-set",
    {"",
     {required(textOption("--out", "DIR")), wholeNumberOption("--bases", 1, 1'000'000),
      wholeNumberOption("--seed", 0, std::numeric_limits<long long>::max(), "S"), threadsOption()}},
    runSimilarSet);

} // namespace
} // namespace corvane::bench
