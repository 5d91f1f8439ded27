/*
 * Runs a Python HTTPS server as a child process and shares a temporary folder with it. The
 * constructor makes the key and certificate, then start() launches the server and learns its port
 * from a pipe. After that everything goes through files in the state folder: script() replaces the
 * file of scripted answers, and requests() parses the request log afresh on each call.
 */
#include "Support/LoopbackHttpsServer.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"

extern char** environ;

namespace corvane::testing {

namespace {

std::filesystem::path serverScript() {
    // ctest names the source folder; run by hand, it is found from this file's own path.
    const char* root = std::getenv("CORVANE_TEST_SOURCE_DIR");
    const auto source = root ? std::filesystem::path(root) / "Tests" / "Support"
                             : std::filesystem::path(__FILE__).parent_path();
    return source / "https_server.py";
}

} // namespace

std::optional<std::string> LoggedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (asciiEqualsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

LoopbackHttpsServer::LoopbackHttpsServer() {
    // Set before start(), which passes this folder to the server as an argument.
    fixtures_ = folder_.mkdir("fixtures");
    const auto made = ProcessRunner(folder_.path()).run(
        "/usr/bin/openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
         "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
         (folder_ / "key.pem").string(), "-out", certificateFile().string()},
        60.0);
    if (made.terminationStatus != 0) throw std::runtime_error("openssl could not make a certificate: " + made.standardError);
    start();
}

LoopbackHttpsServer::~LoopbackHttpsServer() { stop(); }

void LoopbackHttpsServer::script(const std::string& path, const ScriptedAnswer& answer) {
    // Scripting a path again replaces its answer. The whole map is written out each time, so paths
    // scripted earlier keep theirs.
    scripts_.insert_or_assign(path, answer);
    nlohmann::json scripts = nlohmann::json::object();
    for (const auto& [scriptedPath, scripted] : scripts_) {
        scripts[scriptedPath] = nlohmann::json{{"status", scripted.status},
                                               {"body", scripted.body},
                                               {"headers", scripted.headers},
                                               {"length", scripted.sendsLength},
                                               {"delay", scripted.delaySeconds}};
    }
    // The server reads the file whole: replace it in one rename.
    const auto staged = folder_.write("state/scripts.json.new", scripts.dump());
    std::filesystem::rename(staged, folder_ / "state" / "scripts.json");
}

std::vector<LoggedRequest> LoopbackHttpsServer::requests() const {
    std::vector<LoggedRequest> logged;
    // With no log file yet the stream fails to open, the loop never runs and the result is empty.
    std::ifstream log(folder_ / "state" / "requests.jsonl");
    for (std::string line; std::getline(log, line);) {
        if (line.empty()) continue;
        const auto entry = nlohmann::json::parse(line);
        LoggedRequest request{entry.at("method"), entry.at("path"), {}, entry.at("body")};
        // Headers are logged as name and value pairs in a list, so repeated names and their order
        // survive.
        for (const auto& header : entry.at("headers")) request.headers.emplace_back(header.at(0), header.at(1));
        logged.push_back(std::move(request));
    }
    return logged;
}

void LoopbackHttpsServer::start() {
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe. The parent closes its own
    // copy after the spawn; otherwise the read loop below would wait forever on a server that
    // exits without printing a port.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    std::vector<std::string> arguments{"/usr/bin/python3", serverScript().string(), certificateFile().string(),
                                       (folder_ / "key.pem").string(), fixtures_.string(),
                                       folder_.mkdir("state").string()};
    // These pointers refer into the strings of `arguments`, which must stay unchanged until the
    // spawn.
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
    // atoi gives 0 for an empty or non-numeric line, so both count as a failed start.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        // Needed before the throw: start() runs inside the constructor, so the destructor would
        // not run to end the child.
        stop();
        throw std::runtime_error("the test HTTPS server did not start");
    }
}

void LoopbackHttpsServer::stop() {
    // Makes a second call harmless and keeps kill() from getting -1, which would signal every
    // process it may.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace corvane::testing
