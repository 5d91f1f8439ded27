#pragma once

// The HTTPS server of https_server.py, started on 127.0.0.1 (port 0) for the network clients'
// tests with a certificate made by the openssl tool at test time. The certificate names 127.0.0.1
// and "localhost" and is its own authority, so a client given certificateFile() trusts it and one
// using the system store does not. The server process is ended when the object goes away.
//
// Besides its fixed GET paths it answers any method on a scripted path as the test scripted it,
// and logs every request it read (method, path, headers in order, body) before answering, so a
// test sees exactly what reached the server, and that nothing did.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "Support/TempDir.hpp"

extern char** environ;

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
    std::optional<std::string> header(const std::string& name) const {
        const auto lower = [](std::string text) {
            for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            return text;
        };
        for (const auto& [key, value] : headers) {
            if (lower(key) == lower(name)) return value;
        }
        return std::nullopt;
    }
};

class LoopbackHttpsServer {
public:
    LoopbackHttpsServer() {
        fixtures_ = folder_.mkdir("fixtures");
        const auto made = ProcessRunner(folder_.path()).run(
            "/usr/bin/openssl",
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
             "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
             (folder_ / "key.pem").string(), "-out", certificateFile().string()},
            60.0);
        if (made.terminationStatus != 0) throw std::runtime_error("openssl could not make a certificate: " + made.standardError);
        start();
    }
    ~LoopbackHttpsServer() { stop(); }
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
    void script(const std::string& path, const ScriptedAnswer& answer) {
        scripts_[path] = nlohmann::json{{"status", answer.status},
                                        {"body", answer.body},
                                        {"headers", answer.headers},
                                        {"length", answer.sendsLength},
                                        {"delay", answer.delaySeconds}};
        const auto staged = folder_.write("state/scripts.json.new", scripts_.dump());
        std::filesystem::rename(staged, folder_ / "state" / "scripts.json");
    }

    // Every request read since the start or the last clearRequests(), oldest first.
    std::vector<LoggedRequest> requests() const {
        std::vector<LoggedRequest> logged;
        std::ifstream log(folder_ / "state" / "requests.jsonl");
        for (std::string line; std::getline(log, line);) {
            if (line.empty()) continue;
            const auto entry = nlohmann::json::parse(line);
            LoggedRequest request{entry.at("method"), entry.at("path"), {}, entry.at("body")};
            for (const auto& header : entry.at("headers")) request.headers.emplace_back(header.at(0), header.at(1));
            logged.push_back(std::move(request));
        }
        return logged;
    }
    void clearRequests() const { folder_.write("state/requests.jsonl"); }

private:
    static std::filesystem::path script() {
        // ctest names the source folder; run by hand, it is found from this file's own path.
        const char* root = std::getenv("CORVANE_TEST_SOURCE_DIR");
        const auto source = root ? std::filesystem::path(root) / "Tests" / "Support"
                                 : std::filesystem::path(__FILE__).parent_path();
        return source / "https_server.py";
    }

    void start() {
        int output[2];
        if (::pipe(output) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        posix_spawn_file_actions_addclose(&actions, output[1]);
        std::vector<std::string> arguments{"/usr/bin/python3", script().string(), certificateFile().string(),
                                           (folder_ / "key.pem").string(), fixtures_.string(),
                                           folder_.mkdir("state").string()};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        if (spawned != 0) {
            ::close(output[0]);
            pid_ = -1;
            throw std::runtime_error("could not start python3");
        }
        // The first line is the port; end of output before it means the server did not start.
        std::string line;
        char c = 0;
        while (::read(output[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        ::close(output[0]);
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) {
            stop();
            throw std::runtime_error("the test HTTPS server did not start");
        }
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    TempDir folder_;
    std::filesystem::path fixtures_;
    nlohmann::json scripts_ = nlohmann::json::object();
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace corvane::testing
