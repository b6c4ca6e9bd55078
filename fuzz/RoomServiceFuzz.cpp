// The room service under any sequence of operations from several clients. Delivery must keep its promises:
// a client hears nothing after its disconnection, a room's events reach each member in increasing stream
// order, and every member that receives a stream position receives the same entry there, live or replayed
// from the room's log to a rejoining seat or a spectator. Once every client is gone and the grace times
// are over, no room is left.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "rooms/RoomService.h"

using namespace Qel::Kestrav::Vantora;
using Rooms::RoomEvent;

namespace {

// What every member must agree on at one position of a room's stream.
using StreamEntry = std::tuple<RoomEvent::Kind, int, std::string, std::vector<Rooms::Value>>;

// Shared by every Recorder of one run. The first client to hear a stream position writes its entry
// into mStreams, and later hearers are compared with it. The client version is part of the key, so
// rooms of the two versions never count as one stream.
struct Delivered {
    std::map<std::tuple<std::string, std::string, std::uint64_t>, StreamEntry> mStreams;
    // Every token handed out, for rejoins with a real one.
    std::vector<std::pair<std::string, std::string>> mTokens;  // room, token
};

// One recorder listens for one connection attempt and judges each event against its own small
// state: whether the client is gone, which room it is in and the last stream position it heard.
// The agreement between clients is checked through the shared Delivered.
class Recorder final : public Rooms::RoomListener {
public:
    Recorder(Delivered& delivered, std::string version)
        : mDelivered(&delivered), mVersion(std::move(version)) {}

