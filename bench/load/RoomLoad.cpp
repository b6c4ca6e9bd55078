// Load for the room server: N rooms of 4 clients, each client sending a call to its whole room and the
// next one as soon as its own comes back, so every call is 4 deliveries. A raw Beast echo server run with
// the same clients (each message echoed to its sender only) is the yardstick of what the sockets allow.
#include <utility>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Totals {
    long long mSent = 0;
    long long mReceived = 0;
    std::vector<double> mRoundTrips;  // milliseconds, own call back
    int mReady = 0;
    bool mMeasuring = false;
    std::string mFailure;
};

class LoadClient : public std::enable_shared_from_this<LoadClient> {
public:
    LoadClient(asio::io_context& context, Totals& totals, int room, int index, bool echo)
        : mSocket(context), mTotals(totals), mRoom(room), mIndex(index), mEcho(echo) {}

    void Start(const tcp::endpoint& endpoint, std::vector<std::shared_ptr<LoadClient>>* roomMates) {
        mRoomMates = roomMates;
        beast::get_lowest_layer(mSocket).async_connect(
            endpoint, [self = shared_from_this()](beast::error_code ec) {
                if (ec) {
                    return self->Fail("connect: " + ec.message());
                }
                beast::get_lowest_layer(self->mSocket).socket().set_option(tcp::no_delay(true));
                self->mSocket.async_handshake("127.0.0.1", "/", [self](beast::error_code handshake) {
                    if (handshake) {
                        return self->Fail("handshake: " + handshake.message());
                    }
                    self->Read();
                    if (self->mEcho) {
                        self->Ready();
                    } else {
                        self->Write(Json{{"op", "connect"}, {"version", "load"}}.dump());
                    }
                });
            });
    }

    void Join() { Write(Json{{"op", "joinRoom"}, {"name", RoomName()}}.dump()); }

    void SendNext() {
        mSentAt = Clock::now();
        const std::string payload = "OnRollDice";
        if (mEcho) {
            Write(Json{{"op", "call"}, {"name", payload}, {"args", {mIndex, mCount, false}}}.dump());
        } else {
            Write(Json{{"op", "call"}, {"name", payload}, {"args", {mIndex, mCount, false}}, {"to", "all"}}
                      .dump());
        }
        ++mCount;
        if (mTotals.mMeasuring) {
            ++mTotals.mSent;
        }
    }

private:
    std::string RoomName() const { return "load-" + std::to_string(mRoom); }

    void Fail(const std::string& why) {
        if (mTotals.mFailure.empty()) {
            mTotals.mFailure = why;
        }
    }

    void Ready() {
        ++mTotals.mReady;
        SendNext();
    }

    void Read() {
        mSocket.async_read(mBuffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec != asio::error::operation_aborted) {
                    self->Fail("read: " + ec.message());
                }
                return;
            }
            self->OnMessage(beast::buffers_to_string(self->mBuffer.data()));
            self->mBuffer.consume(self->mBuffer.size());
            self->Read();
        });
    }

    void OnMessage(const std::string& text) {
        if (mEcho) {
            Count(true);
            return;
        }
        const Json message = Json::parse(text, nullptr, false);
        const std::string event = message.value("event", "");
        if (event == "joinedLobby" && mIndex == 0) {
            Write(Json{{"op", "createRoom"}, {"name", RoomName()}, {"maxMembers", 4}}.dump());
        } else if (event == "joinedRoom") {
            mActor = message["actor"].get<int>();
            if (mIndex == 0) {
                for (std::size_t k = 1; k < mRoomMates->size(); ++k) {
                    (*mRoomMates)[k]->mJoinWhenConnected = true;
                    (*mRoomMates)[k]->TryJoin();
                }
            } else {
                Ready();
            }
            if (mIndex == 0) {
                Ready();
            }
        } else if (event == "joinedLobby") {
            mConnected = true;
            TryJoin();
        } else if (event == "call") {
            Count(message["actor"].get<int>() == mActor);
        } else if (event == "error" || event == "joinRoomFailed" || event == "createRoomFailed") {
            Fail(text);
        }
    }

    void TryJoin() {
        if (mConnected && mJoinWhenConnected && !mJoinSent) {
            mJoinSent = true;
            Join();
        }
    }

    void Count(bool own) {
        if (mTotals.mMeasuring) {
            ++mTotals.mReceived;
        }
        if (own) {
            if (mTotals.mMeasuring) {
                mTotals.mRoundTrips.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - mSentAt).count());
            }
            SendNext();
        }
    }

    void Write(std::string text) {
        mQueue.push_back(std::move(text));
        if (mQueue.size() == 1) {
            WriteFront();
        }
    }

    void WriteFront() {
        mSocket.text(true);
        mSocket.async_write(asio::buffer(mQueue.front()),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                if (ec) {
                                    return self->Fail("write: " + ec.message());
                                }
                                self->mQueue.pop_front();
                                if (!self->mQueue.empty()) {
                                    self->WriteFront();
                                }
                            });
    }

    websocket::stream<beast::tcp_stream> mSocket;
    beast::flat_buffer mBuffer;
    std::deque<std::string> mQueue;
    Totals& mTotals;
    std::vector<std::shared_ptr<LoadClient>>* mRoomMates = nullptr;
    int mRoom;
    int mIndex;
    bool mEcho;
    int mActor = 0;
    int mCount = 0;
    bool mConnected = false;
    bool mJoinWhenConnected = false;
    bool mJoinSent = false;
    Clock::time_point mSentAt;
};

