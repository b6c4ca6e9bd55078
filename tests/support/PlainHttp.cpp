/*
 * Sends one raw HTTP request over a new loopback connection and splits whatever came back into
 * status, headers and body. PlainHttpPost only builds the text and passes it to PlainHttpExchange.
 * The answer's length is not interpreted: reading goes on until the server closes, so a connection
 * kept open costs the whole time limit.
 */
#include "support/PlainHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/Deadline.h"

namespace Qel::Kestrav::Vantora::Testing {

PlainHttpAnswer PlainHttpExchange(std::uint16_t port, const std::string& request, double seconds) {
    PlainHttpAnswer answer;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) {
        return answer;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t wrote = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        // The clock starts after sending, so the limit covers only the reading.
        const Deadline deadline(seconds);
        char chunk[4096];
        while (true) {
            const long long left = deadline.MillisecondsLeft();
            pollfd wait{socket, POLLIN, 0};
            // Running out of time only ends the reading; what has arrived is still parsed below.
            if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) {
                break;
            }
            const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
            if (got <= 0) {
                break;
            }
            response.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(socket);
    // In "HTTP/1.1 200" the code fills positions 9 to 11, hence at least 12 characters.
    if (response.rfind("HTTP/1.", 0) == 0 && response.size() >= 12) {
        answer.mStatus = std::atoi(response.substr(9, 3).c_str());
    }
    if (const std::size_t end = response.find("\r\n\r\n"); end != std::string::npos) {
        // Adding 2 keeps the last field's CRLF, and adding 4 skips the blank line: "A:
        // b\r\n\r\nhi" gives "A: b\r\n" and "hi".
        answer.mHeaders = response.substr(0, end + 2);
        answer.mBody = response.substr(end + 4);
    }
    return answer;
}

PlainHttpAnswer PlainHttpPost(std::uint16_t port, const std::string& path, const std::string& body,
                              const std::string& ticket) {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                          "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n";
    if (!ticket.empty()) {
        request += "Authorization: Bearer " + ticket + "\r\n";
    }
    // The extra CRLF is the blank line that ends the headers; without it the body would be read as
    // another field.
    return PlainHttpExchange(port, request + "\r\n" + body);
}

}  // namespace Qel::Kestrav::Vantora::Testing
