#include "CorvaneCore/Platform/PropertyListStructureCheck.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane::PropertyListStructureCheck {

namespace {

using PropertyListReader::maximumNesting;

// ---- binary form ---------------------------------------------------------------------------
//
// "bplist00", the objects, the offset table (one offset per object), then a 32-byte trailer:
// six unused bytes, the width of an offset, the width of an object reference, the object count,
// the top object and where the offset table starts (the last three 64-bit, big-endian). Each
// object starts with a marker byte: the high nibble is its type, the low one a size (15: the
// size follows as an integer object).

constexpr std::string_view kBinaryHeader = "bplist00";
constexpr std::size_t kTrailerSize = 32;

std::uint64_t readBigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < width; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    return value;
}

// One decoded object header: where its references start and how many it has (dictionaries
// have twice their entry count: the keys, then the values).
struct BinaryObject {
    std::size_t referencesAt = 0;
    std::uint64_t referenceCount = 0;
    bool dictionary = false;
};

class BinaryChecker {
public:
    explicit BinaryChecker(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::string> run() {
        if (bytes_.size() < kBinaryHeader.size() + 1 + kTrailerSize) return "the data is too short";
        if (bytes_.substr(0, kBinaryHeader.size()) != kBinaryHeader) return "the version is not 00";
        const std::size_t trailer = bytes_.size() - kTrailerSize;
        offsetWidth_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        referenceWidth_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        objectCount_ = readBigEndian(bytes_, trailer + 8, 8);
        const std::uint64_t topObject = readBigEndian(bytes_, trailer + 16, 8);
        const std::uint64_t tableStart = readBigEndian(bytes_, trailer + 24, 8);
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || referenceWidth_ < 1 || referenceWidth_ > 8)
            return "the offset or reference width is out of range";
        if (objectCount_ == 0 || topObject >= objectCount_) return "the top object is out of range";
        if (objectCount_ > maximumValues) return "the property list holds too many objects";
        if (tableStart < kBinaryHeader.size() || tableStart > trailer ||
            objectCount_ > (trailer - tableStart) / offsetWidth_)
            return "the offset table is out of range";
        objectsEnd_ = static_cast<std::size_t>(tableStart);
        state_.assign(objectCount_, State::unvisited);
        keyChecked_.assign(objectCount_, false);
        height_.assign(objectCount_, 0);
        expanded_.assign(objectCount_, 0);
        return walk(topObject);
    }

private:
    enum class State : std::uint8_t { unvisited, open, done };

    struct Frame {
        std::uint64_t index;
        BinaryObject object;
        std::uint64_t nextReference = 0;
    };

    std::optional<std::string> objectStart(std::uint64_t index, std::size_t& at) const {
        const std::uint64_t offset =
            readBigEndian(bytes_, objectsEnd_ + static_cast<std::size_t>(index) * offsetWidth_, offsetWidth_);
        if (offset < kBinaryHeader.size() || offset >= objectsEnd_) return "an object offset is out of range";
        at = static_cast<std::size_t>(offset);
        return std::nullopt;
    }

