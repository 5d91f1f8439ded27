#pragma once

// Small fixtures for the update tests: zip archives built in memory with libarchive (names as
// given, so a test can write "../x" or "/x"), a signed manifest for a package, and doubles of the
// download transport and the code-signature verifier.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/sha.h>

#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"
#include "CorvaneCore/Safety/AppUpdateManifest.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"

namespace corvane::testing {

struct UpdateZipMember {
    enum class Type { file, folder, link };
    std::string name;
    std::string contents;       // a file's bytes, or a link's target
    Type type = Type::file;
    int mode = 0644;
};

inline std::string updateZipBytes(const std::vector<UpdateZipMember>& members) {
    std::size_t capacity = 65536;
    for (const auto& member : members) capacity += member.contents.size() + member.name.size() + 512;
    std::string buffer(capacity, '\0');
    std::size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_memory(writer, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
        throw std::runtime_error("cannot start a zip");
    }
    for (const auto& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_perm(entry, static_cast<mode_t>(member.mode));
        archive_entry_set_mtime(entry, 1'700'000'000, 0);
        if (member.type == UpdateZipMember::Type::folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
        } else if (member.type == UpdateZipMember::Type::link) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, member.contents.c_str());
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(member.contents.size()));
        }
        archive_write_header(writer, entry);
        if (member.type == UpdateZipMember::Type::file && !member.contents.empty()) {
            archive_write_data(writer, member.contents.data(), member.contents.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    buffer.resize(used);
    return buffer;
}

// A bundle of the given identifier and executable text, as a zip would carry it.
inline std::vector<UpdateZipMember> updateBundleMembers(const std::string& prefix, const std::string& identifier,
                                                       const std::string& executable) {
    using Type = UpdateZipMember::Type;
    return {
        {prefix, "", Type::folder, 0755},
        {prefix + "/Contents", "", Type::folder, 0755},
        {prefix + "/Contents/Info.plist",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
             identifier + "</string></dict></plist>\n"},
        {prefix + "/Contents/MacOS", "", Type::folder, 0755},
        {prefix + "/Contents/MacOS/Example", executable, Type::file, 0755},
        {prefix + "/Contents/Frameworks", "", Type::folder, 0755},
        {prefix + "/Contents/Frameworks/Current", "MacOS", Type::link},
    };
}

inline std::string updateSha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

inline std::string updateReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A publisher key, a validator that trusts it for one host, and manifests signed with it.
struct UpdatePublisher {
    P256PrivateKey key = P256PrivateKey::generate();
    std::string host = "127.0.0.1";

    AppUpdateManifestValidator validator() const {
        return AppUpdateManifestValidator{key.publicKey(), RemoteUpdateEndpointPolicy{{host}, false, 1'073'741'824}};
    }

    // Signed in a source of its own, so this header needs no JSON library.
    SignedAppUpdateManifest manifest(const std::string& packageURL, const std::string& sha256,
                                     const std::string& version = "2.0") const;
};

// Stores fixed bytes as the downloaded package (or throws the given error), with two progress calls.
class FixedUpdateTransport final : public AppUpdateTransport {
public:
    std::string bytes;
    std::optional<AppUpdateTransportError> error;
    mutable std::vector<std::string> requestedURLs;

    std::filesystem::path download(const std::string& packageURL, const std::filesystem::path& destinationDirectory,
                                   std::int64_t maximumBytes, const AppUpdateDownloadProgress& progress,
                                   const AppUpdateStopRequest& = {}) const override {
        requestedURLs.push_back(packageURL);
        if (error) throw *error;
        if (static_cast<std::int64_t>(bytes.size()) > maximumBytes) throw AppUpdateTransportError::exceedsMaximumBytes();
        const auto total = static_cast<std::int64_t>(bytes.size());
        if (progress) {
            progress(total / 2, total);
            progress(total, total);
        }
        const auto file = destinationDirectory / ("package." + std::string(toString(appUpdatePackageKind(packageURL))));
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

// Answers every bundle with the same assessment and records the bundles asked about.
class FixedUpdateVerifier final : public AppUpdateCodeSignatureVerifying {
public:
    AppUpdateCodeSignatureAssessment answer{true, true, std::nullopt, "Code signature valid and notarization accepted."};
    std::optional<AppUpdateCodeSignatureAssessment> installedAnswer; // for bundles outside the package
    std::filesystem::path installedBundle;
    mutable std::vector<std::filesystem::path> assessed;

    AppUpdateCodeSignatureAssessment assess(const std::filesystem::path& bundle) const override {
        assessed.push_back(bundle);
        if (installedAnswer && bundle == installedBundle) return *installedAnswer;
        return answer;
    }
};

} // namespace corvane::testing
