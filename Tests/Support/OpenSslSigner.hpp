#pragma once

// A publisher's P-256 key made by the openssl command-line tool, and signatures made and checked
// by that tool, so that signed-content tests check our verification against an implementation
// other than our own. The key is fresh for every signer and lives only in the given folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

class OpenSslSigner {
public:
    static constexpr const char* executable = "/usr/bin/openssl";

    explicit OpenSslSigner(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        run({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", keyPath()});
        run({"ec", "-in", keyPath(), "-pubout", "-out", publicPemPath()});
        run({"ec", "-in", keyPath(), "-pubout", "-outform", "DER", "-out", (folder_ / "public.der").string()});
        // A P-256 SubjectPublicKeyInfo ends with the uncompressed point 04 || X || Y.
        const std::string der = readFile(folder_ / "public.der");
        if (der.size() < 65 || der[der.size() - 65] != '\x04') throw std::runtime_error("unexpected public key form");
        const std::string raw = der.substr(der.size() - 64);
        writeFile(folder_ / "public.raw", raw);
        publicKeyBase64_ = base64OfFile(folder_ / "public.raw");
    }

    // Standard Base64 of the 64-byte X || Y form: the text configuration carries.
    const std::string& publicKeyBase64() const { return publicKeyBase64_; }
    std::string privateKeyPEM() const { return readFile(keyPath()); }
    std::string publicKeyPEM() const { return readFile(publicPemPath()); }

    // `openssl dgst -sha256 -sign`: a DER signature of SHA-256(bytes), as one line of Base64.
    // Signatures are remembered per message, so a table of cases over one text signs it once.
    std::string signBase64(std::string_view bytes) const {
        const std::string message(bytes);
        if (const auto known = signatures_.find(message); known != signatures_.end()) return known->second;
        writeFile(folder_ / "message.bin", bytes);
        run({"dgst", "-sha256", "-sign", keyPath(), "-out", (folder_ / "signature.der").string(),
             (folder_ / "message.bin").string()});
        return signatures_[message] = base64OfFile(folder_ / "signature.der");
    }

    // The envelope a publisher would ship: `canonical` (the exact signed text) parsed as the
    // payload, so a file written from it has its own layout, "/" without its backslash.
    nlohmann::json signedEnvelope(const std::string& canonical) const {
        return nlohmann::json{{"algorithm", "P256.Signing.ECDSA.SHA256"},
                              {"payload", nlohmann::json::parse(canonical)},
                              {"signatureBase64", signBase64(canonical)}};
    }

    // `openssl dgst -sha256 -verify`: whether the tool accepts a DER signature of bytes.
    bool verifies(std::string_view bytes, std::string_view signatureDER) const {
        writeFile(folder_ / "message.bin", bytes);
        writeFile(folder_ / "check.der", signatureDER);
        const auto output = ProcessRunner().run(
            executable,
            {"dgst", "-sha256", "-verify", publicPemPath(), "-signature", (folder_ / "check.der").string(),
             (folder_ / "message.bin").string()},
            60.0);
        return output.terminationStatus == 0 && output.standardOutput.find("Verified OK") != std::string::npos;
    }

    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + path.string());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void writeFile(const std::filesystem::path& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }

private:
    std::string keyPath() const { return (folder_ / "private.pem").string(); }
    std::string publicPemPath() const { return (folder_ / "public.pem").string(); }

    std::string base64OfFile(const std::filesystem::path& path) const {
        std::string text = run({"base64", "-A", "-in", path.string()});
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    std::string run(const std::vector<std::string>& arguments) const {
        const auto output = ProcessRunner().run(executable, arguments, 60.0);
        if (output.terminationStatus != 0) {
            throw std::runtime_error("openssl failed: " + output.standardError);
        }
        return output.standardOutput;
    }

    std::filesystem::path folder_;
    std::string publicKeyBase64_;
    mutable std::map<std::string, std::string> signatures_;
};

// A fixture with one fresh publisher key per test suite, made by the openssl tool when the suite
// starts (making a key takes several runs of the tool).
class PublisherKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        publisherFolder_ = std::make_unique<TempDir>();
        publisher_ = std::make_unique<OpenSslSigner>(publisherFolder_->path());
    }
    static void TearDownTestSuite() {
        publisher_.reset();
        publisherFolder_.reset();
    }
    static const OpenSslSigner& publisher() { return *publisher_; }

private:
    static inline std::unique_ptr<TempDir> publisherFolder_;
    static inline std::unique_ptr<OpenSslSigner> publisher_;
};

} // namespace corvane::testing
