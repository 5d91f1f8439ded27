#pragma once

// The error thrown when the operating system refuses a file operation (open, read, write,
// rename, folder creation, lock). It keeps the errno value so callers can tell a missing file
// from a refused one; what() is a full sentence naming the operation, the path and the reason.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

class FileOperationError : public CorvaneError {
public:
    // operation is a verb phrase such as "open" or "create the folder".
    FileOperationError(const std::string& operation, const std::filesystem::path& path, int code)
        : CorvaneError("Could not " + operation + " \"" + path.string() + "\": " + std::strerror(code) + "."),
          code_(code), path_(path) {}

    int code() const noexcept { return code_; }
    const std::filesystem::path& path() const noexcept { return path_; }
    bool isNotFound() const noexcept { return code_ == ENOENT; }

private:
    int code_;
    std::filesystem::path path_;
};

} // namespace corvane
