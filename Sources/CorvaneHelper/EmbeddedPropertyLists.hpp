#pragma once

// The bytes of the helper's two embedded property lists, made at compile time from the helper's
// identities so they can sit in read-only sections of the executable. They are the property-list
// writer's output for PrivilegedHelperEmbeddedDocuments, byte for byte; the helper's tests read
// the sections back out of the built executable and compare them with the writer's output.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "CorvaneCore/Helper/PrivilegedHelperIdentity.hpp"

namespace corvane::HelperEmbeddedPropertyLists {

inline constexpr std::string_view prologue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

constexpr std::string infoPlistText() {
    using namespace PrivilegedHelperIdentity;
    const std::string helper(helperBundleIdentifier);
    return std::string(prologue) +
           "<dict>\n"
           "\t<key>CFBundleInfoDictionaryVersion</key>\n\t<string>6.0</string>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>" + helper + "</string>\n"
           "\t<key>CFBundleName</key>\n\t<string>" + helper + "</string>\n"
           "\t<key>CFBundleVersion</key>\n\t<string>1</string>\n"
           "\t<key>CFBundleShortVersionString</key>\n\t<string>1.0</string>\n"
           "\t<key>SMAuthorizedClients</key>\n\t<array>\n"
           "\t\t<string>anchor apple generic and certificate leaf[subject.OU] = \"" + std::string(teamIdentifier) +
           "\" and identifier \"" + std::string(appBundleIdentifier) + "\"</string>\n"
           "\t</array>\n"
           "</dict>\n</plist>\n";
}

constexpr std::string launchdPlistText() {
    using namespace PrivilegedHelperIdentity;
    const std::string helper(helperBundleIdentifier);
    return std::string(prologue) +
           "<dict>\n"
           "\t<key>Label</key>\n\t<string>" + helper + "</string>\n"
           "\t<key>MachServices</key>\n\t<dict>\n\t\t<key>" + helper + "</key>\n\t\t<true/>\n\t</dict>\n"
           "\t<key>ProgramArguments</key>\n\t<array>\n"
           "\t\t<string>" + std::string(installedToolDirectory) + "/" + helper + "</string>\n"
           "\t\t<string>--compact</string>\n"
           "\t</array>\n"
           "\t<key>RunAtLoad</key>\n\t<false/>\n"
           "\t<key>KeepAlive</key>\n\t<false/>\n"
           "\t<key>StandardOutPath</key>\n\t<string>/var/log/" + helper + ".out.log</string>\n"
           "\t<key>StandardErrorPath</key>\n\t<string>/var/log/" + helper + ".err.log</string>\n"
           "</dict>\n</plist>\n";
}

// The text's bytes without a terminating NUL.
template <std::string (*Text)()>
constexpr auto bytesOf() {
    constexpr std::size_t size = Text().size();
    std::array<char, size> bytes{};
    const std::string text = Text();
    for (std::size_t i = 0; i < size; ++i) bytes[i] = text[i];
    return bytes;
}

} // namespace corvane::HelperEmbeddedPropertyLists