    // The element count of a sized object and where its content starts.
    std::optional<std::string> count(std::size_t at, std::uint64_t& elements, std::size_t& content) const {
        const unsigned size = static_cast<unsigned char>(bytes_[at]) & 0x0F;
        if (size != 0x0F) {
            elements = size;
            content = at + 1;
            return std::nullopt;
        }
        if (at + 1 >= objectsEnd_) return "an object size is cut off";
        const unsigned marker = static_cast<unsigned char>(bytes_[at + 1]);
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) return "an object size is not an integer";
        const std::size_t width = std::size_t{1} << (marker & 0x0F);
        if (width > objectsEnd_ - (at + 2)) return "an object size is cut off";
        elements = readBigEndian(bytes_, at + 2, width);
        content = at + 2 + width;
        return std::nullopt;
    }

    // Checks that `units` items of `unitWidth` bytes from `content` lie within the objects.
    std::optional<std::string> fits(std::size_t content, std::uint64_t units, std::size_t unitWidth) const {
        if (content > objectsEnd_ || units > (objectsEnd_ - content) / unitWidth) return "an object runs past its end";
        return std::nullopt;
    }

    std::optional<std::string> decode(std::uint64_t index, BinaryObject& object) const {
        std::size_t at = 0;
        if (auto problem = objectStart(index, at)) return problem;
        const unsigned marker = static_cast<unsigned char>(bytes_[at]);
        const unsigned size = marker & 0x0F;
        std::uint64_t elements = 0;
        std::size_t content = 0;
        object = BinaryObject{};
        switch (marker >> 4) {
        case 0x0: // false and true; null and fill are not values libplist reads
            if (size != 0x8 && size != 0x9) return "an object is of an unknown type";
            return std::nullopt;
        case 0x1: // integer of 1, 2, 4, 8 or 16 bytes
            if (size > 4) return "an integer has an unknown width";
            return fits(at + 1, std::uint64_t{1} << size, 1);
        case 0x2: // real of 4 or 8 bytes
            if (size != 2 && size != 3) return "a real number has an unknown width";
            return fits(at + 1, std::uint64_t{1} << size, 1);
        case 0x3: // date: an 8-byte real
            if (size != 3) return "a date has an unknown width";
            return fits(at + 1, 8, 1);
        case 0x4: // data
        case 0x5: // ASCII string
        case 0x6: // UTF-16 string, counted in code units
            if (auto problem = count(at, elements, content)) return problem;
            return fits(content, elements, (marker >> 4) == 0x6 ? 2 : 1);
        case 0x8: // UID of 1 to 8 bytes
            if (size > 7) return "a UID has an unknown width";
            return fits(at + 1, size + 1, 1);
        case 0xA: // array
        case 0xC: // set, read as an array
        case 0xD: // dictionary: the key references, then the value references
            if (auto problem = count(at, elements, content)) return problem;
            object.dictionary = (marker >> 4) == 0xD;
            if (object.dictionary) {
                if (elements > objectsEnd_) return "an object runs past its end";
                elements *= 2;
            }
            if (auto problem = fits(content, elements, referenceWidth_)) return problem;
            object.referencesAt = content;
            object.referenceCount = elements;
            return std::nullopt;
        default:
            return "an object is of an unknown type";
        }
    }

    std::optional<std::string> reference(const Frame& frame, std::uint64_t position, std::uint64_t& target) const {
        target = readBigEndian(bytes_, frame.object.referencesAt + static_cast<std::size_t>(position) * referenceWidth_,
                               referenceWidth_);
        if (target >= objectCount_) return "an object reference is out of range";
        return std::nullopt;
    }

    // A key must be a string without NUL characters: libplist asserts on a key whose text is
    // shorter than its length. Each key object is checked once, however often it is used.
    std::optional<std::string> checkKey(std::uint64_t index) {
        if (keyChecked_[index]) return std::nullopt;
        std::size_t at = 0;
        if (auto problem = objectStart(index, at)) return problem;
        const unsigned type = static_cast<unsigned char>(bytes_[at]) >> 4;
        if (type != 0x5 && type != 0x6) return "a dictionary key is not a string";
        std::uint64_t elements = 0;
        std::size_t content = 0;
        if (auto problem = count(at, elements, content)) return problem;
        if (auto problem = fits(content, elements, type == 0x6 ? 2 : 1)) return problem;
        const auto text = bytes_.substr(content, static_cast<std::size_t>(elements) * (type == 0x6 ? 2 : 1));
        if (type == 0x5 && text.find('\0') != std::string_view::npos) return "a dictionary key holds a NUL character";
        if (type == 0x6) {
            for (std::size_t unit = 0; unit < text.size(); unit += 2)
                if (text[unit] == '\0' && text[unit + 1] == '\0') return "a dictionary key holds a NUL character";
        }
        keyChecked_[index] = true;
        return std::nullopt;
    }

    // Adds a finished child to its parent: the parent is one level above the child's deepest
    // value and holds all of its values.
    std::optional<std::string> fold(Frame& parent, std::uint64_t child) {
        height_[parent.index] = std::max<std::uint32_t>(height_[parent.index], height_[child] + 1);
        expanded_[parent.index] += expanded_[child];
        if (expanded_[parent.index] > maximumValues) return "the property list expands to too many values";
        return std::nullopt;
    }

    // Depth first from the top object with an explicit stack; each object is decoded once and
    // its depth and value count are kept, so shared objects cost nothing more and a reference
    // back to an open object (a cycle) is found.
    std::optional<std::string> walk(std::uint64_t top) {
        std::vector<Frame> stack;
        auto enter = [&](std::uint64_t index) -> std::optional<std::string> {
            BinaryObject object;
            if (auto problem = decode(index, object)) return problem;
            expanded_[index] = 1;
            if (object.referenceCount == 0) {
                state_[index] = State::done;
                return std::nullopt;
            }
            if (stack.size() >= static_cast<std::size_t>(maximumNesting)) return "the property list is nested too deeply";
            state_[index] = State::open;
            stack.push_back(Frame{index, object});
            return std::nullopt;
        };
        if (auto problem = enter(top)) return problem;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.nextReference == frame.object.referenceCount) {
                const std::uint64_t finished = frame.index;
                state_[finished] = State::done;
                stack.pop_back();
                if (!stack.empty()) {
                    if (auto problem = fold(stack.back(), finished)) return problem;
                }
                continue;
            }
            const std::uint64_t position = frame.nextReference++;
            std::uint64_t child = 0;
            if (auto problem = reference(frame, position, child)) return problem;
            if (frame.object.dictionary && position < frame.object.referenceCount / 2) {
                if (auto problem = checkKey(child)) return problem;
                if (++expanded_[frame.index] > maximumValues) return "the property list expands to too many values";
                continue;
            }
            switch (state_[child]) {
            case State::open:
                return "an object contains itself";
            case State::done:
                if (auto problem = fold(frame, child)) return problem;
                break;
            case State::unvisited: {
                const std::size_t depth = stack.size();
                if (auto problem = enter(child)) return problem;
                // A value without children is finished at once; a container was pushed and is
                // folded into `frame` when it is finished.
                if (stack.size() == depth) {
                    if (auto problem = fold(stack.back(), child)) return problem;
                }
                break;
            }
            }
        }
        if (height_[top] > static_cast<std::uint32_t>(maximumNesting)) return "the property list is nested too deeply";
        return std::nullopt;
    }

    std::string_view bytes_;
    std::size_t offsetWidth_ = 0;
    std::size_t referenceWidth_ = 0;
    std::uint64_t objectCount_ = 0;
    std::size_t objectsEnd_ = 0;
    std::vector<State> state_;
    std::vector<bool> keyChecked_;
    std::vector<std::uint32_t> height_;
    std::vector<std::uint64_t> expanded_;
};

