#pragma once

// A minimal browser for the loopback listener's tests: raw HTTP over a TCP connection to
// 127.0.0.1, so a test can send exactly the bytes a browser (or a hostile page) would.

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::testing {

// A connection to 127.0.0.1:port, or an invalid descriptor. Reads give up after 5 s.
inline UniqueFileDescriptor loopbackBrowserConnect(int port) {
    UniqueFileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    timeval timeout{5, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// Sends the raw request and returns everything the server answered until it closed.
inline std::string loopbackBrowserExchange(int port, const std::string& request) {
    auto fd = loopbackBrowserConnect(port);
    if (!fd.valid()) return {};
    if (!request.empty() && ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) < 0) return {};
    if (request.empty()) ::shutdown(fd.get(), SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd.get(), buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
    return answer;
}

inline std::string loopbackBrowserGet(int port, const std::string& target) {
    return loopbackBrowserExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n");
}

} // namespace corvane::testing
