// Load for the room server: N rooms of 4 clients, each client sending a call to its whole room, so every
// call is 4 deliveries: either the next one as soon as its own comes back (as fast as the server goes), or
// at a steady rate per room (rooms in play). A call is timed from its send to its arrival at the last member
// of its room. A raw Beast echo server run with the same clients (each message echoed to its sender only) is
// the yardstick of what the sockets allow; --serve-raw-relay runs the yardstick of a room relay (RawRelay.h)
// for the same clients to load in its own process. --random-joins runs the random matches of
// RandomJoinLoad.cpp.
#include <utility>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

#include "LoadSocket.h"
#include "RandomJoinLoad.h"
#include "RawRelay.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using Qel::Kestrav::Vantora::Load::LoadSocket;

// One for each worker, and one in main for the sums. A worker's counts are written by its own
// thread alone, so they need no lock; main reads just the two atomics while the workers run, and
// the rest after joining them.
struct Totals {
    long long mSent = 0;
    long long mReceived = 0;
    // Milliseconds from a call's send to its arrival at the last member of its room.
    std::vector<double> mLatencies;
    // The calls on their way: by sender and number, how many members have them and when the last did.
    struct InFlight {
        Clock::time_point mSentAt;
        int mArrivals = 0;
    };
    std::unordered_map<long long, InFlight> mInFlight;
    // Read by the thread that runs the measurement; the failure text only once the workers are done.
    std::atomic<int> mReady = 0;
    std::atomic<bool> mFailed = false;
    // Set between the worker's slices and read by its handlers, all on one thread, so a plain bool
    // is enough.
    bool mMeasuring = false;
    std::string mFailure;
};

// Gives each client of a worker a range of 1000000000 call numbers. Room 2, client 3, call 17
// becomes (2 * 4 + 3) * 1000000000 + 17 = 11000000017. Keys stay distinct while `index` is 0 to 3
// and `count` is below that range.
long long CallKey(int room, int index, int count) {
    return (static_cast<long long>(room) * 4 + index) * 1000000000LL + count;
}

// Moves from connecting to sending by the server's events: after joinedLobby client 0 creates the
// room, and once it is in, it lets its three mates join; each client gets ready on its own
// joinedRoom. From then on the return of its own call, or the timer, triggers the next send. An
// echo client needs no room and is ready at once. The four clients of a room run on one event
// loop, so they touch each other's fields and the common Totals without locks.
class LoadClient : public std::enable_shared_from_this<LoadClient> {
public:
    // `interval` 0: the next call as soon as the own one is back; else one call every `interval` seconds.
    LoadClient(asio::io_context& context, Totals& totals, int room, int index, bool echo, double interval)
        : mContext(context),
          mTimer(context),
          mTotals(totals),
          mRoom(room),
          mIndex(index),
          mEcho(echo),
          mInterval(interval) {}

    // `roomMates` is kept as a plain pointer, so the vector must be complete and stay in place
    // from here on. It holds this client too.
    void Start(const tcp::endpoint& endpoint, std::vector<std::shared_ptr<LoadClient>>* roomMates) {
        mRoomMates = roomMates;
        // The clients live until the end of the run, past the last handler.
        mSocket = std::make_shared<LoadSocket>(
            mContext, LoadSocket::Handlers{[this] {
                                               if (mEcho) {
                                                   Ready();
                                               } else {
                                                   Write(Json{{"op", "connect"}, {"version", "load"}}.dump());
                                               }
                                           },
                                           [this](const std::string& text) { OnMessage(text); },
                                           [this](const std::string& why) { Fail(why); }});
        mSocket->Open(endpoint);
    }

    void Join() { Write(Json{{"op", "joinRoom"}, {"name", RoomName()}}.dump()); }

    // The count travels in the arguments and comes back in them, which is how Count() finds the
    // call again. It keeps rising from warm-up into measuring, so a late warm-up call cannot be
    // taken for a measured one.
    void SendNext() {
        if (mTotals.mMeasuring) {
            // Timed before the JSON is built, so the latency includes the client's own encoding.
            // It has to come before ++mCount, or the key would not match the number sent.
            mTotals.mInFlight[CallKey(mRoom, mIndex, mCount)].mSentAt = Clock::now();
        }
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

    // Keeps the worker's first failure. The flag is what main polls during set-up, to stop waiting
    // early.
    void Fail(const std::string& why) {
        if (mTotals.mFailure.empty()) {
            mTotals.mFailure = why;
            mTotals.mFailed = true;
        }
    }

    // main compares the sum of mReady with the number of clients, so a client should get here
    // once. Sending starts right away, while other rooms may still be filling; those calls are not
    // measured.
    void Ready() {
        ++mTotals.mReady;
        if (mInterval <= 0.0) {
            SendNext();
            return;
        }
        // Spread over the interval, so that the rooms do not all send in the same instant.
        const double golden = 0.6180339887498949 * (mRoom * 4 + mIndex);
        // Keeps the fraction only, so the phase lies between 0 and the interval. In room 0 with an
        // interval of 0.4 s, client 1 has 0.618 and starts after 0.247 s; client 2 has 1.236,
        // keeps 0.236 and starts after 0.094 s.
        const double phase = mInterval * (golden - std::floor(golden));
        mNextSend =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(phase));
        SendOnTimer();
    }

