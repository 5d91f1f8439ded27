// The checks the command-line tests share, compiled once.

#include "BenchCommandTest.hpp"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/Base64.hpp"

namespace corvane {

// Whether any "<key>Base64" member anywhere in `value` (a string, or a list or map of strings)
// holds `bytes` within its decoded bytes.
bool holdsExactBytes(const nlohmann::json& value, const std::string& bytes) {
    const auto decodedHolds = [&](const nlohmann::json& encoded) {
        if (!encoded.is_string()) return false;
        const auto decoded = decodeBase64(encoded.get<std::string>());
        return decoded && decoded->find(bytes) != std::string::npos;
    };
    if (value.is_array()) {
        for (const auto& element : value) {
            if (holdsExactBytes(element, bytes)) return true;
        }
    }
    if (!value.is_object()) return false;
    for (const auto& [key, member] : value.items()) {
        if (key.ends_with("Base64")) {
            if (decodedHolds(member)) return true;
            if (member.is_array() || member.is_object()) {
                for (const auto& element : member) {
                    if (decodedHolds(element)) return true;
                }
            }
        }
        if (holdsExactBytes(member, bytes)) return true;
    }
    return false;
}

nlohmann::json BenchCommandTest::run(const std::vector<std::string>& arguments) const {
    const auto output = runBench(arguments);
    EXPECT_EQ(output.terminationStatus, 0) << arguments.front() << ": " << output.standardError;
    try {
        return nlohmann::json::parse(output.standardOutput);
    } catch (const nlohmann::json::exception& error) {
        ADD_FAILURE() << arguments.front() << " printed no valid JSON: " << error.what();
        return {};
    }
}

// Every entry below `root` with what it holds (a file's bytes, a link's target, "" for a folder),
// to compare a tree before and after a command.
std::map<std::string, std::string> treeManifest(const fs::path& root) {
    std::map<std::string, std::string> manifest;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const auto& path = it->path();
        std::string held;
        if (it->is_symlink()) {
            held = "-> " + fs::read_symlink(path, error).string();
        } else if (it->is_regular_file()) {
            std::ifstream in(path, std::ios::binary);
            held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        manifest[path.lexically_relative(root).string()] = std::move(held);
    }
    return manifest;
}

} // namespace corvane
