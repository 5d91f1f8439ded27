/*
 * Turns an ordered value tree into an XML property list held in one string. The entry point hands
 * the root to a writer object, which picks an overload for each value's type and recurses into
 * containers, appending to one shared buffer as it goes. Text that XML cannot carry makes its call
 * return false; that false travels up through the enclosing containers, and the caller gets no
 * document. The fixed opening and closing text is added only once the whole tree has succeeded.
 */
#include "CorvaneCore/Platform/PropertyListWriter.hpp"

#include <string_view>

#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane::PropertyListWriter {

namespace {

constexpr std::string_view kPropertyListWriterPrologue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kPropertyListWriterEpilogue = "</plist>\n";

// Well-formed UTF-8 made only of XML 1.0 characters: no C0 control other than tab, line feed and
// carriage return, and neither U+FFFE nor U+FFFF.
bool isWritablePropertyListText(std::string_view text) {
    // The byte tests below depend on this check: in well-formed UTF-8 a byte under 0x20 is a whole
    // character, and 0xEF starts a three-byte one.
    if (!isValidUtf8(text)) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            // The mask 0xFE drops the lowest bit, so BE and BF both compare equal to BE and one
            // test covers both characters.
            return false;
        }
    }
    return true;
}

class PropertyListXmlWriter {
public:
    bool write(const OrderedPropertyListValue& value, int level) {
        return std::visit([&](const auto& content) { return writeContent(content, level); }, value.storage);
    }

    std::string take() { return std::move(out_); }

private:
    void line(int level, std::string_view text) {
        out_.append(static_cast<std::size_t>(level), '\t');
        out_ += text;
        out_ += '\n';
    }

    bool element(int level, std::string_view tag, std::string_view text) {
        // Tested before anything is appended, so a refused text leaves no half-written element.
        if (!isWritablePropertyListText(text)) return false;
        out_.append(static_cast<std::size_t>(level), '\t');
        out_ += '<';
        out_ += tag;
        out_ += '>';
        for (const char c : text) {
            switch (c) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            // A reader turns a literal carriage return into a line feed; the reference keeps it.
            case '\r': out_ += "&#13;"; break;
            default: out_ += c;
            }
        }
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
        return true;
    }

    bool writeContent(bool value, int level) {
        line(level, value ? "<true/>" : "<false/>");
        return true;
    }

    bool writeContent(std::int64_t value, int level) { return element(level, "integer", std::to_string(value)); }

    bool writeContent(const std::string& value, int level) { return element(level, "string", value); }

    bool writeContent(const OrderedPropertyListArray& values, int level) {
        if (values.empty()) {
            line(level, "<array/>");
            return true;
        }
        line(level, "<array>");
        for (const auto& value : values) {
            // A false leaves "<array>" in out_ without its closing tag; xml() does not take the
            // buffer in that case.
            if (!write(value, level + 1)) return false;
        }
        line(level, "</array>");
        return true;
    }

    // One key "a" holding true at level 0 gives "<dict>", then "<key>a</key>" and "<true/>" with
    // one tab each, then "</dict>".
    bool writeContent(const OrderedPropertyListDictionary& entries, int level) {
        if (entries.empty()) {
            line(level, "<dict/>");
            return true;
        }
        line(level, "<dict>");
        for (const auto& [key, value] : entries) {
            if (!element(level + 1, "key", key) || !write(value, level + 1)) return false;
        }
        line(level, "</dict>");
        return true;
    }

    std::string out_;
};

} // namespace

std::optional<std::string> xml(const OrderedPropertyListValue& root) {
    PropertyListXmlWriter writer;
    if (!writer.write(root, 0)) return std::nullopt;
    std::string document(kPropertyListWriterPrologue);
    document += writer.take();
    document += kPropertyListWriterEpilogue;
    return document;
}

} // namespace corvane::PropertyListWriter
