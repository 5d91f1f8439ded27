// Writes the seed corpora of the fuzz targets from the fixtures of the tests: every raw string
// literal in Tests/**/*.cpp that is an XML property list (also converted to the binary form), the
// raw strings of the old-text-form tests, every raw string that looks like a desktop entry (seeds for
// the unit-file reader too), every raw string that is a JSON object (seeds for each
// JSON decoder), and small pictures for the thumbnail readers.
// Usage: FuzzSeedWriter <source root> <corpus root>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ActionAuditEvent.hpp"
#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"
#include "CorvaneCore/Safety/AppUpdateManifest.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"
#include "CorvaneCore/Safety/SignedContent.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "PictureSeeds.hpp"
#include "Platform/PropertyListBinaryWriter.hpp"
#include "Support/PropertyListFixtures.hpp"

namespace {

namespace fs = std::filesystem;

// The raw string literals of a C++ source: R"delim( ... )delim".
std::vector<std::string> rawStrings(std::string_view source) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while ((at = source.find("R\"", at)) != std::string_view::npos) {
        const std::size_t open = source.find('(', at + 2);
        if (open == std::string_view::npos || open - (at + 2) > 16) {
            at += 2;
            continue;
        }
        const std::string closing = ")" + std::string(source.substr(at + 2, open - (at + 2))) + "\"";
        const std::size_t close = source.find(closing, open + 1);
        if (close == std::string_view::npos) break;
        found.emplace_back(source.substr(open + 1, close - open - 1));
        at = close + closing.size();
    }
    return found;
}