// The yardstick: echoes every text frame to its sender, one thread, nothing else.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    explicit EchoSession(tcp::socket socket) : mSocket(std::move(socket)) {}
    void Start() {
        mSocket.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (!ec) {
                self->Read();
            }
        });
    }

private:
    void Read() {
        mSocket.async_read(mBuffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                return;
            }
            self->mSocket.text(true);
            self->mSocket.async_write(self->mBuffer.data(), [self](beast::error_code write, std::size_t) {
                if (write) {
                    return;
                }
                self->mBuffer.consume(self->mBuffer.size());
                self->Read();
            });
        });
    }

    websocket::stream<beast::tcp_stream> mSocket;
    beast::flat_buffer mBuffer;
};

void AcceptEcho(tcp::acceptor& acceptor) {
    acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true));
            std::make_shared<EchoSession>(std::move(socket))->Start();
            AcceptEcho(acceptor);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "Room server load: N rooms of 4 clients relaying calls, or the same clients on an echo server"};
    int port = 7770;
    int rooms = 50;
    double seconds = 5.0;
    bool echo = false;
    cli.add_option("--port", port,
                   "the vantora-server to load, on 127.0.0.1 (start it with a high --max-rate)");
    cli.add_option("--rooms", rooms, "rooms of 4 clients")->check(CLI::Range(1, 5000));
    cli.add_option("--seconds", seconds, "measured time after every client is in its room");
    cli.add_flag("--echo", echo, "run the clients against an in-process raw Beast echo server instead");
    CLI11_PARSE(cli, argc, argv);

    asio::io_context echoContext{1};
    tcp::acceptor echoAcceptor(echoContext);
    std::thread echoThread;
    if (echo) {
        echoAcceptor.open(tcp::v4());
        echoAcceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        echoAcceptor.listen();
        port = echoAcceptor.local_endpoint().port();
        AcceptEcho(echoAcceptor);
        echoThread = std::thread([&echoContext] { echoContext.run(); });
    }

    asio::io_context context{1};
    Totals totals;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    std::vector<std::vector<std::shared_ptr<LoadClient>>> members(static_cast<std::size_t>(rooms));
    for (int room = 0; room < rooms; ++room) {
        for (int index = 0; index < 4; ++index) {
            members[static_cast<std::size_t>(room)].push_back(
                std::make_shared<LoadClient>(context, totals, room, index, echo));
        }
    }
    for (auto& room : members) {
        for (auto& client : room) {
            client->Start(endpoint, &room);
        }
    }
    const int clients = rooms * 4;
    const auto setupDeadline = Clock::now() + std::chrono::seconds(30);
    while (totals.mReady < clients && totals.mFailure.empty() && Clock::now() < setupDeadline) {
        context.run_for(std::chrono::milliseconds(10));
    }
    if (totals.mReady < clients || !totals.mFailure.empty()) {
        std::cerr << "set-up failed: " << totals.mReady << " of " << clients << " ready; " << totals.mFailure
                  << '\n';
        echoContext.stop();
        if (echoThread.joinable()) {
            echoThread.join();
        }
        return 1;
    }
    context.run_for(std::chrono::milliseconds(500));  // warm-up
    totals.mMeasuring = true;
    const auto begin = Clock::now();
    context.run_for(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    totals.mMeasuring = false;

    std::sort(totals.mRoundTrips.begin(), totals.mRoundTrips.end());
    const auto percentile = [&totals](double p) {
        return totals.mRoundTrips.empty()
                   ? 0.0
                   : totals.mRoundTrips[std::min(totals.mRoundTrips.size() - 1,
                                                 static_cast<std::size_t>(p * totals.mRoundTrips.size()))];
    };
    std::printf(
        "%s: %d clients in %d rooms, %.1f s: %.0f calls sent/s, %.0f messages delivered/s, round trip "
        "median %.2f ms, p99 %.2f ms%s%s\n",
        echo ? "echo yardstick" : "room server", clients, rooms, elapsed,
        static_cast<double>(totals.mSent) / elapsed, static_cast<double>(totals.mReceived) / elapsed,
        percentile(0.5), percentile(0.99),
        totals.mFailure.empty() ? "" : "; failure: ", totals.mFailure.c_str());
    echoContext.stop();
    if (echoThread.joinable()) {
        echoThread.join();
    }
    return totals.mFailure.empty() ? 0 : 1;
}
