/*
 * Serves HTTP on a loopback port from one background thread, for tests that need a real peer. Run
 * waits on the listener and on a pipe; Serve reads one request, records it, asks the handler for a
 * reply and closes the connection, or holds it open unanswered. Connections are handled one after
 * another, so a slow handler delays the next. mMutex guards mReceived, which the test's thread
 * reads while the server thread appends. The destructor writes to the pipe to stop the thread and
 * joins it before closing any descriptor.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace Qel::Kestrav::Vantora::Testing {

namespace {

int ListenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        throw std::runtime_error("socket() failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide;
    // getsockname() below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        throw std::runtime_error("could not listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return listener;
}

// Reads until `wanted` bytes are in `buffer` or the peer stops; a silent peer is given up after a while.
bool ReadMore(int connection, std::string& buffer) {
    pollfd ready{connection, POLLIN, 0};
    // The 5000 ms start again at each call, so they limit one silence and not the whole request. A
    // timeout gives 0, an error a negative value.
    if (::poll(&ready, 1, 5000) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t got = ::recv(connection, chunk, sizeof(chunk), 0);
    // 0 means the peer closed its sending side, so the missing bytes will not come.
    if (got <= 0) {
        return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// Header names are matched without regard to case, so they are stored in lower case. The unsigned
// char parameter matters because tolower() is undefined for negative values other than EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string ReasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            // Any other code still gives a complete status line, such as "503 Status".
            return "Status";
    }
}

void WriteAll(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; SIGPIPE would by default end the whole test
        // program.
        const ssize_t wrote = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : mHandler(std::move(handler)) {
    mListener = ListenOnLoopback(mPort);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(mListener);
        // The listener is closed by hand above, because the destructor does not run when the
        // constructor throws.
        throw std::runtime_error("pipe() failed");
    }
    mWakeRead = wake[0];
    mWakeWrite = wake[1];
    // Started last, since Run uses the listener and the pipe at once. A client may connect before
    // the thread reaches poll(): the listen queue holds it.
    mThread = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
    const char stop = 's';
    [[maybe_unused]] const ssize_t wrote = ::write(mWakeWrite, &stop, 1);
    // Waits for a request in progress to finish, including its handler. After this nothing else
    // touches mHeld or the descriptors.
    mThread.join();
    for (int held : mHeld) {
        ::close(held);
    }
    ::close(mListener);
    ::close(mWakeRead);
    ::close(mWakeWrite);
}

// The path is appended as it stands, so it must bring its own leading slash.
std::string LocalHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
}

std::vector<HttpExchange> LocalHttpServer::Received() const {
    std::lock_guard lock(mMutex);
    // Returns a copy made under the lock, so the caller can walk it while further requests arrive.
    return mReceived;
}

std::size_t LocalHttpServer::CountOf(std::string_view path) const {
    std::lock_guard lock(mMutex);
    return static_cast<std::size_t>(
        std::count_if(mReceived.begin(), mReceived.end(),
                      [&](const HttpExchange& exchange) { return exchange.Path() == path; }));
}

// Takes a free port and gives it up again, so connecting there is refused as long as no other
// socket takes that port.
std::string LocalHttpServer::RefusingUrl() {
    int port = 0;
    const int listener = ListenOnLoopback(port);
    ::close(listener);
    return "http://127.0.0.1:" + std::to_string(port);
}

void LocalHttpServer::Run() {
    for (;;) {
        pollfd ready[2] = {{mListener, POLLIN, 0}, {mWakeRead, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            continue;
        }
        // Checked before the listener, so a stop wins over a connection that is waiting at the
        // same moment.
        if (ready[1].revents != 0) {
            return;
        }
        if ((ready[0].revents & POLLIN) != 0) {
            const int connection = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                Serve(connection);
            }
        }
    }
}

void LocalHttpServer::Serve(int connection) {
    std::string buffer;
    std::size_t headerEnd = std::string::npos;
    // A request may arrive in pieces. Searching the whole buffer each time also finds a blank line
    // split between two reads.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadMore(connection, buffer)) {
            ::close(connection);
            return;
        }
    }
    HttpExchange exchange;
    const std::string head = buffer.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    exchange.mMethod = requestLine.substr(0, firstSpace);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4, query included.
    exchange.mTarget = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // lineEnd is the line break before the header to read. In "GET /a HTTP/1.1", break, "Host: x"
    // it is 15, so the header starts at 17; no further break is found, and npos ends the loop
    // after it.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line =
            head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
            exchange.mHeaders[Lower(line.substr(0, colon))] =
                valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
        lineEnd = next;
    }
    // Without a Content-Length, or with one that is not a number, the body counts as empty.
    std::size_t bodyLength = 0;
    if (auto length = exchange.mHeaders.find("content-length"); length != exchange.mHeaders.end()) {
        bodyLength = static_cast<std::size_t>(std::strtoul(length->second.c_str(), nullptr, 10));
    }
    // Drops the head and its four closing bytes; what remains is the part of the body that came
    // along with it.
    buffer.erase(0, headerEnd + 4);
    while (buffer.size() < bodyLength) {
        if (!ReadMore(connection, buffer)) {
            ::close(connection);
            return;
        }
    }
    exchange.mBody = buffer.substr(0, bodyLength);
    {
        std::lock_guard lock(mMutex);
        // Counting and appending share one lock. The first request for a path gets 0, the third
        // gets 2.
        exchange.mOrdinal = static_cast<std::size_t>(
            std::count_if(mReceived.begin(), mReceived.end(),
                          [&](const HttpExchange& earlier) { return earlier.Path() == exchange.Path(); }));
        mReceived.push_back(exchange);
    }
    // Runs on the server thread with the lock released, so a handler may call Received or CountOf
    // without a deadlock.
    const HttpReply reply =
        mHandler ? mHandler(exchange) : HttpReply{404, "text/plain", "no handler", {}, false};
    if (reply.mNoAnswer) {
        // Left open, the client sees neither an answer nor an end until the server is destroyed.
        mHeld.push_back(connection);
        return;
    }
    std::string bytes = "HTTP/1.1 " + std::to_string(reply.mStatus) + " " + ReasonOf(reply.mStatus) + "\r\n";
    bytes += "Content-Type: " + reply.mContentType + "\r\n";
    bytes += "Content-Length: " + std::to_string(reply.mBody.size()) + "\r\n";
    for (const auto& [name, value] : reply.mHeaders) {
        bytes += name + ": " + value + "\r\n";
    }
    bytes += "Connection: close\r\n\r\n";
    bytes += reply.mBody;
    WriteAll(connection, bytes);
    ::close(connection);
}

}  // namespace Qel::Kestrav::Vantora::Testing
