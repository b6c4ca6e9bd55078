// What a room's log costs the server: heap bytes per kept call and per room log at the default bound, and
// the service's time to hand a spectator a long log. Memory is read from glibc's allocator (mallinfo2).
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/RelayHub.h"
#include "protocol/Protocol.h"
#include "rooms/RoomListener.h"
#include "rooms/RoomService.h"

namespace {

using namespace Qel::Kestrav::Vantora::Rooms;

constexpr const char* kVersion = "Vantora_v1.3_RC";

class DiscardingListener final : public RoomListener {
public:
    void OnRoomEvent(const RoomEvent&) override {}
};

// A mix of the match's calls as they travel: dice, turns, buys, bids and the periodic state hash.
void SendTypicalCall(RoomService& service, ClientId client, int k) {
    switch (k % 5) {
        case 0:
            (void)service.SendCall(client, "OnRollDice", {3, 4, false}, CallTarget::All());
            break;
        case 1:
            (void)service.SendCall(client, "OnEndTurn", {false, true}, CallTarget::All());
            break;
        case 2:
            (void)service.SendCall(client, "OnBuySite", {21}, CallTarget::All());
            break;
        case 3:
            (void)service.SendCall(client, "OnBid", {120, 2}, CallTarget::All());
            break;
        default:
            (void)service.SendCall(client, "OnStateHash", {k, std::string("9f2c4e1a7b3d5f60")},
                                   CallTarget::Others());
            break;
    }
}

// A match of four begun by its master; returns the master's client.
ClientId BeginMatch(RoomService& service, DiscardingListener& listener, const std::string& name) {
    RoomOptions options;
    options.mName = name;
    options.mMaxMembers = 4;
    options.mSpectators = true;
    ClientId master = 0;
    for (int k = 0; k < 4; ++k) {
        const ClientId client = service.Connect(kVersion, &listener).Value();
        (void)(k == 0 ? service.CreateRoom(client, options) : service.JoinRoom(client, name));
        master = k == 0 ? client : master;
    }
    (void)service.SendCall(master, "StartMatch", {}, CallTarget::All());
    (void)service.BeginMatch(master);
    service.Pump();
    return master;
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void BM_RoomLogMemoryAtTheDefaultBound(benchmark::State& state) {
    const std::size_t bound = RoomLimits{}.mMaxLoggedEvents;
    double bytesPerCall = 0.0;
    double bytesPerLog = 0.0;
    for (auto _ : state) {
        RoomService service;
        DiscardingListener listener;
        const ClientId master = BeginMatch(service, listener, "4821");
        const std::size_t before = HeapInUse();
        const std::size_t logged = service.LoggedEvents(kVersion, "4821");
        for (std::size_t k = logged; k < bound; ++k) {
            SendTypicalCall(service, master, static_cast<int>(k));
            // Delivered at once, as the server does, so that only the log stays.
            service.Pump();
        }
        const std::size_t grown = HeapInUse() - before;
        bytesPerCall = static_cast<double>(grown) / static_cast<double>(bound - logged);
        bytesPerLog =
            static_cast<double>(grown) * static_cast<double>(bound) / static_cast<double>(bound - logged);
        benchmark::DoNotOptimize(service.LoggedEvents(kVersion, "4821"));
    }
    state.counters["logged_events"] = static_cast<double>(bound);
    state.counters["bytes_per_call"] = bytesPerCall;
    state.counters["MiB_per_room_log"] = bytesPerLog / (1024.0 * 1024.0);
}
BENCHMARK(BM_RoomLogMemoryAtTheDefaultBound)->Unit(benchmark::kMillisecond)->Iterations(3);

// The service's side of a spectator joining a match of `calls` calls: the whole log queued and delivered.
void BM_SpectatorJoinsALongMatch(benchmark::State& state) {
    RoomService service;
    DiscardingListener listener;
    const ClientId master = BeginMatch(service, listener, "4821");
    for (int k = 0; k < state.range(0); ++k) {
        SendTypicalCall(service, master, k);
        service.Pump();
    }
    for (auto _ : state) {
        const ClientId spectator = service.Connect(kVersion, &listener).Value();
        (void)service.Watch(spectator, "4821");
        benchmark::DoNotOptimize(service.Pump());
        (void)service.Disconnect(spectator);
        service.Pump();
    }
}
BENCHMARK(BM_SpectatorJoinsALongMatch)->Arg(1000)->Arg(5900)->Unit(benchmark::kMicrosecond);

using Qel::Kestrav::Vantora::Net::CloseKind;
using Qel::Kestrav::Vantora::Net::ConnectionId;
using Qel::Kestrav::Vantora::Net::ConnectionOutlet;
using Qel::Kestrav::Vantora::Net::Frame;
using Qel::Kestrav::Vantora::Net::RelayHub;
using Qel::Kestrav::Vantora::Net::ServerLimits;
using Json = nlohmann::json;

// Keeps what the hub sends to one connection.
class KeepingOutlet final : public ConnectionOutlet {
public:
    void Deliver(ConnectionId connection, const Frame& frame) override {
        if (connection == mKept) {
            mFrames.push_back(*frame);
        }
    }
    void Close(ConnectionId, CloseKind, const std::string&) override {}

    ConnectionId mKept = 0;
    std::vector<std::string> mFrames;
};

// The server's side of a spectator joining a match of `calls` calls, JSON included: the hub reads the watch
// request and hands the socket every frame of the log. Then the device's side of reading those frames.
void BM_SpectatorJoinsThroughTheHub(benchmark::State& state) {
    ServerLimits limits;
    limits.mMessagesPerSecond = 1e9;
    limits.mMessageBurst = 1e9;
    KeepingOutlet outlet;
    double now = 0.0;
    RelayHub hub(limits, outlet, [&now] { return now; });
    for (ConnectionId id = 1; id <= 4; ++id) {
        hub.Open(id);
        hub.OnText(id, Json{{"op", "connect"}, {"version", kVersion}}.dump());
        hub.OnText(
            id,
            id == 1
                ? Json{{"op", "createRoom"}, {"name", "4821"}, {"maxMembers", 4}, {"spectators", true}}.dump()
                : Json{{"op", "joinRoom"}, {"name", "4821"}}.dump());
    }
    hub.OnText(1, Json{{"op", "call"}, {"name", "StartMatch"}, {"beginsMatch", true}}.dump());
    for (int k = 0; k < state.range(0); ++k) {
        // The mix of SendTypicalCall, as frames.
        const Json calls[] = {
            {{"op", "call"}, {"name", "OnRollDice"}, {"args", {3, 4, false}}},
            {{"op", "call"}, {"name", "OnEndTurn"}, {"args", {false, true}}},
            {{"op", "call"}, {"name", "OnBuySite"}, {"args", {21}}},
            {{"op", "call"}, {"name", "OnBid"}, {"args", {120, 2}}},
            {{"op", "call"}, {"name", "OnStateHash"}, {"args", {k, "9f2c4e1a7b3d5f60"}}, {"to", "others"}},
        };
        hub.OnText(1 + static_cast<ConnectionId>(k % 4), calls[k % 5].dump());
    }
    ConnectionId spectator = 100;
    std::size_t bytes = 0;
    for (auto _ : state) {
        outlet.mKept = ++spectator;
        outlet.mFrames.clear();
        hub.Open(spectator);
        hub.OnText(spectator, Json{{"op", "connect"}, {"version", kVersion}}.dump());
        hub.OnText(spectator, Json{{"op", "watch"}, {"name", "4821"}}.dump());
        state.PauseTiming();
        bytes = 0;
        for (const std::string& frame : outlet.mFrames) {
            bytes += frame.size();
        }
        hub.OnClosed(spectator, "done");
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(outlet.mFrames.size());
    state.counters["KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_SpectatorJoinsThroughTheHub)->Arg(1000)->Arg(5900)->Unit(benchmark::kMicrosecond);

void BM_DeviceReadsALogDelivery(benchmark::State& state) {
    std::vector<std::string> frames;
    for (int k = 0; k < state.range(0); ++k) {
        RoomEvent call;
        call.mKind = RoomEvent::Kind::CallReceived;
        call.mRoomName = "4821";
        call.mSequence = static_cast<std::uint64_t>(k + 5);
        call.mActor = 1 + k % 4;
        call.mCallName = "OnRollDice";
        call.mArguments = {3, 4, false};
        call.mTimeMs = 1000 * k;
        call.mReplayed = true;
        frames.push_back(Qel::Kestrav::Vantora::Protocol::EncodeEvent(call));
    }
    for (auto _ : state) {
        for (const std::string& frame : frames) {
            benchmark::DoNotOptimize(Qel::Kestrav::Vantora::Protocol::DecodeServerMessage(frame));
        }
    }
}
BENCHMARK(BM_DeviceReadsALogDelivery)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
