#include "CorvaneCore/Foundation/StoreJournal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/StoreWriteFailures.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::StoreJournal {

std::filesystem::path pathFor(const std::filesystem::path& store) {
    auto journal = store;
    journal += ".journal";
    return journal;
}

void appendLine(const std::filesystem::path& store, std::string_view compactJson) {
    const auto journal = pathFor(store);
    UniqueFileDescriptor fd(::open(journal.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        const int error = errno;
        StoreFile::noteWriteFailed(store, error);
        throw FileOperationError("open the journal", journal, error);
    }
    std::string line;
    line.reserve(compactJson.size() + 1);
    line.append(compactJson).push_back('\n');
    // One call: a process killed after it returns has its line in the file (the page cache
    // outlives the process), one killed before has none. Only a short write (a full disk) is retried.
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd.get(), rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            StoreFile::noteWriteFailed(store, error);
            throw FileOperationError("write", journal, error);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    StoreFile::noteWritten(store);
}

Lines readLines(const std::filesystem::path& store) noexcept {
    Lines result;
    const auto raw = StoreFile::readBytes(pathFor(store), maximumBytes);
    if (raw.state == StoreFile::State::missing) return result;
    result.present = true;
    if (raw.state != StoreFile::State::decoded) {
        result.usable = false;
        return result;
    }
    try {
        std::string_view text = raw.bytes;
        for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
            if (end > 0) result.lines.emplace_back(text.substr(0, end));
            text.remove_prefix(end + 1);
        }
        // What follows the last newline is a line whose write never finished.
    } catch (...) {
        result.usable = false;
    }
    return result;
}

void finishFold(const std::filesystem::path& store, bool usable) {
    const auto journal = pathFor(store);
    if (!usable) {
        StoreFile::moveAside(journal);
        return;
    }
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) throw FileOperationError("remove", journal, errno);
}

} // namespace corvane::StoreJournal
