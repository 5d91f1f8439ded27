#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

std::filesystem::path privateRuntimeFolder(const std::map<std::string, std::string>& environment) {
    if (const auto found = environment.find("XDG_RUNTIME_DIR");
        found != environment.end() && found->second.starts_with('/')) {
        return std::filesystem::path(found->second) / "corvane";
    }
    std::filesystem::path temporary = "/tmp";
    if (const auto found = environment.find("TMPDIR"); found != environment.end() && found->second.starts_with('/')) {
        temporary = found->second;
    }
    return temporary / ("corvane-" + std::to_string(::getuid()));
}

std::filesystem::path privateRuntimeFolder() {
    std::map<std::string, std::string> environment;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (const char* value = std::getenv(name)) environment.emplace(name, value);
    }
    return privateRuntimeFolder(environment);
}

std::optional<std::string> preparePrivateRuntimeFolder(const std::filesystem::path& folder, std::string_view noun) {
    const std::string named = "The " + std::string(noun) + " " + folder.string();
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return "Could not create the " + std::string(noun) + " " + folder.string() + ": " + std::strerror(errno) + ".";
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return "Could not inspect the " + std::string(noun) + " " + folder.string() + ": " + std::strerror(errno) + ".";
    }
    if (S_ISLNK(info.st_mode)) return named + " is a symbolic link.";
    if (!S_ISDIR(info.st_mode)) return named + " is not a folder.";
    if (info.st_uid != ::getuid()) return named + " belongs to another user.";
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) return named + " is open to other users.";
    return std::nullopt;
}

} // namespace corvane
