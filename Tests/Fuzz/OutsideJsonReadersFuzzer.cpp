// Every reader of JSON from outside that is not a plain record decoder, in one target: the first
// byte picks the reader, the rest is what it reads (an answer of the backend, of a cloud provider
// or of its token endpoint, a stored token, smartctl's report, the widget snapshot, a
// configuration, record or artefact file). None may crash, whatever the nesting; each refuses in
// its own way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/AccountSessionService.hpp"
#include "CorvaneCore/Backend/HTTPSBackendTransport.hpp"
#include "CorvaneCore/Backend/Readiness/ReadinessEvidence.hpp"
#include "CorvaneCore/Cloud/CloudOAuthSession.hpp"
#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"
#include "CorvaneCore/Cloud/DropboxClient.hpp"
#include "CorvaneCore/Cloud/GoogleDriveClient.hpp"
#include "CorvaneCore/Cloud/OneDriveClient.hpp"
#include "CorvaneCore/Foundation/CloudProviderMetadata.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshot.hpp"
#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"

namespace {

using namespace corvane;
namespace fs = std::filesystem;

// Every request is answered 200 with the fuzzed body.
class FuzzCloudAnswers final : public CloudHTTPTransporting {
public:
    explicit FuzzCloudAnswers(std::string body) : body_(std::move(body)) {}
    CloudHTTPResponse send(const CloudHTTPRequest&) override { return {200, {{"content-type", "application/json"}}, body_}; }

private:
    std::string body_;
};

// A private folder for the readers of files, made once per process.
const fs::path& fuzzFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "corvane-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

fs::path fuzzWrite(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
}

const CloudProviderCredentials kFuzzCredentials{"client", std::nullopt};

// A signed-in client of each provider whose every answer is the fuzzed body.
template <typename Client>
void fuzzProviderClient(CloudProvider provider, const CloudProviderEndpoints& endpoints, const std::string& body) {
    FuzzCloudAnswers answers(body);
    InMemoryTokenStore tokens;
    tokens.save(nlohmann::json(CloudOAuthTokens{"access", std::nullopt, std::nullopt, "Bearer", std::nullopt}).dump(),
                CloudOAuthSession::tokenDescriptor(provider));
    Client client(kFuzzCredentials, endpoints, answers, tokens);
    try {
        (void)client.accountInfo();
    } catch (const std::exception&) {
    }
    try {
        (void)client.listFiles(std::nullopt);
    } catch (const std::exception&) {
    }
}

void fuzzTokenEndpointAndStore(const std::string& text) {
    FuzzCloudAnswers answers(text);
    InMemoryTokenStore tokens;
    CloudOAuthSession session(CloudProvider::dropbox, kFuzzCredentials, CloudProviderEndpoints::dropbox(), {}, answers, tokens);
    try {
        (void)session.exchangeCode("code", CloudOAuthPKCE("verifier-verifier-verifier-verifier-verifier"), 8080,
                                   std::chrono::system_clock::now());
    } catch (const std::exception&) {
    }
    tokens.save(text, session.tokenDescriptor());
    (void)session.loadTokens();
}

void fuzzFiles(const std::string& text) {
    const fs::path home = fuzzFolder() / "home";
    const CorvanePaths paths(home);
    (void)AccountSessionService{fuzzWrite(paths.accountSessionURL(), text), std::nullopt, nullptr}.loadRecord();
    (void)MenuNotificationStore(fuzzWrite(fuzzFolder() / "notifications.json", text)).load();
    try {
        (void)CloudProviderConfiguration::fromConfigFile(fuzzWrite(fuzzFolder() / "cloud.json", text));
    } catch (const std::exception&) {
    }
    (void)Readiness::loadAuditArtifactDocument(fuzzWrite(fuzzFolder() / "artifact.json", text).string(), [](const Json& document) {
        (void)document.dump();
    });
    ScanContext context;
    context.homeDirectory = home;
    fuzzWrite(paths.permissionGrantsURL(), text);
    (void)GuardScanner::permissionGrantRecords(context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 9) {
        case 0: (void)HTTPSBackendTransport::decodeBody(text); break;
        case 1: (void)CloudProviderMetadataSnapshot::decode(text); break;
        case 2:
            (void)CloudProviderClientCore::rejectionMessage(
                400, text, [](const nlohmann::json& body) { return std::optional<std::string>(body.dump()); });
            break;
        case 3: (void)WidgetSnapshot::decodeJSON(text); break;
        case 4: (void)DiskHealthCollector::parseSmartctlStatus(text); break;
        case 5: fuzzTokenEndpointAndStore(text); break;
        case 6: fuzzProviderClient<DropboxClient>(CloudProvider::dropbox, CloudProviderEndpoints::dropbox(), text); break;
        case 7:
            fuzzProviderClient<GoogleDriveClient>(CloudProvider::googleDrive, CloudProviderEndpoints::googleDrive(), text);
            fuzzProviderClient<OneDriveClient>(CloudProvider::oneDrive, CloudProviderEndpoints::oneDrive(), text);
            break;
        default: fuzzFiles(text); break;
        }
    } catch (const std::exception&) {
        // Refusing is every reader's right; only a crash is a finding.
    }
    return 0;
}