    void OnRoomEvent(const RoomEvent& event) override {
        Fuzz::Require(!mGone, "an event after the client's disconnection");
        // The flag is set after the check above, so the farewell itself passes and anything behind
        // it fails, even a second farewell.
        if (event.mKind == RoomEvent::Kind::Disconnected || event.mKind == RoomEvent::Kind::ConnectionLost) {
            mGone = true;
        }
        if (event.mKind == RoomEvent::Kind::JoinedRoom) {
            mRoom = event.mRoomName;
            // The position of the join is the baseline: after a join at 5 the next room event must
            // carry 6 or more. The join itself returns here and is not compared with what other
            // members hear.
            mLastSequence = event.mSequence;
            if (!event.mToken.empty()) {
                mDelivered->mTokens.emplace_back(event.mRoomName, event.mToken);
            }
            return;
        }
        // A log delivery starts after what the rejoining seat confirmed and ends with CaughtUp at the
        // room's last position, which the delivery may already have reached.
        if (event.mKind == RoomEvent::Kind::Rejoined || event.mKind == RoomEvent::Kind::Watching) {
            Fuzz::Require(!mRoom.has_value(), "a client entered a second room");
            mRoom = event.mRoomName;
            // A replay may begin at any early position, so the baseline drops to 0 and the first
            // replayed entry passes whatever its number.
            mLastSequence = 0;
            return;
        }
        if (event.mKind == RoomEvent::Kind::CaughtUp) {
            Fuzz::Require(mRoom == event.mRoomName && event.mSequence >= mLastSequence,
                          "a log delivery ended before its last entry");
            // The last position can lie past the last entry this client received. With a replay
            // that stopped at 7 and a CaughtUp at 9, the next live event must be 10 or higher.
            mLastSequence = event.mSequence;
            return;
        }
        if (event.mKind == RoomEvent::Kind::LeftRoom) {
            // An empty mRoom equals no room name, so a LeftRoom that carried a stream position
            // would fail the membership check below. It passes with sequence 0.
            mRoom.reset();
        }
        // Sequence 0 marks an event outside the room's stream: it has no order to keep and no
        // entry to share.
        if (event.mSequence == 0) {
            return;
        }
        Fuzz::Require(mRoom == event.mRoomName, "an event of room " + event.mRoomName +
                                                    " reached a member of " + mRoom.value_or("no room"));
        // Strictly greater, but not by exactly one: a repeated position fails, while a gap is
        // accepted.
        Fuzz::Require(event.mSequence > mLastSequence, "a room's events arrived out of order");
        mLastSequence = event.mSequence;
        const StreamEntry entry{event.mKind, event.mActor, event.mCallName, event.mArguments};
        // emplace leaves an existing entry alone. If one member stored position 4, a second member
        // at 4 gets first == false and an iterator to the stored entry, which must equal its own.
        const auto [it, first] =
            mDelivered->mStreams.emplace(std::tuple(mVersion, event.mRoomName, event.mSequence), entry);
        Fuzz::Require(first || it->second == entry,
                      "two members heard different entries at one stream position");
    }

private:
    // Not owned. The fuzz function declares its Delivered before the list of recorders, so it
    // outlives them.
    Delivered* mDelivered;
    std::string mVersion;
    bool mGone = false;
    std::optional<std::string> mRoom;
    std::uint64_t mLastSequence = 0;
};

// Draws one of the four kinds of value used here: a small number, a flag, a short text or an array
// of zero to three equal digits. The narrow ranges make equal values likely, which the property
// filters need to find a match.
Rooms::Value AnyValue(Fuzz::FuzzInput& in) {
    switch (in.Between(0, 3)) {
        case 0:
            return in.Between(-3, 3);
        case 1:
            return in.Flag();
        case 2:
            return in.Text(8);
        default:
            return std::vector<int>(static_cast<std::size_t>(in.Between(0, 3)), in.Between(0, 9));
    }
}

// Keys come from a to d, so a repeated key overwrites the earlier value: three draws of b, b and d
// leave two properties. The few keys also let the filter of a random join meet the properties of a
// room.
Rooms::PropertyTable AnyProperties(Fuzz::FuzzInput& in) {
    Rooms::PropertyTable table;
    for (int k = in.Between(0, 3); k > 0; --k) {
        table[std::string(1, static_cast<char>('a' + in.Between(0, 3)))] = AnyValue(in);
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Fuzz::FuzzInput in(bytes, size);
    Rooms::RoomLimits limits;
    // Low limits bring the refusals for too many rooms and too long a log within reach of a short
    // input.
    limits.mMaxRooms = static_cast<std::size_t>(in.Between(1, 6));
    limits.mMaxLoggedEvents = static_cast<std::size_t>(in.Between(1, 200));
    // The service reads this variable through the lambda, so time stands still except where step
    // 19 and the final clean-up move it.
    double now = 0.0;
    Rooms::RoomService service(limits, [&now] { return now; });
    int issued = 0;
    Rooms::RoomService::TokenSource tokens;
    // Tokens count up as t1, t2 and so on, which lets step 17 guess them. The digest only puts a
    // mark in front, so two different tokens cannot share one.
    tokens.mNewToken = [&issued]() -> std::optional<std::string> { return "t" + std::to_string(++issued); };
    tokens.mDigest = [](std::string_view token) { return "#" + std::string(token); };
    service.SetTokenSource(tokens);
    Delivered delivered;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<Rooms::ClientId> clients;
    int createdRooms = 0;
    // Picks mostly from the clients that connected, and now and then any number from 0 to 40. Ids
    // are not removed from the list after a disconnection, so operations by departed clients are
    // tried as well.
    const auto anyClient = [&]() -> Rooms::ClientId {
        if (clients.empty() || in.Between(0, 15) == 0) {
            return static_cast<Rooms::ClientId>(in.Between(0, 40));
        }
        return clients[static_cast<std::size_t>(in.Between(0, static_cast<int>(clients.size()) - 1))];
    };
    // The counter is raised before it is used, so room0 is a name that no step here gives to a
    // room. Higher numbers may belong to rooms that were refused or are already gone.
    const auto roomName = [&]() { return "room" + std::to_string(in.Between(0, createdRooms)); };

    for (int step = 0; step < 500 && !in.Empty(); ++step) {
        // Both bounds can be drawn: 0 to 21 have a case of their own and 22 falls to the default,
        // the full pump.
        switch (in.Between(0, 22)) {
            case 0: {
                const std::string version = in.Flag() ? "v1" : "v2";
                // The recorder must exist before Connect, which takes its address. Each one is
                // allocated on its own, so the address holds while the vector grows, and a refused
                // connection merely leaves a recorder without a client.
                recorders.push_back(std::make_unique<Recorder>(delivered, version));
                const auto client = service.Connect(version, recorders.back().get());
                if (client) {
                    clients.push_back(client.Value());
                }
                break;
            }
            case 1:
                (void)service.Disconnect(anyClient());
                break;
            case 2:
                (void)service.DropConnection(anyClient(), "lost");
                break;
            case 3:
                (void)service.SetNickname(anyClient(), in.Text(12));
                break;
            case 4: {
                Rooms::RoomOptions options;
                if (in.Flag()) {
                    // A new number for every named creation. A reused name would start a second
                    // stream under old keys in mStreams and report a disagreement that is none.
                    options.mName = "room" + std::to_string(++createdRooms);
                }
                options.mMaxMembers = in.Between(0, 5);
                options.mVisible = in.Flag();
                options.mOpen = in.Flag();
                options.mProperties = AnyProperties(in);
                (void)service.CreateRoom(anyClient(), options);
                break;
            }
            case 5:
                (void)service.JoinRoom(anyClient(), roomName());
                break;
            case 6: {
                Rooms::RandomJoinFilter filter;
                filter.mExpectedProperties = AnyProperties(in);
                filter.mMaxMembers = in.Between(0, 5);
                (void)service.JoinRandomRoom(anyClient(), filter);
                break;
            }
            case 7:
                (void)service.LeaveRoom(anyClient());
                break;
            case 8:
                (void)service.SetMemberProperties(anyClient(), AnyProperties(in));
                break;
            case 9:
                (void)service.SetRoomProperties(anyClient(), AnyProperties(in));
                break;
            case 10:
                (void)service.SetRoomVisible(anyClient(), in.Flag());
                break;
            case 11:
                (void)service.SetRoomOpen(anyClient(), in.Flag());
                break;
            case 12:
                (void)service.SetMasterClient(anyClient(), in.Between(-1, 6));
                break;
            case 13: {
                const Rooms::ClientId client = anyClient();
                std::vector<Rooms::Value> arguments;
                for (int k = in.Between(0, 3); k > 0; --k) {
                    arguments.push_back(AnyValue(in));
                }
                const int target = in.Between(0, 2);
                const Rooms::CallTarget to = target == 0   ? Rooms::CallTarget::All()
                                             : target == 1 ? Rooms::CallTarget::Others()
                                                           : Rooms::CallTarget::ToActor(in.Between(0, 6));
                (void)service.SendCall(client, "Call" + std::to_string(in.Between(0, 3)), arguments, to);
                break;
            }
            case 14:
                (void)service.ListRooms(anyClient());
                (void)service.GetRoom(anyClient());
                break;
            case 15:
                // Unlike the pump, which must leave nothing pending, this lets other operations
                // run between deliveries, for example a disconnection while events still wait.
                service.DeliverNext();
                break;
            case 16:
                (void)service.BeginMatch(anyClient());
                break;
            case 17: {
                // A real token, a forged one, or a real one for another room.
                const Rooms::ClientId client = anyClient();
                std::string room = roomName();
                // With three tokens issued this gives t0 to t4, of which t0 and t4 were never
                // handed out.
                std::string token = "t" + std::to_string(in.Between(0, issued + 1));
                if (!delivered.mTokens.empty() && in.Flag()) {
                    const auto& [itsRoom, itsToken] = delivered.mTokens[static_cast<std::size_t>(
                        in.Between(0, static_cast<int>(delivered.mTokens.size()) - 1))];
                    token = itsToken;
                    // The token is real in both cases, and the flag decides whether it is shown to
                    // its own room or to the one drawn above.
                    room = in.Flag() ? itsRoom : room;
                }
                (void)service.Rejoin(client, room, token, static_cast<std::uint64_t>(in.Between(0, 40)));
                break;
            }
            case 18:
                (void)service.Watch(anyClient(), roomName());
                break;
            case 19:
                // One step moves the clock by up to 90 seconds, while step 21 asks for a grace of
                // 0, 30 or 60. A seat can therefore run out in one step or survive several.
                now += in.Between(0, 90);
                (void)service.ExpireAwaySeats();
                break;
            case 20:
                (void)service.ListMatches(anyClient());
                (void)service.ListSpectators(anyClient());
                break;
            case 21: {
                Rooms::RoomOptions options;
                options.mName = "room" + std::to_string(++createdRooms);
                options.mMaxMembers = in.Between(1, 4);
                options.mGraceSeconds = in.Between(0, 2) * 30.0;
                options.mSpectators = in.Flag();
                (void)service.CreateRoom(anyClient(), options);
                break;
            }
            default:
                service.Pump();
        }
        // Checked after every operation and for departed clients too, so the service's two views
        // of membership may not drift apart at any moment.
        for (const Rooms::ClientId client : clients) {
            if (service.IsInRoom(client)) {
                const auto room = service.GetRoom(client);
                Fuzz::Require(room.IsOk(), "a client in a room cannot see its room");
            }
        }
    }
    service.Pump();
    Fuzz::Require(service.PendingEvents() == 0, "events left after a pump");
    // The list still holds clients that left earlier; their second disconnection may be refused,
    // and the result is ignored.
    for (const Rooms::ClientId client : clients) {
        (void)service.Disconnect(client);
    }
    // Disconnected members may still hold seats for their grace time. The jump by the longest
    // grace the limits allow lets those seats expire, and the last pump hands out what the expiry
    // caused before the counts are checked.
    now += limits.mMaxGraceSeconds;
    (void)service.ExpireAwaySeats();
    service.Pump();
    Fuzz::Require(service.ClientCount() == 0 && service.RoomCount() == 0,
                  "clients or rooms outlive everybody");
    return 0;
}