// ---- XML form ------------------------------------------------------------------------------
//
// libplist's XML reader is strict: between tags only white space is allowed, a tag's attributes
// may hold '>' only inside double quotes, and text appears only inside value elements, where it
// may hold comments and CDATA sections but no other markup. The scan reads the same way and
// refuses what libplist would refuse, so the nesting it counts is the nesting libplist builds.

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class XmlScanner {
public:
    explicit XmlScanner(std::string_view bytes) : text_(bytes) {}

    std::optional<std::string> run() {
        int open = 0;
        for (;;) {
            while (position_ < text_.size() && isXmlSpace(text_[position_])) ++position_;
            if (position_ >= text_.size()) return std::nullopt;
            if (text_[position_] != '<') return "text appears outside a value";
            ++position_;
            if (startsWith("?")) {
                if (!skipPast("?>", true)) return "a processing instruction is not closed";
                continue;
            }
            if (startsWith("!--")) {
                if (!skipPast("-->", false)) return "a comment is not closed";
                continue;
            }
            if (startsWith("!DOCTYPE")) {
                if (auto problem = skipDoctype()) return problem;
                continue;
            }
            if (startsWith("!")) return "unknown markup appears outside a value";
            std::string_view name;
            bool selfClosing = false;
            if (auto problem = readTag(name, selfClosing)) return problem;
            if (name == "plist" || name == "/plist") continue;
            if (name == "/dict" || name == "/array") {
                if (open > 0) --open;
                continue;
            }
            if (name.starts_with("/")) return "a closing tag does not match";
            // A value at the depth of `open` containers.
            if (open > maximumNesting) return "the property list is nested too deeply";
            if (name == "dict" || name == "array") {
                if (!selfClosing) ++open;
                continue;
            }
            if (!selfClosing) {
                if (auto problem = skipValueText(name)) return problem;
            }
        }
    }

private:
    bool startsWith(std::string_view prefix) const { return text_.substr(position_).starts_with(prefix); }

    // Moves past the next `marker`; inside processing instructions and tags a double-quoted
    // stretch is skipped whole, as libplist does.
    bool skipPast(std::string_view marker, bool skipQuotes) {
        while (position_ < text_.size()) {
            if (skipQuotes && text_[position_] == '"') {
                const auto close = text_.find('"', position_ + 1);
                if (close == std::string_view::npos) return false;
                position_ = close + 1;
                continue;
            }
            if (startsWith(marker)) {
                position_ += marker.size();
                return true;
            }
            ++position_;
        }
        return false;
    }

    // <!DOCTYPE plist PUBLIC "..." "..."> as property lists carry it. An internal subset ("[")
    // declares entities and elements, which property lists never need and which would make the
    // scan guess where libplist resumes: refused.
    std::optional<std::string> skipDoctype() {
        while (position_ < text_.size()) {
            const char c = text_[position_];
            if (c == '"') {
                const auto close = text_.find('"', position_ + 1);
                if (close == std::string_view::npos) break;
                position_ = close + 1;
                continue;
            }
            if (c == '[') return "the document type declares an internal subset";
            ++position_;
            if (c == '>') return std::nullopt;
        }
        return "the document type declaration is not closed";
    }

    // After "<": the tag name up to white space or the end of the tag, then attributes up to
    // ">" (double-quoted values skipped); "/>" closes the element at once.
    std::optional<std::string> readTag(std::string_view& name, bool& selfClosing) {
        const std::size_t begin = position_;
        while (position_ < text_.size() && !isXmlSpace(text_[position_]) && text_[position_] != '<' &&
               text_[position_] != '>')
            ++position_;
        name = text_.substr(begin, position_ - begin);
        while (position_ < text_.size() && text_[position_] != '<' && text_[position_] != '>') {
            if (text_[position_] == '"') {
                const auto close = text_.find('"', position_ + 1);
                if (close == std::string_view::npos) return "a tag is not closed";
                position_ = close;
            }
            ++position_;
        }
        if (position_ >= text_.size() || text_[position_] != '>') return "a tag is not closed";
        selfClosing = text_[position_ - 1] == '/';
        if (selfClosing && name.ends_with("/")) name.remove_suffix(1);
        ++position_;
        return std::nullopt;
    }

    // The text of a value element up to its closing tag, with comments and CDATA sections.
    std::optional<std::string> skipValueText(std::string_view name) {
        for (;;) {
            const auto next = text_.find('<', position_);
            if (next == std::string_view::npos) return "a value is not closed";
            position_ = next + 1;
            if (startsWith("!--")) {
                if (!skipPast("-->", false)) return "a comment is not closed";
                continue;
            }
            if (startsWith("![CDATA[")) {
                if (!skipPast("]]>", false)) return "a CDATA section is not closed";
                continue;
            }
            if (!startsWith("/")) return "markup appears inside a value";
            ++position_;
            if (!startsWith(name)) return "a closing tag does not match";
            position_ += name.size();
            while (position_ < text_.size() && isXmlSpace(text_[position_])) ++position_;
            if (position_ >= text_.size() || text_[position_] != '>') return "a closing tag does not match";
            ++position_;
            return std::nullopt;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

} // namespace

std::optional<std::string> binaryProblem(std::string_view bytes) { return BinaryChecker(bytes).run(); }

std::optional<std::string> xmlProblem(std::string_view bytes) { return XmlScanner(bytes).run(); }

} // namespace corvane::PropertyListStructureCheck
