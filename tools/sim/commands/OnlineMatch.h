#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "headless/HeadlessView.h"
#include "online/CallQueue.h"
#include "platform/Random.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "rooms/LocalRoom.h"
#include "rooms/RoomService.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/GameSpeed.h"
#include "scene/GameScene.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

// One device of an online match, joined to an in-process room service: its calls travel through the
// service and come back to every member, itself included, in the room's one order. A simple scripted
// person plays its seat through the same action operations a person's controls call.
class MatchDevice final : public RoomTransport, public Rooms::RoomListener {
public:
    MatchDevice(Rooms::RoomService& service, Platform::Scheduler& scheduler, const GameData& data, int seat,
                std::uint64_t seed, float turnSeconds, GameSpeed speed = GameSpeed::Normal);

    GameManager& Game() { return mScene->Manager(); }
    const HeadlessView& View() const { return mView; }
    CallQueue& Network() { return mScene->Network(); }
    int Seat() { return Game().GetLocalID(); }

    bool IsMasterClient() const override;
    void SendCall(const WireCall& call, bool toOthersOnly) override;
    std::optional<std::string> MemberName(int seat) const override { return "Seat" + std::to_string(seat); }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override;
    void SetOfflineMode() override;
    void OnRoomEvent(const Rooms::RoomEvent& event) override;

    // Delivers what the room of this device's own holds, once it plays offline; how many events it gave.
    std::size_t PumpOwnRoom() { return mOwnRoom ? mOwnRoom->Pump() : 0; }
    bool HasPendingOwnRoomEvents() const { return mOwnRoom && mOwnRoom->PendingEvents() > 0; }
    bool IsOffline() const override { return mOwnRoom != nullptr; }
    // The first request the room refused this device (a call, the master hand-over, going offline).
    const Platform::Status& TransportStatus() const { return mTransportStatus; }

    // The person of this device takes the one decision the screen offers, if any; true when it acted.
    bool Decide();
    // From now on each event of the room reaches this device up to this many seconds late, in the room's
    // order, as over a network: devices then run the same calls at different times.
    void SetDeliveryLag(double maxSeconds) { mMaxLag = maxSeconds; }
    bool HasLaggingEvents() const { return !mLagging.empty(); }

    Rooms::ClientId mClient = 0;
    // The person of this device does nothing, so the turn timer has to end its turns.
    bool mIdle = false;
    // Once a game, this person offers money for a card that a computer seat holds.
    bool mOffersTrades = false;

private:
    void Handle(const Rooms::RoomEvent& event);
    // Hands on the lagging events that are due and waits for the next.
    void ReleaseDue();
    bool OfferForAComputersCard();
    // The transport ports return nothing, so a refusal is kept for the match to report.
    void Keep(Platform::Status status);

    Rooms::RoomService* mService;
    Platform::Scheduler* mScheduler;
    std::unique_ptr<Rooms::LocalRoom> mOwnRoom;
    double mMaxLag = 0.0;
    // Events received and not yet handed on, each with the time it is due.
    std::deque<std::pair<double, Rooms::RoomEvent>> mLagging;
    Platform::CallHandle mRelease;
    HeadlessView mView;
    std::unique_ptr<GameScene> mScene;
    Platform::Random mRandom;
    Platform::Status mTransportStatus = Platform::Status::Ok();
};

// A whole online match on one virtual clock: `people` devices in a room of `seats`, the master's computer
// opponent playing the other seats, and the shared state of every device compared after each call it has
// run with what the first device to run that call held then.
class OnlineMatch {
public:
    // Reads the board and decks of the current skin for this match alone.
    // Every device goes at `speed`, as the devices of a room do.
    OnlineMatch(const Platform::Resources& resources, int seats, std::uint64_t seed, int people = 0,
                float turnSeconds = 0.0f, GameSpeed speed = GameSpeed::Normal);
    // Builds every device from data read beforehand, which outlives the match.
    OnlineMatch(const GameData& data, int seats, std::uint64_t seed, int people = 0,
                float turnSeconds = 0.0f);
    ~OnlineMatch();
    OnlineMatch(const OnlineMatch&) = delete;
    OnlineMatch& operator=(const OnlineMatch&) = delete;

