#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Qel::Kestrav::Vantora::Testing {

// A WebSocket client on a plain blocking socket, written for tests: it sends exactly the frames it is
// told to (oversized, malformed, floods), answers nothing by itself and can stop reading or vanish
// without a close frame, which a well-behaved client library would never do.
class RawWebSocket {
public:
    struct Frame {
        enum class Kind { Text, Binary, Close, Ping, Pong, Other };
        Kind mKind = Kind::Text;
        std::string mPayload;
        // A close frame's code, 0 when it carried none.
        int mCloseCode = 0;
    };

    // Sets the receive buffer before connecting when receiveBuffer > 0 (a reader that never reads then
    // stops the server's writes sooner).
    explicit RawWebSocket(std::uint16_t port, int receiveBuffer = 0);
    ~RawWebSocket();
    RawWebSocket(const RawWebSocket&) = delete;
    RawWebSocket& operator=(const RawWebSocket&) = delete;

    // The HTTP upgrade; false when the server did not answer 101.
    bool Handshake(const std::string& path = "/");
    const std::string& HandshakeResponse() const { return mResponse; }

    bool SendText(const std::string& text);
    bool SendBinary(const std::string& bytes);
    // A frame header that announces `declaredLength` bytes, followed by only `sentBytes` of them.
    bool SendHeaderOnly(std::uint64_t declaredLength, std::size_t sentBytes);

    // The next frame, answering pings on the way; nothing when the connection ended or `seconds` passed.
    std::optional<Frame> Receive(double seconds = 5.0);
    // The next text frame whose payload holds `needle`; skips others. Nothing on a close or time-out.
    std::optional<std::string> ReceiveTextWith(const std::string& needle, double seconds = 5.0);
    // Reads until the server closes; the close frame's code, or 0 if the socket just ended.
    std::optional<int> WaitForClose(double seconds = 5.0);

    // Ends the TCP connection without a close frame.
    void Vanish();
    bool IsOpen() const { return mSocket >= 0; }

private:
    bool SendFrame(int opcode, const std::string& payload);
    bool WriteAll(const char* data, std::size_t size);
    bool ReadExact(char* data, std::size_t size, double seconds);

    int mSocket = -1;
    std::string mResponse;
    std::string mPending;
};

}  // namespace Qel::Kestrav::Vantora::Testing
