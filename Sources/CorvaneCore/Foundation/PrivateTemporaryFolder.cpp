#include "CorvaneCore/Foundation/PrivateTemporaryFolder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

PrivateTemporaryFolder::PrivateTemporaryFolder(std::string_view prefix) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw CorvaneError("Could not create a private temporary folder: " + std::string(std::strerror(errno)) + ".");
    }
    // mkdtemp already makes it 0700; say so explicitly whatever the umask.
    ::chmod(pattern.c_str(), S_IRWXU);
    path_ = pattern;
}

PrivateTemporaryFolder::~PrivateTemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // removes links themselves, never their targets
}

} // namespace corvane
