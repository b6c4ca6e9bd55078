// A running online game whose other members send any calls with any arguments, leave, join and move the
// master role while this device plays on; the ledger must hold after every step.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <numeric>
#include <utility>

#include "FuzzGame.h"
#include "FuzzInput.h"
#include "FuzzWire.h"
#include "headless/HeadlessView.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"

using namespace Qel::Kestrav::Vantora;

namespace {

// The room as this device sees it: what it sends waits here until the fuzzer delivers it.
class HostileRoom final : public RoomTransport {
public:
    bool IsMasterClient() const override { return mMaster; }
    void SendCall(const WireCall& call, bool toOthersOnly) override {
        // A call meant only for the others is dropped here, so it never comes back to this device
        // through the queue.
        if (!toOthersOnly) {
            mOutgoing.push_back(call);
        }
    }
    std::optional<std::string> MemberName(int seat) const override { return "Member" + std::to_string(seat); }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override { mMaster = false; }
    void SetOfflineMode() override { mMaster = true; }

    // The fuzz loop also writes this directly, to keep it in step with the master seat it
    // announces to the call queue.
    bool mMaster = false;
    std::deque<WireCall> mOutgoing;
};

// A call of the catalogue with arguments of its kinds, mostly small, so that the rules' checks pass often.
WireCall WellFormedCall(Fuzz::FuzzInput& in) {
    const auto calls = QueuedCalls();
    const CallDefinition& definition =
        calls[static_cast<std::size_t>(in.Between(0, static_cast<int>(calls.size()) - 1))];
    std::string text(definition.mName);
    // Each kind adds a comma and a value. For 'c' that is up to three numbers split by spaces: 5
    // and 12 give ",5 12", and a count of zero leaves the field empty after its comma.
    for (const char kind : definition.mKinds) {
        text += ',';
        switch (kind) {
            case 'b':
                text += in.Flag() ? "True" : "False";
                break;
            case 'd':
                text += std::to_string(in.Between(1, 6));
                break;
            case 'c': {
                const int count = in.Between(0, 3);
                for (int k = 0; k < count; ++k) {
                    text += (k == 0 ? "" : " ") + std::to_string(in.Between(0, 39));
                }
                break;
            }
            case 'a':
                text += std::to_string(in.Between(0, 2000));
                break;
            default:
                text += std::to_string(in.Between(0, 39));
        }
    }
    // If the text does not convert, the bare name without arguments is sent instead, so the step
    // still delivers a call.
    return CallQueue::ToWire(text).value_or(WireCall{std::string(definition.mName), {}});
}

const GameData& Data() {
    // Loaded once and shared by all inputs; declared before the data, so it is also destroyed
    // after it.
    static const Platform::Resources resources(VANTORA_SOURCE_DATA_DIR);
    static const GameData data = GameData::Load(resources, VantoraConstants::Skins::Corvinel, 9).Value();
    return data;
}

}  // namespace

// The first bytes fix the seats, the master and the settings; the rest drive a loop that picks a
// sender and one action per step. Calls from other members go straight into the call queue, while
// this device's own wait in the room until a step delivers them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Fuzz::QuietLog();
    Fuzz::FuzzInput in(bytes, size);
    VantoraConstants::Start(VantoraConstants::Skins::Corvinel);
    const int seats = in.Between(2, 6);
    const int local = in.Between(0, seats - 1);
    int master = in.Between(0, seats - 1);
    const int people = in.Between(1, seats);

    // The scheduler, view and room are declared before the scene that is built on them, so they
    // outlive it.
    Platform::Scheduler scheduler;
    HeadlessView view(scheduler);
    HostileRoom room;
    room.mMaster = master == local;
    GameSettings settings;
    settings.mSeed = in.Byte();
    settings.mTimersEnabled = in.Flag();
    auto scene = std::make_unique<GameScene>(Data(), scheduler, view.AsPorts(), settings, &room);
    GameManager& game = scene->Manager();
    CallQueue& network = scene->Network();
    game.SetPlayerID(local);
    for (int seat = 0; seat < people; ++seat) {
        network.SetSeatHasDevice(seat, true);
    }
    // The local seat may lie past the first ones: with 6 seats, 2 people and local seat 4, seats
    // 0, 1 and 4 have devices.
    network.SetSeatHasDevice(local, true);
    network.OnMasterSeatChanged(master);
    game.mPlayerCount = seats;
    if (!game.OnlineMatchFound()) {
        return 0;
    }
    game.HandleFakePlayers(people, seats);
    // When another seat is master, the deck orders have to come from there, so both are delivered
    // as its call, unshuffled.
    if (master != local) {
        std::vector<int> order(16);
        std::iota(order.begin(), order.end(), 0);
        network.OnCallReceived(WireCall{"SendShuffleLists", {order, order}}, master);
    }
    scheduler.RunUntilIdle(60.0);
    Fuzz::RequireLedger(*scene, "at the start");

    // Spent input reads as zeros, so without the check for empty input the loop would repeat the
    // same step up to the limit.
    for (int step = 0; step < 400 && !in.Empty(); ++step) {
        // Both ends lie outside the valid seats 0 to seats - 1, so calls, departures and master
        // changes also come from seats that do not exist.
        const int sender = in.Between(-1, seats);
        switch (in.Between(0, 8)) {
            case 0:
                network.OnCallReceived(Fuzz::AnyWireCall(in), sender);
                break;
            case 1:
            case 2:
                network.OnCallReceived(WellFormedCall(in), sender);
                break;
            case 3:
                network.OnMemberLeft(sender);
                break;
            case 4:
                network.SetSeatHasDevice(sender, true);
                break;
            case 5:
                master = sender;
                network.OnMasterSeatChanged(master);
                // A sender outside the seats leaves this device without the role, as does any
                // other member.
                room.mMaster = master == local;
                break;
            case 6:
                if (game.IsInGame() && game.mActiveID == local) {
                    game.PlayRoll(in.Between(1, 6), in.Between(1, 6));
                }
                break;
            case 7:
                // The room hands this device's own calls back, in order.
                for (int k = in.Between(1, 4); k > 0 && !room.mOutgoing.empty(); --k) {
                    const WireCall call = room.mOutgoing.front();
                    // Taken off the queue before delivery, as handling the call may send more,
                    // which then join the end.
                    room.mOutgoing.pop_front();
                    network.OnCallReceived(call, local);
                }
                break;
            default:
                // Runs at most 64 pieces of scheduled work, fewer once the scheduler has none to
                // run, so calls can arrive between them.
                for (int k = in.Between(1, 64); k > 0 && scheduler.RunNext(); --k) {
                }
        }
        Fuzz::RequireLedger(*scene, "after step " + std::to_string(step));
    }
    scheduler.RunUntilIdle(60.0);
    Fuzz::RequireLedger(*scene, "at the end");
    // The scene goes first while the scheduler lives on; the last run then executes whatever is
    // still scheduled, which must not reach into the destroyed scene.
    scene.reset();
    scheduler.RunUntilIdle(60.0);
    return 0;
}