void writeSeed(const fs::path& folder, const std::string& bytes) {
    fs::create_directories(folder);
    // Named by content, so a fixture met twice is one seed.
    std::ofstream(folder / ("seed-" + std::to_string(std::hash<std::string>{}(bytes))), std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: FuzzSeedWriter <source root> <corpus root>\n");
        return 2;
    }
    const fs::path tests = fs::path(argv[1]) / "Tests";
    const fs::path corpus = argv[2];
    const std::vector<std::string> jsonTargets = {
        "ScanReportJsonFuzzer",  "SettingsJsonFuzzer",    "ActivityEventJsonFuzzer",
        "AuditEventJsonFuzzer",  "QuarantineRecordJsonFuzzer", "SignedRulesJsonFuzzer",
        "SignedManifestJsonFuzzer", "SignedMalwareDatabaseJsonFuzzer"};
    std::map<std::string, int> counts;
    // The readers target takes a selector byte before the JSON; one seed per reader.
    constexpr int outsideReaders = 9;
    const auto seedEveryReader = [&](const std::string& json) {
        for (int reader = 0; reader < outsideReaders; ++reader) {
            writeSeed(corpus / "OutsideJsonReadersFuzzer", std::string(1, static_cast<char>(reader)) + json);
            ++counts["OutsideJsonReadersFuzzer"];
        }
    };
    for (const auto& file : corvane::FileSystemUtilities::recursivelyEnumerateFiles(tests, 8)) {
        if (file.url.extension() != ".cpp" || file.url.parent_path().filename() == "Fuzz") continue;
        const bool oldStyleTests = file.url.filename().string().find("OldStyle") != std::string::npos;
        for (const auto& literal : rawStrings(corvane::BoundedDataReader::read(file.url, 16 * 1024 * 1024))) {
            // Desktop entries, icon-theme indexes and Flatpak metadata: text with a group header.
            // ... and systemd units, which share the shape.
            if (literal.find("\n[") != std::string::npos || literal.starts_with("[")) {
                writeSeed(corpus / "DesktopEntryFuzzer", literal);
                ++counts["DesktopEntryFuzzer"];
                writeSeed(corpus / "SystemdUnitFileFuzzer", literal);
                ++counts["SystemdUnitFileFuzzer"];
            }
            if (literal.find("<plist") != std::string::npos || literal.find("<?xml") != std::string::npos) {
                writeSeed(corpus / "PropertyListXmlFuzzer", literal);
                ++counts["PropertyListXmlFuzzer"];
                const auto binary = corvane::testing::binaryPropertyList(literal);
                if (!binary.empty()) {
                    writeSeed(corpus / "PropertyListBinaryFuzzer", binary);
                    ++counts["PropertyListBinaryFuzzer"];
                }
            } else if (oldStyleTests) {
                writeSeed(corpus / "PropertyListOldStyleFuzzer", literal);
                ++counts["PropertyListOldStyleFuzzer"];
            } else {
                auto json = nlohmann::json::parse(literal, nullptr, false);
                if (json.is_discarded() || !json.is_object()) continue;
                for (const auto& target : jsonTargets) {
                    writeSeed(corpus / target, literal);
                    ++counts[target];
                }
                seedEveryReader(literal);
            }
        }
    }
    // The shapes the hostile-input tests build, within the limits: every object type, shared and
    // nested objects; each also in the XML form libplist writes for it.
    {
        using corvane::testing::BinaryPropertyListWriter;
        BinaryPropertyListWriter writer(1, 1);
        writer.dictionary({1, 2}, {1, 3});
        writer.ascii("name");
        writer.utf16(u"inn\u00e9r");
        writer.dictionary({1}, {4});
        writer.add(BinaryPropertyListWriter::marker(0xC, 6) + "\x05\x06\x07\x08\x09\x0a");
        writer.add(std::string("\x22\x3f\xc0\x00\x00", 5));
        writer.add(std::string("\x14", 1) + std::string(15, '\0') + "\x2a");
        writer.add(std::string("\x80\x07", 2));
        writer.add(std::string("\x33\x41\xc0\x00\x00\x00\x00\x00\x00", 9));
        writer.add(std::string("\x43\x01\x02\x03", 4));
        writer.boolean(true);
        BinaryPropertyListWriter nested(1, 1);
        for (int level = 0; level < 4; ++level) nested.array({static_cast<std::uint64_t>(level + 1), 5});
        nested.boolean(false);
        nested.ascii("leaf");
        for (const auto& binary : {writer.bytes(0), nested.bytes(0)}) {
            writeSeed(corpus / "PropertyListBinaryFuzzer", binary);
            ++counts["PropertyListBinaryFuzzer"];
            plist_t root = nullptr;
            plist_from_bin(binary.data(), static_cast<std::uint32_t>(binary.size()), &root);
            if (!root) continue;
            char* xml = nullptr;
            std::uint32_t length = 0;
            plist_to_xml(root, &xml, &length);
            plist_free(root);
            if (!xml) continue;
            writeSeed(corpus / "PropertyListXmlFuzzer", std::string(xml, length));
            ++counts["PropertyListXmlFuzzer"];
            plist_to_xml_free(xml);
        }
    }

    // Each decoder also starts from the written form of its own record, so every key is known.
    const std::map<std::string, std::function<nlohmann::json()>> records = {
        {"ScanReportJsonFuzzer", [] { return nlohmann::json(corvane::ScanReport{.candidates = {corvane::ScanCandidate{}}}); }},
        {"SettingsJsonFuzzer", [] { return nlohmann::json(corvane::CorvaneSettings{}); }},
        {"ActivityEventJsonFuzzer", [] { return nlohmann::json(corvane::ActivityEvent{}); }},
        {"AuditEventJsonFuzzer", [] { return nlohmann::json(corvane::ActionAuditEvent{}); }},
        {"QuarantineRecordJsonFuzzer", [] { return nlohmann::json(corvane::QuarantineRecord{}); }},
        {"SignedRulesJsonFuzzer",
         [] { return nlohmann::json(corvane::SignedEnvelope<corvane::SafetyRulePayload>{.payload = corvane::SafetyRulePayload::defaultLocalRules()}); }},
        {"SignedManifestJsonFuzzer", [] { return nlohmann::json(corvane::SignedEnvelope<corvane::AppUpdateManifestPayload>{}); }},
        {"SignedMalwareDatabaseJsonFuzzer",
         [] { return nlohmann::json(corvane::SignedEnvelope<corvane::MalwareDatabasePayload>{.payload = corvane::MalwareDatabasePayload::defaultLocalDatabase()}); }},
    };
    for (const auto& [target, make] : records) {
        try {
            writeSeed(corpus / target, make().dump(2));
            ++counts[target];
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: no record seed (%s)\n", target.c_str(), error.what());
        }
    }
    // Nesting past the depth limit, as arrays, as objects and as a member of an object, for every
    // JSON reader: refused, never walked level by level.
    {
        const std::size_t deep = 10'000; // the objects stay under the fuzzer's 64 KiB inputs
        std::string objects;
        for (std::size_t level = 0; level < deep; ++level) objects += R"({"a":)";
        objects += "1" + std::string(deep, '}');
        const std::vector<std::string> nestingSeeds = {
            std::string(deep, '[') + std::string(deep, ']'),
            objects,
            R"({"accountID":"a","n":)" + std::string(deep, '[') + std::string(deep, ']') + "}",
            std::string(corvane::kMaximumJsonDepth, '[') + std::string(corvane::kMaximumJsonDepth, ']'),
        };
        for (const auto& seed : nestingSeeds) {
            for (const auto& target : jsonTargets) {
                writeSeed(corpus / target, seed);
                ++counts[target];
            }
            seedEveryReader(seed);
        }
    }
    for (const auto& picture : pictureSeeds()) {
        writeSeed(corpus / "PictureThumbnailFuzzer", picture);
        ++counts["PictureThumbnailFuzzer"];
    }
    for (const auto& [target, count] : counts) std::printf("%s: %d seeds\n", target.c_str(), count);
    return 0;
}
