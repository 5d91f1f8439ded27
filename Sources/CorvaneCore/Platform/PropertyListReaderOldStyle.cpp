// The old text form of property lists (NeXT/OpenStep style), still found in older preference
// files, launch items and bundles. A recursive-descent reader over the raw bytes: quoted strings
// pass their bytes through unchanged (UTF-8 text stays UTF-8), escapes become UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane::PropertyListReader {

namespace {

// Turns the text of an old-style property list into a PropertyListValue, or into an error message
// with a line number. parseOldStyle makes one parser per call, and parseDocument reads a root
// value, falling back to bare key and value pairs when a string is followed by more text. The
// parse functions call one another recursively and share one read position, so each expects it on
// a particular character and leaves it just past what it consumed. Blanks and comments are skipped
// between tokens, not by the token readers. The first failure is stored and every level above
// returns an empty optional.
bool isUnquotedCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '/' || c == ':' || c == '.' || c == '-';
}

// Gives -1 for anything that is not a hex digit, so callers must test for a negative result before
// doing arithmetic with it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string describe(char c) {
    // The unsigned conversion matters where char is signed: a byte such as 0xC3 would otherwise be
    // negative and index outside kDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) return std::string("character '") + c + "'";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

// Appends one to four bytes depending on the size of the code point: 0xE9 becomes C3 A9 and 0x20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    // Surrogates and values past the Unicode range have no valid UTF-8 form, so the replacement
    // character is written and parsing goes on without an error.
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Holds a view, not a copy, so the text must outlive the parser. The position moves forward except
// in two places that rewind it: the strings-file retry and an unpaired surrogate escape. An
// instance is good for one parseDocument call, since neither position nor error is reset.
class OldStyleParser {
public:
    explicit OldStyleParser(std::string_view text) : text_(text) {
        // Starting past the byte order mark, rather than trimming the text, also makes the retry
        // in parseDocument begin after it.
        if (text_.substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark) position_ = utf8ByteOrderMark.size();
    }

    // Text with nothing but blanks and comments gives an empty dictionary, not an error.
    std::optional<PropertyListValue> parseDocument() {
        const std::size_t begin = position_;
        if (!skipBlanksAndComments()) {
            // A false result from the skip means either the end of the text or an unclosed
            // comment; without this test the latter would pass as an empty document.
            if (failed()) return std::nullopt;
            return PropertyListValue{PropertyListDictionary{}};
        }
        auto value = parseValue(0);
        if (!value) return std::nullopt;
        if (!skipBlanksAndComments()) {
            if (failed()) return std::nullopt;
            return value;
        }
        // More text after one string: the strings-file form, pairs without the braces.
        if (!value->string()) return fail("unexpected text after the property list");
        // For `"a" = "b";` the first pass reads "a", stops at the "=" and starts again here, so
        // that "a" is read as a key. Junk after a lone string is therefore reported as a
        // dictionary error.
        position_ = begin;
        return parseDictionaryContent(0, false);
    }

    const std::string& error() const { return error_; }

private:
    bool failed() const { return !error_.empty(); }

    // Returning nullopt_t lets any function with an optional result write `return fail(...)`. A
    // non-empty error_ is what marks failure, and a later call leaves the first message in place.
    std::nullopt_t fail(const std::string& reason) {
        if (error_.empty()) {
            int line = 1;
            for (std::size_t index = 0; index < position_ && index < text_.size(); ++index) {
                if (text_[index] == '\n') ++line;
            }
            error_ = "The old-style property list is malformed: " + reason + " on line " + std::to_string(line) + ".";
        }
        return std::nullopt;
    }

    bool atEnd() const { return position_ >= text_.size(); }
    // Does no bounds check; callers must have ruled out the end of the text first.
    char current() const { return text_[position_]; }

    // Moves past white space and comments; true when a character follows. An unterminated
    // block comment records an error and gives false.
    bool skipBlanksAndComments() {
        while (!atEnd()) {
            const char c = current();
            if (isAsciiWhitespace(c)) {
                ++position_;
            } else if (c == '/' && position_ + 1 < text_.size() && text_[position_ + 1] == '/') {
                const auto end = text_.find('\n', position_);
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (c == '/' && position_ + 1 < text_.size() && text_[position_ + 1] == '*') {
                const auto end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos) {
                    fail("a comment is not closed");
                    return false;
                }
                position_ = end + 2;
            } else {
                return true;
            }
        }
        return false;
    }

