/*
 * Reads the provider metadata file into a map from key to facts and answers lookups against it.
 * load() fetches the bounded text and decode() turns it into a snapshot, checking every entry's
 * types before its key is considered. Lookups then turn a file path into a key relative to the
 * root, using the same form the document uses. Nothing is cached here, so a snapshot shows the
 * document as it was when read.
 */
#include "CorvaneCore/Foundation/CloudProviderMetadata.hpp"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {
namespace {

// A key may only name something below the root: no absolute path, no ".." component, no NUL
// (which would cut the path short when it reaches the system).
bool isKeyInsideRoot(const std::string& key) {
    if (key.empty() || key.front() == '/' || key.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // Checks one component per pass. "a/../b" yields "a" and then "..", which is refused, while
    // "..a" passes because its length is 3. A trailing slash only adds an empty last component.
    while (start <= key.size()) {
        auto end = key.find('/', start);
        if (end == std::string::npos) end = key.size();
        if (end - start == 2 && key.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// None means the entry is malformed, and decode() then gives up the whole document.
std::optional<CloudProviderFileMetadata> decodeEntry(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    // Returns a null pointer for a missing key, so that absence can be told apart from a JSON null
    // or a wrong type.
    auto member = [&](const char* key) -> const Json* {
        auto it = json.find(key);
        return it == json.end() ? nullptr : &*it;
    };
    CloudProviderFileMetadata entry;
    const Json* state = member("state");
    if (!state || !state->is_string()) return std::nullopt;
    auto parsed = parseCloudFileState(state->get<std::string>());
    if (!parsed) return std::nullopt;
    entry.state = *parsed;

    const Json* source = member("source");
    if (!source || !source->is_string()) return std::nullopt;
    entry.source = source->get<std::string>();

    // The two optional fields may be missing or null, but a present value of the wrong type still
    // rejects the entry.
    if (const Json* id = member("providerItemID"); id && !id->is_null()) {
        if (!id->is_string()) return std::nullopt;
        entry.providerItemID = id->get<std::string>();
    }
    if (const Json* size = member("sizeBytes"); size && !size->is_null()) {
        // The unsigned test must come first, because is_number_integer() is also true for unsigned
        // values. 9223372036854775808 is one above INT64_MAX and would not fit the signed field,
        // so it is rejected. A fraction such as 1.5 reaches the last branch and is rejected too.
        if (size->is_number_unsigned()) {
            auto value = size->get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
            entry.sizeBytes = static_cast<std::int64_t>(value);
        } else if (size->is_number_integer()) {
            entry.sizeBytes = size->get<std::int64_t>();
        } else {
            return std::nullopt;
        }
    }
    const Json* eviction = member("evictionSupported");
    const Json* trash = member("providerTrashSupported");
    if (!eviction || !eviction->is_boolean() || !trash || !trash->is_boolean()) return std::nullopt;
    entry.evictionSupported = eviction->get<bool>();
    entry.providerTrashSupported = trash->get<bool>();
    return entry;
}

} // namespace

std::optional<CloudProviderMetadataSnapshot> CloudProviderMetadataSnapshot::decode(const std::string& text) {
    Json document = parseOutsideJson(text, /*allowExceptions=*/false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    auto files = document.find("files");
    if (files == document.end() || !files->is_object()) return std::nullopt;
    CloudProviderMetadataSnapshot snapshot;
    for (const auto& [key, value] : files->items()) {
        auto entry = decodeEntry(value);
        if (!entry) return std::nullopt;
        // Decoding comes before this key check, so a malformed entry discards the document even
        // when its key would have been ignored.
        if (isKeyInsideRoot(key)) snapshot.files.emplace(key, std::move(*entry));
    }
    return snapshot;
}

std::optional<CloudProviderMetadataSnapshot> CloudProviderMetadataSnapshot::load(const std::filesystem::path& root) {
    try {
        // Exceptions from reading and from decoding both end as none, so callers need no handler
        // of their own.
        return decode(BoundedDataReader::read(root / fileName, maximumFileBytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string cloudRelativePath(const std::filesystem::path& file, const std::filesystem::path& root) {
    std::string filePath = FileSystemUtilities::standardizedPath(file).string();
    std::string rootPath = FileSystemUtilities::standardizedPath(root).string();
    // The added slash keeps siblings apart: with root "/home/u/Dropbox", the file
    // "/home/u/Dropbox2/a" is not below it, while "/home/u/Dropbox/a/b.mov" gives "a/b.mov".
    std::string prefix = rootPath + "/";
    if (filePath.size() > prefix.size() && filePath.starts_with(prefix)) {
        return filePath.substr(prefix.size());
    }
    return std::filesystem::path(filePath).filename().string();
}

// The relative path wins over the bare name. A bare key "cut.mov" therefore also answers for
// "Projects/cut.mov" unless that path has its own entry.
std::optional<CloudProviderFileMetadata> CloudProviderMetadataSnapshot::metadata(
    const std::filesystem::path& file, const std::filesystem::path& root) const {
    if (auto it = files.find(cloudRelativePath(file, root)); it != files.end()) return it->second;
    auto name = FileSystemUtilities::standardizedPath(file).filename().string();
    if (auto it = files.find(name); it != files.end()) return it->second;
    return std::nullopt;
}

std::vector<CloudProviderMetadataEntry> CloudProviderMetadataSnapshot::providerOnlyEntries(
    const std::filesystem::path& root) const {
    std::vector<CloudProviderMetadataEntry> entries;
    for (const auto& [key, entry] : files) {
        if (entry.state != CloudFileState::cloudOnly) continue;
        struct stat info {};
        // lstat does not follow links, so even a dangling link counts as something on disk.
        // Joining root and key relies on decode() having dropped absolute keys, since an absolute
        // right-hand side would replace the root.
        if (::lstat((root / key).c_str(), &info) == 0) continue;
        entries.push_back({key, entry});
    }
    return entries;
}

} // namespace corvane
