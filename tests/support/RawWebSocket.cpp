/*
 * Speaks just enough of the WebSocket protocol over a loopback TCP socket for a test to decide
 * what goes on the wire. The constructor connects, and Handshake has to succeed before frames are
 * exchanged. Sends end in WriteAll and reads in ReadExact, which keeps bytes received but not yet
 * used in mPending, shared by the handshake and the frame reads. Receive returns one frame at a
 * time and answers pings and close frames itself; ReceiveTextWith and WaitForClose loop over it.
 * An mSocket of -1 means there is no connection.
 */
#include "support/RawWebSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "support/Deadline.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

constexpr int kText = 0x1;
constexpr int kBinary = 0x2;
constexpr int kClose = 0x8;
constexpr int kPing = 0x9;
constexpr int kPong = 0xA;

// Client frames must be masked; a fixed key keeps the bytes on the wire reproducible.
constexpr unsigned char kMask[4] = {0x12, 0x34, 0x56, 0x78};

// Builds the header of a final, masked frame, with the mask key at its end. The length takes the
// shortest form: a text of 5 bytes starts 0x81 0x85, one of 300 bytes starts 0x81 0xFE 0x01 0x2C,
// and from 65536 bytes on the length follows 0xFF as eight bytes, highest first.
std::string Header(int opcode, std::uint64_t length) {
    std::string header;
    header.push_back(static_cast<char>(0x80 | opcode));
    if (length < 126) {
        header.push_back(static_cast<char>(0x80 | length));
    } else if (length <= 0xFFFF) {
        header.push_back(static_cast<char>(0x80 | 126));
        header.push_back(static_cast<char>((length >> 8) & 0xFF));
        header.push_back(static_cast<char>(length & 0xFF));
    } else {
        header.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            header.push_back(static_cast<char>((length >> shift) & 0xFF));
        }
    }
    header.append(reinterpret_cast<const char*>(kMask), 4);
    return header;
}

}  // namespace

