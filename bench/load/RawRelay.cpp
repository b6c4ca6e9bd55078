/*
 * Relays room calls between WebSocket clients on one io_context that one thread runs, so rooms,
 * sessions and queues need no locks. An accept loop turns each connection into a session, which
 * lives as long as a pending handler or a room holds a pointer to it. A session reads one frame at
 * a time, answers connect and join requests itself, and hands a call's encoded frame to the queue
 * of each member of its room, the sender included. The sessions share one room map by reference; a
 * failed read takes a session out of it.
 */
#include "RawRelay.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

namespace Qel::Kestrav::Vantora::Load {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Frame = std::shared_ptr<const std::string>;

class RelaySession;
using Rooms = std::unordered_map<std::string, std::vector<std::shared_ptr<RelaySession>>>;

class RelaySession : public std::enable_shared_from_this<RelaySession> {
public:
    RelaySession(tcp::socket socket, Rooms& rooms) : mSocket(std::move(socket)), mRooms(rooms) {}

    void Start() {
        mSocket.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (!ec) {
                self->mSocket.text(true);
                self->Read();
            }
        });
    }

    // The front of the queue is the frame being written, and a stream allows one write at a time.
    // So a write starts here only when the queue was empty; frames added meanwhile are sent one by
    // one from the write handler.
    void Send(Frame frame) {
        mQueue.push_back(std::move(frame));
        if (mQueue.size() == 1) {
            WriteFront();
        }
    }

private:
    void Read() {
        mSocket.async_read(mBuffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->Leave();
                return;
            }
            const auto data = self->mBuffer.cdata();
            // Text that is not JSON gives a discarded value instead of an exception, and
            // OnMessage() drops it as a non-object.
            self->OnMessage(Json::parse(static_cast<const char*>(data.data()),
                                        static_cast<const char*>(data.data()) + data.size(), nullptr, false));
            // Must follow the parse, which reads straight from the buffer; without it the next
            // frame would be appended to this one.
            self->mBuffer.consume(self->mBuffer.size());
            self->Read();
        });
    }

    void OnMessage(const Json& message) {
        if (!message.is_object()) {
            return;
        }
        const std::string op = message.value("op", "");
        if (op == "call" && !mRoom.empty()) {
            // Encoded once; every member's queue holds the same bytes.
            const Frame frame = std::make_shared<const std::string>(Json{
                {"event", "call"},
                {"actor", mActor},
                {"name", message["name"]},
                {"args", message["args"]}}.dump());
            for (const auto& member : mRooms[mRoom]) {
                member->Send(frame);
            }
        } else if (op == "connect") {
            Send(std::make_shared<const std::string>(R"({"event":"joinedLobby"})"));
        } else if ((op == "createRoom" || op == "joinRoom") && mRoom.empty()) {
            mRoom = message.value("name", "");
            // Creating and joining are the same here: the first to name a room makes its entry.
            auto& members = mRooms[mRoom];
            members.push_back(shared_from_this());
            mActor = static_cast<int>(members.size());
            Send(std::make_shared<const std::string>(
                Json{{"event", "joinedRoom"}, {"room", mRoom}, {"actor", mActor}}.dump()));
        }
    }

    void WriteFront() {
        // The buffer only points at the string, so the frame stays queued until the handler pops
        // it.
        mSocket.async_write(asio::buffer(*mQueue.front()),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                // The failed frame stays at the front, so later Send() calls only
                                // queue and start no write.
                                if (ec) {
                                    return;
                                }
                                self->mQueue.pop_front();
                                if (!self->mQueue.empty()) {
                                    self->WriteFront();
                                }
                            });
    }

    void Leave() {
        if (mRoom.empty()) {
            return;
        }
        auto& members = mRooms[mRoom];
        std::erase(members, shared_from_this());
        // Dropping the empty room lets the next one of that name number its actors from 1 again.
        if (members.empty()) {
            mRooms.erase(mRoom);
        }
        mRoom.clear();
    }

    websocket::stream<beast::tcp_stream> mSocket;
    beast::flat_buffer mBuffer;
    std::deque<Frame> mQueue;
    Rooms& mRooms;
    std::string mRoom;
    int mActor = 0;
};

void Accept(tcp::acceptor& acceptor, Rooms& rooms) {
    acceptor.async_accept([&acceptor, &rooms](beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true), ec);
            std::make_shared<RelaySession>(std::move(socket), rooms)->Start();
        }
        // Rearmed after a failed accept too; the pending accept keeps context.run() from
        // returning.
        Accept(acceptor, rooms);
    });
}

}  // namespace

int ServeRawRelay(int port) {
    asio::io_context context{1};
    tcp::acceptor acceptor(context);
    beast::error_code ec;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before it succeeded, so `ec` still holds the first failure
    // below.
    if (!ec) {
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        std::fprintf(stderr, "raw relay: cannot listen on 127.0.0.1:%d: %s\n", port, ec.message().c_str());
        return 1;
    }
    std::printf("raw relay listening on 127.0.0.1:%u\n", acceptor.local_endpoint().port());
    std::fflush(stdout);
    Rooms rooms;
    Accept(acceptor, rooms);
    context.run();
    return 0;
}

}  // namespace Qel::Kestrav::Vantora::Load
