#pragma once

// The HTTPS server of https_server.py, started on 127.0.0.1 (port 0) for the network clients'
// tests with a certificate made by the openssl tool at test time. The certificate names 127.0.0.1
// and "localhost" and is its own authority, so a client given certificateFile() trusts it and one
// using the system store does not. The server process is ended when the object goes away.
//
// Besides its fixed GET paths it answers any method on a scripted path as the test scripted it,
// and logs every request it read (method, path, headers in order, body) before answering, so a
// test sees exactly what reached the server, and that nothing did.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "Support/TempDir.hpp"

namespace corvane::testing {

// How the server answers a scripted path.
struct ScriptedAnswer {
    ScriptedAnswer(int status = 200, std::string body = {}) : status(status), body(std::move(body)) {}

    int status = 200;
    std::string body;
    std::map<std::string, std::string> headers;
    bool sendsLength = true; // false: the body ends when the connection closes
    double delaySeconds = 0; // silence before the answer
};

struct LoggedRequest {
    std::string method;
    std::string path; // with its query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (compared ignoring ASCII case), or nothing.
    std::optional<std::string> header(const std::string& name) const;
};

class LoopbackHttpsServer {
public:
    // Makes the certificate and starts the server; throws std::runtime_error when either fails.
    LoopbackHttpsServer();
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    int port() const { return port_; }
    std::filesystem::path certificateFile() const { return folder_ / "cert.pem"; }
    // Files served under /fixture/<name>.
    std::filesystem::path writeFixture(const std::string& name, const std::string& bytes) const {
        return folder_.write("fixtures/" + name, bytes);
    }
    // "https://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

    // Answers every later request for `path` (any method, query ignored) with `answer`.
    void script(const std::string& path, const ScriptedAnswer& answer);

    // Every request read since the start or the last clearRequests(), oldest first.
    std::vector<LoggedRequest> requests() const;
    void clearRequests() const { folder_.write("state/requests.jsonl"); }

private:
    void start();
    void stop();

    TempDir folder_;
    std::filesystem::path fixtures_;
    std::map<std::string, ScriptedAnswer> scripts_; // every scripted path, written out whole on each change
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace corvane::testing