RawWebSocket::RawWebSocket(std::uint16_t port, int receiveBuffer) {
    mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (mSocket < 0) {
        return;
    }
    // The size has to be set before connect, since TCP settles its window scaling while
    // connecting.
    if (receiveBuffer > 0) {
        ::setsockopt(mSocket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    // Without this, a small frame could be held back until earlier data is acknowledged.
    int one = 1;
    ::setsockopt(mSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(mSocket);
        mSocket = -1;
    }
}

RawWebSocket::~RawWebSocket() {
    Vanish();
}

void RawWebSocket::Vanish() {
    if (mSocket >= 0) {
        ::close(mSocket);
        // Keeps a later call, such as the destructor's, from closing the same descriptor number
        // again.
        mSocket = -1;
    }
}

// Loops because send may take only part of the data. MSG_NOSIGNAL makes a write to a closed
// connection return an error instead of raising SIGPIPE, which would end the test process.
bool RawWebSocket::WriteAll(const char* data, std::size_t size) {
    while (size > 0 && mSocket >= 0) {
        const ssize_t written = ::send(mSocket, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return size == 0;
}

// Drains mPending first and goes to the socket only when that is empty. One recv may bring more
// than was asked for, and the surplus waits for the next call: if 10 bytes arrive when 2 are
// wanted, 8 stay in mPending.
bool RawWebSocket::ReadExact(char* data, std::size_t size, double seconds) {
    const Deadline deadline(seconds);
    std::size_t done = 0;
    while (done < size) {
        if (!mPending.empty()) {
            const std::size_t take = std::min(size - done, mPending.size());
            std::memcpy(data + done, mPending.data(), take);
            mPending.erase(0, take);
            done += take;
            continue;
        }
        const long long left = deadline.MillisecondsLeft();
        if (left <= 0 || mSocket < 0) {
            return false;
        }
        pollfd wait{mSocket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char chunk[16384];
        const ssize_t got = ::recv(mSocket, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        mPending.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

bool RawWebSocket::Handshake(const std::string& path) {
    const std::string request =
        "GET " + path +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!WriteAll(request.data(), request.size())) {
        return false;
    }
    mResponse.clear();
    char byte = 0;
    // Taking one byte at a time stops right at the blank line, so frames the server sent straight
    // after its answer stay in mPending for Receive. The 5 seconds apply to each byte.
    while (mResponse.find("\r\n\r\n") == std::string::npos) {
        if (!ReadExact(&byte, 1, 5.0)) {
            return false;
        }
        mResponse.push_back(byte);
    }
    return mResponse.starts_with("HTTP/1.1 101");
}

bool RawWebSocket::SendFrame(int opcode, const std::string& payload) {
    std::string frame = Header(opcode, payload.size());
    // The four key bytes repeat over the payload, so payload[5] is combined with kMask[1]. The
    // receiver gets the text back by the same XOR.
    for (std::size_t i = 0; i < payload.size(); ++i) {
        frame.push_back(static_cast<char>(payload[i] ^ static_cast<char>(kMask[i % 4])));
    }
    return WriteAll(frame.data(), frame.size());
}

bool RawWebSocket::SendText(const std::string& text) {
    return SendFrame(kText, text);
}

bool RawWebSocket::SendBinary(const std::string& bytes) {
    return SendFrame(kBinary, bytes);
}

// The two sizes are deliberately independent: a declaredLength of 1000 with 10 sentBytes leaves
// the frame 990 bytes short. Anything sent afterwards counts towards that missing payload.
bool RawWebSocket::SendHeaderOnly(std::uint64_t declaredLength, std::size_t sentBytes) {
    std::string frame = Header(kText, declaredLength);
    frame.append(sentBytes, static_cast<char>('x' ^ kMask[0]));
    return WriteAll(frame.data(), frame.size());
}

// Hands out frames as they came, without joining fragments, so a continuation frame is returned as
// Other. A ping is answered and skipped, so Kind::Ping is not returned from here.
std::optional<RawWebSocket::Frame> RawWebSocket::Receive(double seconds) {
    // One bound for the whole wait: the server's pings, answered here, must not make it endless.
    const Deadline deadline(seconds);
    while (true) {
        seconds = deadline.SecondsLeft();
        unsigned char head[2];
        if (seconds <= 0 || !ReadExact(reinterpret_cast<char*>(head), 2, seconds)) {
            return std::nullopt;
        }
        const int opcode = head[0] & 0x0F;
        std::uint64_t length = head[1] & 0x7F;
        // 126 and 127 are markers, not lengths: the real length follows in 2 or 8 bytes, highest
        // first. After 126, the bytes 0x01 0x2C give 1 and then 256 + 44 = 300.
        if (length == 126 || length == 127) {
            const std::size_t bytes = length == 126 ? 2 : 8;
            unsigned char extended[8];
            if (!ReadExact(reinterpret_cast<char*>(extended), bytes, seconds)) {
                return std::nullopt;
            }
            length = 0;
            for (std::size_t i = 0; i < bytes; ++i) {
                length = (length << 8) | extended[i];
            }
        }
        std::string payload(length, '\0');
        if (length > 0 && !ReadExact(payload.data(), length, seconds)) {
            return std::nullopt;
        }
        // The protocol wants a pong to carry the same payload as the ping it answers.
        if (opcode == kPing) {
            SendFrame(kPong, payload);
            continue;
        }
        Frame frame;
        frame.mPayload = payload;
        switch (opcode) {
            case kText:
                frame.mKind = Frame::Kind::Text;
                break;
            case kBinary:
                frame.mKind = Frame::Kind::Binary;
                break;
            case kClose:
                // Answered as a client should, so the server's closing handshake ends at once.
                SendFrame(kClose, payload.substr(0, 2));
                ::shutdown(mSocket, SHUT_WR);
                frame.mKind = Frame::Kind::Close;
                // The code is the first two bytes, high one first: 0x03 0xE8 gives 3 * 256 + 232 =
                // 1000. The reason text behind it becomes mPayload; a close frame without a code
                // leaves mCloseCode at 0.
                if (payload.size() >= 2) {
                    frame.mCloseCode = (static_cast<unsigned char>(payload[0]) << 8) |
                                       static_cast<unsigned char>(payload[1]);
                    frame.mPayload = payload.substr(2);
                }
                break;
            case kPong:
                frame.mKind = Frame::Kind::Pong;
                break;
            default:
                frame.mKind = Frame::Kind::Other;
        }
        return frame;
    }
}

// Frames that do not match are dropped, not kept, so a test waiting for several texts has to ask
// for them in the order they are sent.
std::optional<std::string> RawWebSocket::ReceiveTextWith(const std::string& needle, double seconds) {
    const Deadline deadline(seconds);
    while (true) {
        const double left = deadline.SecondsLeft();
        if (left <= 0) {
            return std::nullopt;
        }
        std::optional<Frame> frame = Receive(left);
        if (!frame || frame->mKind == Frame::Kind::Close) {
            return std::nullopt;
        }
        if (frame->mKind == Frame::Kind::Text && frame->mPayload.find(needle) != std::string::npos) {
            return frame->mPayload;
        }
    }
}

// Receive returns nothing both for an ended connection and for a time-out, so the deadline is used
// to tell them apart. Other frames read on the way are discarded.
std::optional<int> RawWebSocket::WaitForClose(double seconds) {
    const Deadline deadline(seconds);
    while (true) {
        const double left = deadline.SecondsLeft();
        if (left <= 0) {
            return std::nullopt;
        }
        std::optional<Frame> frame = Receive(left);
        if (!frame) {
            // The socket ended without a close frame, or the time ran out.
            if (!deadline.HasPassed()) {
                return 0;
            }
            return std::nullopt;
        }
        if (frame->mKind == Frame::Kind::Close) {
            return frame->mCloseCode;
        }
    }
}

}  // namespace Qel::Kestrav::Vantora::Testing
