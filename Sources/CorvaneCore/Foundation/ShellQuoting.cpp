#include "CorvaneCore/Foundation/ShellQuoting.hpp"

#include <cstddef>

#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {
namespace {

// The code point of a well-formed sequence of `length` bytes.
char32_t codePointOf(std::string_view bytes, std::size_t start, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[start + i])); };
    switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

bool isPrintable(char32_t point) {
    if (point < 0x20 || point == 0x7F) return false;
    if (point >= 0x80 && point < 0xA0) return false;
    return point != 0x2028 && point != 0x2029;
}

// The well-formed printable character at `start`: its length, or 0 when it must be escaped.
std::size_t printableLength(std::string_view bytes, std::size_t start) {
    const std::size_t length = wellFormedUtf8Length(bytes, start);
    return length > 0 && isPrintable(codePointOf(bytes, start, length)) ? length : 0;
}

// Whether a single-byte character reads the same inside double quotes as the GNU tools take it:
// no expansion ($, `), no escape (\), no history (!), nothing a shell treats specially.
bool sameInDoubleQuotes(char c, std::size_t position, std::size_t size) {
    switch (c) {
    case '!': case '"': case '$': case '&': case '(': case ')': case '*': case ';': case '<': case '=':
    case '>': case '[': case '^': case '`': case '|': case '?': case '\\':
        return false;
    case '#': case '~': return position == 0;
    case '{': case '}': return size == 1;
    default: return true;
    }
}

// A name holding a single quote reads better in double quotes when nothing else in it needs care.
bool prefersDoubleQuotes(std::string_view name) {
    if (name.find('\'') == std::string_view::npos) return false;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = printableLength(name, i);
        if (length == 0) return false;
        if (length == 1 && !sameInDoubleQuotes(name[i], i, name.size())) return false;
        i += length;
    }
    return true;
}

void appendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default:
        out += '\\';
        out += static_cast<char>('0' + ((byte >> 6) & 7));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

} // namespace

std::string shellQuoted(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    if (prefersDoubleQuotes(name)) {
        out += '"';
        out += name;
        out += '"';
        return out;
    }
    out += '\'';
    bool escaping = false; // inside $'...'
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = printableLength(name, i);
        if (length == 0) {
            if (!escaping) out += "'$'";
            escaping = true;
            appendEscape(out, static_cast<unsigned char>(name[i]));
            ++i;
            continue;
        }
        if (name[i] == '\'') {
            out += "'\\''";
            escaping = false;
        } else {
            if (escaping) out += "''";
            escaping = false;
            out += name.substr(i, length);
        }
        i += length;
    }
    out += '\'';
    return out;
}

std::string withControlsHidden(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        const std::size_t length = printableLength(message, i);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        out += message.substr(i, length);
        i += length;
    }
    return out;
}

} // namespace corvane
