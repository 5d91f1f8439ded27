#include "CorvaneApp/ModuleScreen/OneLineText.hpp"

namespace corvane::app {

std::string oneLineText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            // CR LF is one break.
            if (c == '\r' && index + 1 < text.size() && text[index + 1] == '\n') ++index;
            out += ' ';
        } else if (text.substr(index, 2) == "\xC2\x85") {
            out += ' ';
            index += 1;
        } else if (text.substr(index, 3) == "\xE2\x80\xA8" || text.substr(index, 3) == "\xE2\x80\xA9") {
            out += ' ';
            index += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace corvane::app
