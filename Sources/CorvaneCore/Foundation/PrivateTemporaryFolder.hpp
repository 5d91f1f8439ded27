#pragma once

// A folder of our own in the temporary folder: made with mkdtemp under a random name, so no other
// user can name, pre-create or link it, and readable by its owner only (0700). Removed with its
// content when the object goes; the removal never follows a link out of it.

#include <filesystem>
#include <string_view>

namespace corvane {

class PrivateTemporaryFolder {
public:
    // "<temporary folder>/<prefix>-XXXXXX". Throws CorvaneError when it cannot be made.
    explicit PrivateTemporaryFolder(std::string_view prefix);
    ~PrivateTemporaryFolder();
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace corvane