    // Needs a character at the position, so callers skip blanks first. Opening brackets are
    // consumed here, while parseQuoted receives the position still on its quote.
    std::optional<PropertyListValue> parseValue(int depth) {
        // Bounds the recursion, so deeply nested input ends in an error instead of exhausting the
        // stack. The limit itself is still accepted; one level more is refused.
        if (depth > maximumNesting) return fail("values are nested too deeply");
        const char c = current();
        switch (c) {
        case '{':
            ++position_;
            return parseDictionaryContent(depth + 1, true);
        case '(':
            ++position_;
            return parseArray(depth + 1);
        case '<':
            ++position_;
            return parseData();
        case '"':
        case '\'': {
            auto text = parseQuoted(c);
            if (!text) return std::nullopt;
            return PropertyListValue{std::move(*text)};
        }
        default:
            // Unquoted text is always a string: 42 gives "42", with no conversion to a number.
            if (isUnquotedCharacter(c)) return PropertyListValue{parseUnquoted()};
            return fail("unexpected " + describe(c));
        }
    }

    // The entries of a dictionary after its "{" (braced) or of a whole strings file (not braced).
    std::optional<PropertyListValue> parseDictionaryContent(int depth, bool braced) {
        PropertyListDictionary entries;
        for (;;) {
            if (!skipBlanksAndComments()) {
                if (failed()) return std::nullopt;
                if (braced) return fail("a dictionary is missing its closing '}'");
                return PropertyListValue{std::move(entries)};
            }
            // Without an opening brace, a "}" is not an end marker and falls through to the key
            // check, which refuses it.
            if (braced && current() == '}') {
                ++position_;
                return PropertyListValue{std::move(entries)};
            }
            const char first = current();
            // Only characters that make parseValue return a string get past this test, which is
            // what allows key->string() to be dereferenced below without a check.
            if (first != '"' && first != '\'' && !isUnquotedCharacter(first)) {
                return fail("a dictionary key must be a string");
            }
            auto key = parseValue(depth);
            if (!key) return std::nullopt;
            if (!skipBlanksAndComments()) {
                if (failed()) return std::nullopt;
                return fail("a dictionary entry is missing its value");
            }
            PropertyListValue value;
            if (current() == '=') {
                ++position_;
                if (!skipBlanksAndComments()) {
                    if (failed()) return std::nullopt;
                    return fail("a dictionary entry is missing its value");
                }
                auto parsed = parseValue(depth);
                if (!parsed) return std::nullopt;
                value = std::move(*parsed);
                if (!skipBlanksAndComments()) {
                    if (failed()) return std::nullopt;
                    return fail("a dictionary entry is missing its ';'");
                }
            } else if (current() == ';') {
                // Copied rather than moved, because the key is still needed for the insertion. The
                // ";" is left in place for the shared check below.
                value = *key;  // `"key";` is short for `"key" = "key";`
            } else {
                return fail("a dictionary key is followed by neither '=' nor ';'");
            }
            // The last entry needs its ";" too: `{ a = b }` is refused.
            if (current() != ';') return fail("a dictionary entry is missing its ';'");
            ++position_;
            // When a key occurs twice, the later value replaces the earlier one.
            entries.insert_or_assign(*key->string(), std::move(value));
        }
    }

    // The elements after "(": values separated by ",", a trailing "," allowed.
    std::optional<PropertyListValue> parseArray(int depth) {
        PropertyListArray items;
        for (;;) {
            if (!skipBlanksAndComments()) {
                if (failed()) return std::nullopt;
                return fail("an array is missing its closing ')'");
            }
            if (current() == ')') {
                ++position_;
                return PropertyListValue{std::move(items)};
            }
            auto item = parseValue(depth);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
            if (!skipBlanksAndComments()) {
                if (failed()) return std::nullopt;
                return fail("an array is missing its closing ')'");
            }
            if (current() == ',') {
                ++position_;
            } else if (current() != ')') {
                return fail("array elements must be separated by ','");
            }
        }
    }