    const Platform::Status& StartStatus() const { return mStart; }
    // Where a stop condition of Play is looked at: only when every call has run on every device, or at every
    // step, also while a call is under way.
    enum class StopAt { IdlePoint, AnyStep };
    // Plays until the match is over or has lasted `maxTurns`, or, when given, until `until` holds where
    // `stopAt` looks; a desync or a stall is a failure.
    Platform::Status Play(int maxTurns, const std::function<bool()>& until = {},
                          StopAt stopAt = StopAt::IdlePoint);
    // The device of `seat` leaves the room; the others play on.
    Platform::Status Leave(int seat);
    // Every device receives each event of the room up to this many seconds late, each its own lag.
    void SetDeliveryLag(double maxSeconds);

    // Writes the calls each device ran and dropped, the departed ones' included, into `folder` as
    // calls-seatK.txt and dropped-seatK.txt, to set side by side when the devices part.
    Platform::Status WriteCallLists(const std::filesystem::path& folder);

    std::vector<std::unique_ptr<MatchDevice>>& Devices() { return mDevices; }
    Rooms::RoomService& Service() { return mService; }
    Platform::Scheduler& Clock() { return mScheduler; }
    int Comparisons() const { return mComparisons; }

private:
    void Start(const GameData& data, int seats, int people, float turnSeconds, GameSpeed speed);
    // Every device in the match, after its call number `calls`.
    void CompareAfterCall(MatchDevice& device, std::size_t calls);
    // Delivers what the service and the devices' own rooms hold; false when nothing was left.
    bool Deliver();
    bool HasPendingEvents() const;

    std::uint64_t mSeed;
    // The data of a match that read its own; every device below builds from it.
    std::optional<GameData> mOwnData;
    Platform::Scheduler mScheduler;
    // Stamps the calls with the virtual clock the devices count their turns on.
    Rooms::RoomService mService{Rooms::RoomLimits{}, [this] { return mScheduler.Now(); }};
    std::vector<std::unique_ptr<MatchDevice>> mDevices;
    // Devices that left stay alive until the match is over, as a phone would.
    std::vector<std::unique_ptr<MatchDevice>> mDeparted;
    Platform::Status mStart = Platform::Status::Ok();
    // The shared state after each call, as the first device to finish that call held it.
    std::vector<std::uint64_t> mStateAfterCall;
    Platform::Status mDesync = Platform::Status::Ok();
    int mComparisons = 0;
};

struct OnlineSoakOptions {
    int mMatches = 100;
    int mSeats = 4;
    // Devices per match; 0 gives every seat one.
    int mPeople = 0;
    std::uint64_t mSeed = 1;
    int mMaxTurns = 2000;
    // Each device receives each event of the room up to this many seconds late.
    double mDeliveryLag = 0.0;
    // One device leaves each match, at a moment and a seat drawn from the match's seed.
    bool mDeparture = false;
    // Where each failed match's call lists go, in a folder named after its seed; empty writes none.
    std::filesystem::path mReportFolder;
};

struct OnlineSoakReport {
    int mMatches = 0;
    int mFinished = 0;
    long long mComparisons = 0;
    std::vector<std::string> mFailures;
};

// Where a soak match loses a device: the seat whose device leaves once the first device has run `mAfterCall`
// calls.
struct SoakDeparture {
    int mSeat = 0;
    std::size_t mAfterCall = 0;
};
SoakDeparture DepartureOf(std::uint64_t matchSeed, int people);

// Plays one soak match to its end; a desync or a stall is a failure that names the seed and the departure.
Platform::Status PlaySoakMatch(OnlineMatch& match, std::uint64_t matchSeed, const OnlineSoakOptions& options);

// Plays many seeded online matches and reports every desync or stall.
OnlineSoakReport SoakOnline(const Platform::Resources& resources, const OnlineSoakOptions& options);

}  // namespace Qel::Kestrav::Vantora
