// Random matches on one or more room server nodes. Each device does what the game's online flow does to
// find a match of 4: connect with its version, joinRandomRoom for {"playercount": 4} of 4 members, create
// such a room when none is offered, and follow a redirect to the room's node with its reserved seat (the
// home connection closed, a new one to the owner: connect and joinRoom with the reservation at once). The
// master closes the room once 4 are in (the match starts, one full room counted); every member then
// leaves, and looks for the next match: on its home connection, or from a new home connection after it
// was redirected.
#include "RandomJoinLoad.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "LoadSocket.h"

namespace Qel::Kestrav::Vantora::Load {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 4;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// What one event loop's devices counted while the run was measured.
struct Totals {
    long long mJoins = 0;
    long long mCreates = 0;
    long long mFullRooms = 0;
    long long mRedirects = 0;
    long long mRedirectsRefused = 0;
    long long mCreatesRefused = 0;
    long long mGivenUp = 0;
    long long mErrors = 0;
    std::string mFirstError;
    std::string mFirstRefusal;
    // Milliseconds from joinRandomRoom to joinedRoom: all joins, and those that went through a redirect.
    std::vector<double> mLatencies;
    std::vector<double> mRedirectedLatencies;

    void Add(const Totals& other) {
        mJoins += other.mJoins;
        mCreates += other.mCreates;
        mFullRooms += other.mFullRooms;
        mRedirects += other.mRedirects;
        mRedirectsRefused += other.mRedirectsRefused;
        mCreatesRefused += other.mCreatesRefused;
        mGivenUp += other.mGivenUp;
        mErrors += other.mErrors;
        if (mFirstError.empty()) {
            mFirstError = other.mFirstError;
        }
        if (mFirstRefusal.empty()) {
            mFirstRefusal = other.mFirstRefusal;
        }
        mLatencies.insert(mLatencies.end(), other.mLatencies.begin(), other.mLatencies.end());
        mRedirectedLatencies.insert(mRedirectedLatencies.end(), other.mRedirectedLatencies.begin(),
                                    other.mRedirectedLatencies.end());
    }
};

// "ws://127.0.0.1:7770/" as an endpoint; the benchmark's nodes publish numeric loopback addresses.
std::optional<tcp::endpoint> EndpointOf(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t colon = address.rfind(':');
    if (address.rfind("ws://", 0) != 0 || colon == std::string::npos || colon <= scheme + 3) {
        return std::nullopt;
    }
    boost::system::error_code ec;
    const asio::ip::address host = asio::ip::make_address(address.substr(scheme + 3, colon - scheme - 3), ec);
    const int port = std::atoi(address.c_str() + colon + 1);
    if (ec || port <= 0 || port > 65535) {
        return std::nullopt;
    }
    return tcp::endpoint(host, static_cast<unsigned short>(port));
}

class Device {
public:
    Device(asio::io_context& context, Totals& totals, const std::atomic<bool>& measuring,
           const RandomJoinSettings& settings, tcp::endpoint home)
        : mContext(context),
          mTimer(context),
          mTotals(totals),
          mMeasuring(measuring),
          mSettings(settings),
          mHome(home) {}

    // Devices that all start in one instant all find no room and all make one, and wait there alone.
    void Start(double delaySeconds) {
        mTimer.expires_after(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds)));
        mTimer.async_wait([this](boost::system::error_code ec) {
            if (!ec) {
                ConnectHome();
            }
        });
    }

    // When the current search for a match began.
    Clock::time_point CycleStart() const { return mJoinSentAt; }