    // Hex digit pairs after "<", white space between pairs, up to ">".
    std::optional<PropertyListValue> parseData() {
        std::string bytes;
        while (!atEnd()) {
            const char c = current();
            if (c == '>') {
                ++position_;
                return PropertyListValue{PropertyListData{std::move(bytes)}};
            }
            if (isAsciiWhitespace(c)) {
                ++position_;
                continue;
            }
            const int high = hexValue(c);
            // A missing second digit counts as invalid, so "<0a1>" fails at the "1" because ">" is
            // no digit. Blanks may separate pairs but not split one, and comments are not
            // recognised inside data.
            const int low = position_ + 1 < text_.size() ? hexValue(text_[position_ + 1]) : -1;
            if (high < 0 || low < 0) return fail("data holds something other than pairs of hex digits");
            // For "1F" this is 1 * 16 + 15 = 31, stored as a single byte.
            bytes += static_cast<char>(high * 16 + low);
            position_ += 2;
        }
        return fail("data is missing its closing '>'");
    }

    // Slashes belong to the unquoted set, so a "//" in the middle of a word stays part of it; it
    // starts a comment only where a new token could begin.
    std::string parseUnquoted() {
        const std::size_t begin = position_;
        while (!atEnd() && isUnquotedCharacter(current())) ++position_;
        return std::string(text_.substr(begin, position_ - begin));
    }

    // Only the quote that opened the string closes it; the other kind is ordinary text, and so are
    // line breaks.
    std::optional<std::string> parseQuoted(char quote) {
        ++position_;
        std::string out;
        while (!atEnd()) {
            const char c = current();
            ++position_;
            if (c == quote) return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // appendEscape reads a character unconditionally, so a backslash at the very end of
            // the text has to leave the loop first.
            if (atEnd()) break;
            if (!appendEscape(out)) return std::nullopt;
        }
        return fail("a quoted string is not closed");
    }

    // The escape after a backslash.
    bool appendEscape(std::string& out) {
        const char c = current();
        ++position_;
        switch (c) {
        case 'a': out += '\a'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'v': out += '\v'; return true;
        case 'U': {
            if (atEnd() || hexValue(current()) < 0) {
                out += 'U';  // no digits: the letter stands for itself
                return true;
            }
            auto unit = hexUnit();
            // Characters above 0xFFFF are written as two consecutive escapes: D83D and DE00
            // combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(position_, 2) == "\\U") {
                const std::size_t saved = position_;
                position_ += 2;
                const auto low = hexUnit();
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    return true;
                }
                // The second escape was not a low surrogate, so it is given back to be read on its
                // own; the lone first half becomes the replacement character.
                position_ = saved;
            }
            appendUtf8(out, unit);
            return true;
        }
        default:
            if (c >= '0' && c <= '7') {
                std::uint32_t value = static_cast<std::uint32_t>(c - '0');
                // One digit is already taken, so at most two more follow: "\351" is 3 * 64 + 5 * 8
                // + 1 = 233, and in "\1234" the 4 is plain text.
                for (int digits = 1; digits < 3 && !atEnd() && current() >= '0' && current() <= '7'; ++digits) {
                    value = value * 8 + static_cast<std::uint32_t>(current() - '0');
                    ++position_;
                }
                // Octal escapes above 127 name characters of the old 8-bit encoding; their
                // Latin-1 reading is kept, as valid UTF-8.
                appendUtf8(out, value);
                return true;
            }
            out += c;  // \" \' \\ and any other character stand for themselves
            return true;
        }
    }

    // Up to four hex digits after "\U" (the caller has seen at least one).
    std::uint32_t hexUnit() {
        std::uint32_t value = 0;
        for (int digits = 0; digits < 4 && !atEnd() && hexValue(current()) >= 0; ++digits) {
            value = value * 16 + static_cast<std::uint32_t>(hexValue(current()));
            ++position_;
        }
        return value;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::string error_;
};

} // namespace

std::optional<PropertyListValue> parseOldStyle(std::string_view text, std::string& errorDescription) {
    OldStyleParser parser(text);
    auto value = parser.parseDocument();
    // Success clears whatever message the caller's string held before. The error is copied out
    // because the parser ends with this call.
    errorDescription = value ? std::string() : parser.error();
    return value;
}

} // namespace corvane::PropertyListReader
