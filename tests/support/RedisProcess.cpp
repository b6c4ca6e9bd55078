/*
 * Starts a redis-server child on a loopback port for the lifetime of one object. The constructor
 * picks a port with FreePort, launches the server there and polls it with AnswersPing until it
 * replies, trying again with another port if that fails. mPid and mPort are set together, only
 * after a reply, so a port other than 0 means the server has answered.
 */
#include "support/RedisProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace Qel::Kestrav::Vantora::Testing {

namespace {

// Binding to port 0 makes the system choose a free port, which getsockname reads back. The socket
// is closed again so that redis can bind the number; 0 is returned when binding fails.
std::uint16_t FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(socket);
    return port;
}

// Redis accepts a bare "PING" line and answers "+PONG". An open port alone is not enough, as the
// server must also reply within a second.
bool AnswersPing(std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool pong = false;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(socket, "PING\r\n", 6, MSG_NOSIGNAL) == 6) {
        pollfd wait{socket, POLLIN, 0};
        // Zero-filled and read one byte short, so the reply is a terminated string.
        char reply[16] = {};
        pong = ::poll(&wait, 1, 1000) > 0 && ::recv(socket, reply, sizeof reply - 1, 0) > 0 &&
               std::string(reply).rfind("+PONG", 0) == 0;
    }
    ::close(socket);
    return pong;
}

}  // namespace

RedisProcess::RedisProcess() {
    // The port is free when read back; another program may take it before redis binds it, so retry.
    for (int attempt = 0; attempt < 3 && mPort == 0; ++attempt) {
        const std::uint16_t port = FreePort();
        const std::string portText = std::to_string(port);
        const int pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::execlp("redis-server", "redis-server", "--port", portText.c_str(), "--bind", "127.0.0.1",
                     "--save", "", "--appendonly", "no", "--daemonize", "no", "--loglevel", "warning",
                     nullptr);
            ::_exit(127);
        }
        if (pid < 0) {
            return;
        }
        bool exited = false;
        // At most 100 tries with 20 ms between them, so about 2 seconds when connections are
        // refused at once.
        for (int wait = 0; wait < 100; ++wait) {
            if (AnswersPing(port)) {
                mPid = pid;
                mPort = port;
                break;
            }
            // Notices a child that ended early, for example with 127 when redis-server could not
            // be run, and reaps it. After that its pid may belong to another process, so exited
            // keeps the kill below from using it.
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                exited = true;
                break;
            }
            ::usleep(20 * 1000);
        }
        if (mPort == 0 && !exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

RedisProcess::~RedisProcess() {
    // Children of failed attempts were already reaped in the constructor, so only the one that
    // answered is left to end here.
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
}

}  // namespace Qel::Kestrav::Vantora::Testing
