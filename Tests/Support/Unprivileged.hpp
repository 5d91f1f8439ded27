#pragma once

// Running a piece of code as an unprivileged user: folder permissions mean nothing to root, and
// the tests may run as root.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace corvane::testing {

// Runs `body` in a child process as the unprivileged user 65534 when this process is root (in
// this process otherwise) and returns the text it produced; `tree` is opened up for reading.
inline std::string runUnprivileged(const std::filesystem::path& tree, const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    ::chmod(tree.c_str(), 0755);
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string text = (::setgid(65534) == 0 && ::setuid(65534) == 0) ? body() : "could not drop privileges";
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = ::write(fds[1], data, left);
            if (written <= 0) break;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(count));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

} // namespace corvane::testing