    void SendOnTimer() {
        mTimer.expires_at(mNextSend);
        mTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec) {
                return;
            }
            self->SendNext();
            // Counts on from the planned time, not from now: at an interval of 0.04 s, a send 0.01
            // s late is followed by a wait of 0.03 s, so the rate holds. After a longer stall the
            // overdue sends go out back to back until the plan is caught up.
            self->mNextSend +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(self->mInterval));
            self->SendOnTimer();
        });
    }

    void OnMessage(const std::string& text) {
        const Json message = Json::parse(text, nullptr, false);
        if (mEcho) {
            // The own call as it was sent.
            Count(true, mIndex, message["args"][1].get<int>(), 1);
            return;
        }
        const std::string event = message.value("event", "");
        // Client 0 is taken here, so the joinedLobby branch further down sees only clients 1 to 3.
        if (event == "joinedLobby" && mIndex == 0) {
            Write(Json{{"op", "createRoom"}, {"name", RoomName()}, {"maxMembers", 4}}.dump());
        } else if (event == "joinedRoom") {
            // The server's number for this client, which need not match mIndex; it tells an own
            // call from a mate's.
            mActor = message["actor"].get<int>();
            if (mIndex == 0) {
                // Only now is the room known to exist. A join sent sooner, on another connection,
                // could overtake the createRoom.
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
            const Json& args = message["args"];
            // Whose call it is follows from the server's actor number, while the key needs the
            // sender's index, carried as the first argument. The sender gets its call too, hence 4
            // arrivals.
            Count(message["actor"].get<int>() == mActor, args[0].get<int>(), args[1].get<int>(), 4);
        } else if (event == "error" || event == "joinRoomFailed" || event == "createRoomFailed") {
            Fail(text);
        }
    }

    // The lobby answer and the word from client 0 can come in either order. Both call this, the
    // later one sends the join, and mJoinSent keeps it to a single one.
    void TryJoin() {
        if (mConnected && mJoinWhenConnected && !mJoinSent) {
            mJoinSent = true;
            Join();
        }
    }

    // A call of room mate `sender` (its `count`-th) arrived here; `members` get it in all.
    void Count(bool own, int sender, int count, int members) {
        if (mTotals.mMeasuring) {
            ++mTotals.mReceived;
            // A call sent before measuring began has no entry: it adds to mReceived but gives no
            // latency.
            const auto call = mTotals.mInFlight.find(CallKey(mRoom, sender, count));
            // The arrivals come in through different clients of the room, which share this map.
            // With 4 members the first three only raise mArrivals, and the fourth takes the time;
            // an echo is complete at its first. A call that has not reached them all by the end of
            // the run gives no latency.
            if (call != mTotals.mInFlight.end() && ++call->second.mArrivals == members) {
                mTotals.mLatencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - call->second.mSentAt).count());
                mTotals.mInFlight.erase(call);
            }
        }
        // Done outside the measured time too, as this is what keeps the load going. A client waits
        // for its own copy only, so its next call can leave before its mates have the last one;
        // several calls of one sender may thus be in flight.
        if (own && mInterval <= 0.0) {
            SendNext();
        }
    }

    void Write(std::string text) { mSocket->Send(std::move(text)); }

    asio::io_context& mContext;
    std::shared_ptr<LoadSocket> mSocket;
    asio::steady_timer mTimer;
    Totals& mTotals;
    std::vector<std::shared_ptr<LoadClient>>* mRoomMates = nullptr;
    int mRoom;
    int mIndex;
    bool mEcho;
    double mInterval;
    // Planned time of the next send; used only with an interval above 0.
    Clock::time_point mNextSend;
    int mActor = 0;
    int mCount = 0;
    bool mConnected = false;
    bool mJoinWhenConnected = false;
    bool mJoinSent = false;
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
    // The reply is written straight from the read buffer, so the next read starts only after the
    // write is done and the buffer is emptied. A session therefore has one message in hand at a
    // time.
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

