#include "CorvaneCore/Apps/RecentlyUsedApplications.hpp"

#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::RecentlyUsedApplications {
namespace {

constexpr std::int64_t kListMaximumBytes = 16 * 1024 * 1024;

// The five predefined entities and numeric ones; anything else stays as written.
std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '&') {
            out += text[at];
            continue;
        }
        const auto end = text.find(';', at);
        if (end == std::string_view::npos) {
            out += text.substr(at);
            break;
        }
        const std::string_view entity = text.substr(at + 1, end - at - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.starts_with('#') && entity.size() > 1) {
            unsigned code = 0;
            const bool hex = entity.size() > 2 && (entity[1] == 'x' || entity[1] == 'X');
            const auto digits = entity.substr(hex ? 2 : 1);
            const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (error != std::errc() || ptr != digits.data() + digits.size() || code == 0 || code > 0x7F) {
                out += text.substr(at, end - at + 1); // only ASCII matters for program names
            } else {
                out += static_cast<char>(code);
            }
        } else {
            out += text.substr(at, end - at + 1);
        }
        at = end;
    }
    return out;
}

// The value of `name="…"` (or '…') inside one tag's text.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = 0; (at = tag.find(name, at)) != std::string_view::npos; at += name.size()) {
        if (at > 0 && tag[at - 1] != ' ' && tag[at - 1] != '\t' && tag[at - 1] != '\n' && tag[at - 1] != '\r') continue;
        std::size_t next = at + name.size();
        while (next < tag.size() && tag[next] == ' ') ++next;
        if (next >= tag.size() || tag[next] != '=') continue;
        ++next;
        while (next < tag.size() && tag[next] == ' ') ++next;
        if (next >= tag.size() || (tag[next] != '"' && tag[next] != '\'')) continue;
        const char quote = tag[next];
        const auto close = tag.find(quote, next + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return unescaped(tag.substr(next + 1, close - next - 1));
    }
    return std::nullopt;
}

// "2026-12-01T10:00:00.123456Z": the fraction is dropped.
std::optional<Date> parseModified(std::string text) {
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        auto end = dot + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        text.erase(dot, end - dot);
    }
    return parseISO8601(text);
}

// The program of a registered command: the first word, unquoted, its file name.
std::string commandProgram(std::string_view exec) {
    while (!exec.empty() && (exec.front() == ' ' || exec.front() == '\'' || exec.front() == '"')) exec.remove_prefix(1);
    const auto end = exec.find_first_of(" '\"");
    std::string_view program = exec.substr(0, end);
    if (const auto slash = program.rfind('/'); slash != std::string_view::npos) program.remove_prefix(slash + 1);
    return std::string(program);
}

void note(LastUses& uses, const std::string& key, Date when) {
    if (key.empty()) return;
    const auto [found, inserted] = uses.try_emplace(key, when);
    if (!inserted && found->second < when) found->second = when;
}

} // namespace

LastUses parse(std::string_view xbel) {
    LastUses uses;
    constexpr std::string_view opening = "<bookmark:application";
    for (std::size_t at = 0; (at = xbel.find(opening, at)) != std::string_view::npos;) {
        const auto end = xbel.find('>', at);
        if (end == std::string_view::npos) break;
        const std::string_view tag = xbel.substr(at + opening.size(), end - at - opening.size());
        at = end;
        if (tag.empty() || (tag.front() != ' ' && tag.front() != '\t' && tag.front() != '\n' && tag.front() != '\r')) {
            continue; // <bookmark:applications>
        }
        std::optional<Date> when;
        if (const auto modified = attribute(tag, "modified")) when = parseModified(*modified);
        if (!when) {
            if (const auto stamp = attribute(tag, "timestamp")) {
                long long seconds = 0;
                const auto [ptr, error] = std::from_chars(stamp->data(), stamp->data() + stamp->size(), seconds);
                if (error == std::errc() && ptr == stamp->data() + stamp->size() && seconds > 0) {
                    when = dateFromUnixSeconds(seconds);
                }
            }
        }
        if (!when) continue;
        if (const auto name = attribute(tag, "name")) note(uses, *name, *when);
        if (const auto exec = attribute(tag, "exec")) note(uses, commandProgram(*exec), *when);
    }
    return uses;
}

LastUses read(const std::filesystem::path& file) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(file.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(file.c_str(), flags);
    const UniqueFileDescriptor descriptor(fd);
    struct stat info {};
    if (!descriptor.valid() || ::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};

    struct Cached {
        std::filesystem::path file;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        std::int64_t modifiedNanoseconds = 0;
        std::shared_ptr<const LastUses> uses;
    };
    static std::mutex mutex;
    static Cached cached;
    const std::int64_t modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    {
        std::lock_guard lock(mutex);
        if (cached.uses && cached.file == file && cached.device == info.st_dev && cached.inode == info.st_ino &&
            cached.size == info.st_size && cached.modifiedNanoseconds == modified) {
            return *cached.uses;
        }
    }
    LastUses uses;
    try {
        uses = parse(BoundedDataReader::read(descriptor.get(), kListMaximumBytes));
    } catch (const std::exception&) {
        return {};
    }
    std::lock_guard lock(mutex);
    cached = Cached{file, info.st_dev, info.st_ino, info.st_size, modified, std::make_shared<const LastUses>(uses)};
    return uses;
}

std::optional<Date> lastUse(const LastUses& uses, std::initializer_list<std::string_view> names) {
    std::optional<Date> latest;
    for (const auto name : names) {
        if (name.empty()) continue;
        const auto found = uses.find(name);
        if (found != uses.end() && (!latest || *latest < found->second)) latest = found->second;
    }
    return latest;
}

} // namespace corvane::RecentlyUsedApplications
