#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"

#include <cstdlib>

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

} // namespace corvane