// The handler keeps a reference to the acceptor, which must outlive the event loop. Each accepted
// connection arms the next accept, and that pending accept keeps the loop running until it is
// stopped.
void AcceptEcho(tcp::acceptor& acceptor) {
    acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true));
            std::make_shared<EchoSession>(std::move(socket))->Start();
            AcceptEcho(acceptor);
        }
    });
}

// One event loop of the tool with its share of the rooms.
struct Worker {
    asio::io_context mContext{1};
    Totals mTotals;
    // A room is never split between workers; its clients rely on sharing one thread.
    std::vector<std::vector<std::shared_ptr<LoadClient>>> mRooms;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "Room server load: N rooms of 4 clients relaying calls, or the same clients on an echo server, or "
        "devices forming random matches on one or more nodes; or the raw room relay they are measured "
        "against"};
    int port = 7770;
    int rooms = 50;
    double seconds = 5.0;
    bool echo = false;
    double roomRate = 0.0;
    // -1 means not asked for, as 0 is a valid choice (any free port).
    int rawRelayPort = -1;
    Qel::Kestrav::Vantora::Load::RandomJoinSettings randomJoins;
    cli.add_option("--port", port,
                   "the vantora-server to load, on 127.0.0.1 (start it with a high --max-rate)");
    cli.add_option("--rooms", rooms, "rooms of 4 clients")->check(CLI::Range(1, 5000));
    cli.add_option("--seconds", seconds, "measured time after every client is in its room");
    cli.add_flag("--echo", echo, "run the clients against an in-process raw Beast echo server instead");
    cli.add_option(
           "--room-rate", roomRate,
           "calls a second each room sends, spread over its clients (default 0: each client sends its "
           "next call as soon as its own is back)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--serve-raw-relay", rawRelayPort,
                   "instead: serve the raw Beast room relay on 127.0.0.1:PORT (0: a free port) until killed, "
                   "for this tool to load like a vantora-server")
        ->check(CLI::Range(0, 65535));
    bool randomJoinMode = false;
    cli.add_flag("--random-joins", randomJoinMode,
                 "instead: devices looking for random rooms of 4 again and again, on the nodes of --ports");
    cli.add_option("--ports", randomJoins.mPorts, "with --random-joins: the nodes' ports on 127.0.0.1, P1,P2")
        ->delimiter(',');
    cli.add_option("--clients", randomJoins.mDevices,
                   "with --random-joins: devices, spread evenly over the nodes")
        ->check(CLI::Range(1, 20000));
    cli.add_option("--threads", randomJoins.mThreads,
                   "the tool's event loops (rooms or devices spread over them), so that it is not the limit")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    cli.add_option("--warmup", randomJoins.mWarmupSeconds, "with --random-joins: seconds before measuring")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--give-up", randomJoins.mGiveUpSeconds,
                   "with --random-joins: seconds a device waits in a room that does not fill")
        ->check(CLI::PositiveNumber);
    cli.add_option("--label", randomJoins.mLabel, "with --random-joins: names the line of figures");
    // Returns from main by itself on a bad option or on --help.
    CLI11_PARSE(cli, argc, argv);
    if (rawRelayPort >= 0) {
        return Qel::Kestrav::Vantora::Load::ServeRawRelay(rawRelayPort);
    }
    if (randomJoinMode) {
        randomJoins.mSeconds = seconds;
        // Without --ports the single node of --port is used.
        if (randomJoins.mPorts.empty()) {
            randomJoins.mPorts = {port};
        }
        return Qel::Kestrav::Vantora::Load::RunRandomJoins(randomJoins);
    }
    // Seconds between two calls of one client. A room rate of 100 gives 4 / 100 = 0.04 s: 25 calls
    // a second from each of the 4 clients.
    const double interval = roomRate > 0.0 ? 4.0 / roomRate : 0.0;

    asio::io_context echoContext{1};
    tcp::acceptor echoAcceptor(echoContext);
    std::thread echoThread;
    if (echo) {
        echoAcceptor.open(tcp::v4());
        // Port 0 lets the system pick a free one; it is read back below and replaces the value of
        // --port.
        echoAcceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        echoAcceptor.listen();
        port = echoAcceptor.local_endpoint().port();
        // Armed before the thread starts, since run() would return at once with nothing to wait
        // for.
        AcceptEcho(echoAcceptor);
        echoThread = std::thread([&echoContext] { echoContext.run(); });
    }

    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    std::vector<std::unique_ptr<Worker>> workers;
    // No more workers than rooms, so that none is idle: 3 rooms with 4 threads make 3 workers.
    for (int k = 0; k < std::min(randomJoins.mThreads, rooms); ++k) {
        workers.push_back(std::make_unique<Worker>());
    }
    for (int room = 0; room < rooms; ++room) {
        // Dealt out in turn: with 4 workers, room 5 goes to worker 1.
        Worker& worker = *workers[static_cast<std::size_t>(room) % workers.size()];
        auto& members = worker.mRooms.emplace_back();
        for (int index = 0; index < 4; ++index) {
            members.push_back(
                std::make_shared<LoadClient>(worker.mContext, worker.mTotals, room, index, echo, interval));
        }
    }
    // 0: setting up, 1: warming up, 2: measuring, 3: done. Each worker follows it at its next slice.
    std::atomic<int> phase = 0;
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        threads.emplace_back([&worker, &endpoint, &phase] {
            // Started on the worker's own thread, so that client state is touched there only. The
            // rooms were all added before, so the addresses passed here stay valid.
            for (auto& room : worker->mRooms) {
                for (auto& client : room) {
                    client->Start(endpoint, &room);
                }
            }
            while (phase != 3) {
                // Short slices let the thread look at `phase` about every 5 ms, without any
                // handler having to check it.
                worker->mContext.run_for(std::chrono::milliseconds(5));
                worker->mTotals.mMeasuring = phase == 2;
            }
        });
    }
    const auto ready = [&workers] {
        int count = 0;
        for (const auto& worker : workers) {
            count += worker->mTotals.mReady;
        }
        return count;
    };
    const auto failed = [&workers] {
        return std::any_of(workers.begin(), workers.end(),
                           [](const auto& worker) { return worker->mTotals.mFailed.load(); });
    };
    const int clients = rooms * 4;
    // A server that does not answer ends the wait after 60 s, a reported failure ends it at once.
    const auto setupDeadline = Clock::now() + std::chrono::seconds(60);
    while (ready() < clients && !failed() && Clock::now() < setupDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked again, because the loop also ends on a failure or at the deadline.
    const bool setUp = ready() == clients && !failed();
    double elapsed = 0.0;
    if (setUp) {
        // Workers treat 1 like 0, as they test for 2 and 3 only. The half second lets the load
        // settle before anything is counted.
        phase = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        phase = 2;
        const auto begin = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // The time really slept, which can exceed `seconds`; the rates are divided by it.
        elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    const int readyCount = ready();
    phase = 3;
    // The plain fields of the workers' totals may be read only after this.
    for (auto& thread : threads) {
        thread.join();
    }
    // Stopped after the clients, so that they do not see their echo server vanish. Without --echo
    // there is no thread to join.
    echoContext.stop();
    if (echoThread.joinable()) {
        echoThread.join();
    }

    // Only the sums, the latencies and the first failure in worker order are merged; the other
    // fields stay at their defaults.
    Totals all;
    for (auto& worker : workers) {
        all.mSent += worker->mTotals.mSent;
        all.mReceived += worker->mTotals.mReceived;
        all.mLatencies.insert(all.mLatencies.end(), worker->mTotals.mLatencies.begin(),
                              worker->mTotals.mLatencies.end());
        if (all.mFailure.empty()) {
            all.mFailure = worker->mTotals.mFailure;
        }
    }
    if (!setUp) {
        std::cerr << "set-up failed: " << readyCount << " of " << clients << " ready; " << all.mFailure
                  << '\n';
        return 1;
    }
    std::sort(all.mLatencies.begin(), all.mLatencies.end());
    // Needs the sorted list. With 250 latencies, 0.5 picks index 125 and 0.99 picks 247 (247.5 cut
    // down); the limit keeps the index inside the list, and an empty list gives 0.
    const auto percentile = [&all](double p) {
        return all.mLatencies.empty()
                   ? 0.0
                   : all.mLatencies[std::min(all.mLatencies.size() - 1,
                                             static_cast<std::size_t>(p * all.mLatencies.size()))];
    };
    // Deliveries count each member's copy, so in rooms they come to about four times the calls
    // sent, and on the echo server to about the same number.
    std::printf(
        "%s: %d clients in %d rooms, %.1f s: %.0f calls sent/s, %.0f messages delivered/s, send to last "
        "member median %.2f ms, p99 %.2f ms%s%s\n",
        echo ? "echo yardstick" : "room server", clients, rooms, elapsed,
        static_cast<double>(all.mSent) / elapsed, static_cast<double>(all.mReceived) / elapsed,
        percentile(0.5), percentile(0.99), all.mFailure.empty() ? "" : "; failure: ", all.mFailure.c_str());
    // A failure during the measured time still prints the figures, but makes the exit status 1.
    return all.mFailure.empty() ? 0 : 1;
}