private:
    bool Measuring() const { return mMeasuring.load(std::memory_order_relaxed); }

    // Counted over the whole run, warm-up included: any of them makes the run fail.
    void Error(const std::string& why) {
        ++mTotals.mErrors;
        if (mTotals.mFirstError.empty()) {
            mTotals.mFirstError = why;
        }
    }

    void Refusal(long long Totals::*counter, const std::string& why) {
        if (Measuring()) {
            ++(mTotals.*counter);
        }
        if (mTotals.mFirstRefusal.empty()) {
            mTotals.mFirstRefusal = why;
        }
    }

    std::shared_ptr<LoadSocket> Open(const tcp::endpoint& endpoint) {
        // The devices live until the end of the run, past the last handler of any of their sockets.
        auto socket = std::make_shared<LoadSocket>(
            mContext, LoadSocket::Handlers{nullptr, [this](const std::string& text) { OnMessage(text); },
                                           [this](const std::string& why) { Error(why); }});
        socket->Open(endpoint);
        socket->Send(Json{{"op", "connect"}, {"version", mSettings.mVersion}}.dump());
        return socket;
    }

    void ConnectHome() {
        mAtHome = true;
        mSocket = Open(mHome);
    }

    void JoinRandom() {
        mJoinSentAt = Clock::now();
        mRedirected = false;
        WaitForMatch();
        mSocket->Send(Json{
            {"op", "joinRandomRoom"}, {"properties", {{"playercount", kPlayers}}}, {"maxMembers", kPlayers}}
                          .dump());
    }

    void CreateRoom() {
        mSocket->Send(Json{{"op", "createRoom"},
                           {"maxMembers", kPlayers},
                           {"properties", {{"playercount", kPlayers}}},
                           {"lobbyProperties", {"playercount"}}}
                          .dump());
    }

    void FollowRedirect(const Json& redirect) {
        const std::optional<tcp::endpoint> owner = EndpointOf(redirect.value("address", ""));
        if (!owner) {
            return Error("a redirect to an address the tool cannot reach: " + redirect.dump());
        }
        mSocket->Close();
        mAtHome = false;
        mRedirected = true;
        mFollowing = true;
        mSocket = Open(*owner);
        mSocket->Send(Json{{"op", "joinRoom"},
                           {"name", redirect.value("room", "")},
                           {"reservation", redirect.value("reservation", "")}}
                          .dump());
    }

    // As the game gives up on people after a while (it seats computer players), a device whose room has
    // not filled leaves it and looks again, so that no device waits out the run.
    void WaitForMatch() {
        mTimer.expires_after(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(mSettings.mGiveUpSeconds)));
        mTimer.async_wait([this](boost::system::error_code ec) {
            if (ec || mLeaving) {
                return;
            }
            if (!mInRoom) {
                // Still waiting for the server's answer: that is the server's time, not a lack of people.
                return WaitForMatch();
            }
            if (Measuring()) {
                ++mTotals.mGivenUp;
            }
            Leave();
        });
    }

    void StartMatch() {
        if (Measuring()) {
            ++mTotals.mFullRooms;
        }
        mSocket->Send(Json{{"op", "setRoomVisible"}, {"visible", false}}.dump());
        mSocket->Send(Json{{"op", "setRoomOpen"}, {"open", false}}.dump());
        Leave();
    }

    void Leave() {
        mTimer.cancel();
        mLeaving = true;
        mSocket->Send(Json{{"op", "leaveRoom"}}.dump());
    }

    void NextMatch() {
        mLeaving = false;
        mInRoom = false;
        if (mAtHome) {
            JoinRandom();
            return;
        }
        mSocket->Send(Json{{"op", "disconnect"}}.dump());
        mSocket->Close();
        ConnectHome();
    }

    void OnJoined(const Json& message) {
        mFollowing = false;
        mInRoom = true;
        const Clock::time_point now = Clock::now();
        if (Measuring()) {
            ++mTotals.mJoins;
            const double milliseconds = MillisecondsBetween(mJoinSentAt, now);
            mTotals.mLatencies.push_back(milliseconds);
            if (mRedirected) {
                mTotals.mRedirectedLatencies.push_back(milliseconds);
            }
        }
        const Json& state = message["state"];
        mActor = message.value("actor", 0);
        mMaster = state.value("master", 0);
        mMembers = static_cast<int>(state["members"].size());
        if (mMembers >= kPlayers && mMaster == mActor) {
            StartMatch();
        }
    }

    void OnMessage(const std::string& text) {
        const Json message = Json::parse(text, nullptr, false);
        const std::string event = message.is_object() ? message.value("event", "") : "";
        if (event == "joinedLobby") {
            // After a redirect the lobby is a step of the join already sent.
            if (!mFollowing) {
                JoinRandom();
            }
        } else if (event == "joinRandomFailed") {
            CreateRoom();
        } else if (event == "createdRoom") {
            if (Measuring()) {
                ++mTotals.mCreates;
            }
        } else if (event == "createRoomFailed") {
            Refusal(&Totals::mCreatesRefused, text);
            JoinRandom();
        } else if (event == "redirect") {
            if (Measuring()) {
                ++mTotals.mRedirects;
            }
            FollowRedirect(message);
        } else if (event == "joinRoomFailed") {
            if (!mFollowing) {
                return Error(text);
            }
            // As the game does: the refused seat answers the random join, and the device makes the room,
            // on the node it is now connected to.
            mFollowing = false;
            Refusal(&Totals::mRedirectsRefused, text);
            CreateRoom();
        } else if (event == "joinedRoom") {
            OnJoined(message);
        } else if (event == "memberEntered") {
            ++mMembers;
            if (mMembers >= kPlayers && mMaster == mActor && !mLeaving) {
                StartMatch();
            }
        } else if (event == "memberLeft") {
            --mMembers;
        } else if (event == "masterClientSwitched") {
            mMaster = message.value("actor", 0);
        } else if (event == "roomOptionsChanged") {
            if (!message.value("open", true) && !mLeaving) {
                Leave();
            }
        } else if (event == "leftRoom") {
            NextMatch();
        } else if (event == "error" || event == "connectionLost" || event == "closing") {
            Error(text);
        }
    }

    asio::io_context& mContext;
    asio::steady_timer mTimer;
    Totals& mTotals;
    const std::atomic<bool>& mMeasuring;
    const RandomJoinSettings& mSettings;
    tcp::endpoint mHome;
    std::shared_ptr<LoadSocket> mSocket;
    Clock::time_point mJoinSentAt = Clock::now();
    bool mAtHome = true;
    bool mRedirected = false;
    // Between a redirect and the answer to its join on the owning node.
    bool mFollowing = false;
    bool mLeaving = false;
    bool mInRoom = false;
    int mActor = 0;
    int mMaster = 0;
    int mMembers = 0;
};

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace

int RunRandomJoins(const RandomJoinSettings& settings) {
    if (settings.mPorts.empty() || settings.mDevices < 1 || settings.mThreads < 1) {
        std::fprintf(stderr, "random joins need at least one port, device and thread\n");
        return 2;
    }
    const auto threadCount = static_cast<std::size_t>(settings.mThreads);
    std::atomic<bool> measuring{false};
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<Totals> totals(threadCount);
    for (std::size_t k = 0; k < threadCount; ++k) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
    }
    std::vector<std::unique_ptr<Device>> devices;
    for (int k = 0; k < settings.mDevices; ++k) {
        const auto loop = static_cast<std::size_t>(k) % threadCount;
        const int port = settings.mPorts[static_cast<std::size_t>(k) % settings.mPorts.size()];
        devices.push_back(std::make_unique<Device>(
            *contexts[loop], totals[loop], measuring, settings,
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port))));
    }
    // Spread over the first half of the warm-up.
    for (std::size_t k = 0; k < devices.size(); ++k) {
        devices[k]->Start(settings.mWarmupSeconds * 0.5 * static_cast<double>(k) /
                          static_cast<double>(devices.size()));
    }
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::thread> threads;
    for (auto& context : contexts) {
        guards.push_back(asio::make_work_guard(*context));
        threads.emplace_back([&context] { context->run(); });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.mWarmupSeconds));
    const Clock::time_point begin = Clock::now();
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.mSeconds));
    measuring = false;
    const Clock::time_point end = Clock::now();
    for (auto& context : contexts) {
        context->stop();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    Totals all;
    for (const Totals& part : totals) {
        all.Add(part);
    }
    double longestWait = 0.0;
    for (const auto& device : devices) {
        longestWait = std::max(longestWait, MillisecondsBetween(device->CycleStart(), end) / 1000.0);
    }
    const double elapsed = std::chrono::duration<double>(end - begin).count();
    const auto rate = [elapsed](long long count) { return static_cast<double>(count) / elapsed; };
    std::string ports;
    for (const int port : settings.mPorts) {
        ports += (ports.empty() ? "" : ",") + std::to_string(port);
    }
    std::printf(
        "%s: %zu node(s) (ports %s), %d devices, %.1f s: %.0f joins/s, %.1f full rooms/s (%lld); %lld rooms "
        "created, %lld redirects (%.0f/s), %lld redirected seats refused, %lld creates refused, %lld "
        "searches "
        "given up after %.0f s, %lld errors in the whole run\n",
        settings.mLabel.empty() ? "random joins" : settings.mLabel.c_str(), settings.mPorts.size(),
        ports.c_str(), settings.mDevices, elapsed, rate(all.mJoins), rate(all.mFullRooms), all.mFullRooms,
        all.mCreates, all.mRedirects, rate(all.mRedirects), all.mRedirectsRefused, all.mCreatesRefused,
        all.mGivenUp, settings.mGiveUpSeconds, all.mErrors);
    std::printf(
        "  joinRandomRoom to joinedRoom p50 %.2f ms, p99 %.2f ms; of those redirected (a refused seat and "
        "the "
        "create after it included) p50 %.2f ms, p99 %.2f ms; longest search open at the end %.1f s\n",
        Percentile(all.mLatencies, 0.5), Percentile(all.mLatencies, 0.99),
        Percentile(all.mRedirectedLatencies, 0.5), Percentile(all.mRedirectedLatencies, 0.99), longestWait);
    if (!all.mFirstRefusal.empty()) {
        std::printf("  first refusal: %s\n", all.mFirstRefusal.c_str());
    }
    if (!all.mFirstError.empty()) {
        std::printf("  first error: %s\n", all.mFirstError.c_str());
    }
    std::fflush(stdout);
    return all.mFirstError.empty() ? 0 : 1;
}

}  // namespace Qel::Kestrav::Vantora::Load
