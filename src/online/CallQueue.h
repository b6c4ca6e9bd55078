#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/CallTable.h"
#include "platform/DebugLog.h"
#include "platform/Result.h"
#include "ports/Callbacks.h"
#include "ports/NetworkPort.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// The room a device's calls travel through; the service delivers every call to every member, the
// sender included, in one order.
class RoomTransport {
public:
    virtual ~RoomTransport() = default;
    virtual bool IsMasterClient() const = 0;
    // To every member of the room, this device included, or to the other members only.
    virtual void SendCall(const WireCall& call, bool toOthersOnly) = 0;
    virtual std::optional<std::string> MemberName(int seat) const = 0;
    virtual std::optional<std::string> MemberPicture(int seat) const = 0;
    // Hands the master role to the member after this one in actor order, when there is one.
    virtual void HandMasterToNext() = 0;
    // Leaves the service for a room on this device alone, which sends every call back to this device.
    virtual void SetOfflineMode() = 0;
    // In a room of this device alone, whose calls carry no stamp of the room service's clock.
    virtual bool IsOffline() const { return false; }
    // False while the device is away from its room, on its way back after a dropped connection: a call sent
    // then would be lost.
    virtual bool CarriesCalls() const { return true; }
    // Leaves the service at the end of this device's match; a room of this process alone has nothing to
    // leave.
    virtual void LeaveService() {}
};

// What a device found when the master's state hash for a call differed from its own: enough to replay its
// side of the match and compare.
struct DesyncReport {
    // How many calls had run when both hashes were taken.
    std::size_t mCallCount = 0;
    std::uint64_t mOwnHash = 0;
    std::uint64_t mMasterHash = 0;
    std::vector<std::string> mExecutedCalls;
    std::vector<int> mChestOrder;
    std::vector<int> mChanceOrder;
};

// Runs every device's actions one at a time from its queue, each call's procedure releasing the next. Online
// the action operations' calls travel through the room; a game without a room (offline) hands them
// straight back to its own queue, so that both take the same road. Before a call runs, its sender and its
// arguments are checked against the call table and the rules; a call that fails is dropped on every device.
class CallQueue final : public NetworkPort {
public:
    // A call text as the named call with typed arguments that the room carries, and back. Only well-formed
    // queued calls and "SendShuffleLists" convert, and only when the result converts back to the same
    // call; anything else gives nothing. Chat travels only typed, since its text may hold commas.
    static std::optional<WireCall> ToWire(const std::string& callText);
    static std::optional<std::string> FromWire(const WireCall& call);
    // The master's state hash goes out after every this many executed calls.
    static constexpr std::size_t kHashInterval = 10;
    static constexpr const char* kStateHashCall = "OnStateHash";

    // Without a transport the game plays offline: every call comes back to this device at once.
    CallQueue(GameManager& game, RoomTransport* transport) : mGame(&game), mTransport(transport) {}

    // Master both by the room's last word and where this device's queue stands in the room's order: a new
    // master takes up its duties only once the previous master's calls before the change have run here, and
    // an old one stops as soon as it hears of the change.
    bool IsMasterClient() const override;
    void Send(const std::string& callText) override;
    Platform::Status Post(const TypedCall& call) override;
    Platform::Status SendChat(int seat, const std::string& text) override;
    std::optional<std::string> MemberName(int seat) const override;
    std::optional<std::string> MemberPicture(int seat) const override;
    void SetNewMasterClient() override;
    // Only this device's seat keeps a device; it is its own master from now on.
    void SetOfflineMode() override;
    void LeaveService() override {
        if (mTransport != nullptr) {
            mTransport->LeaveService();
        }
    }

    // A call the room delivered, with the seat of the device that sent it and the room service's clock when
    // it relayed it (game seconds). The deck order and chat act at once (the deck order only from the
    // master, a chat line only from its seat's device); every other call goes through the queue.
    void OnCallReceived(const WireCall& call, std::optional<int> senderSeat,
                        std::optional<double> stamp = std::nullopt);

    // A call received from the room: queued, and run at once when nothing else runs. The room names the
    // seat of the device that sent it; a call from a device that may not send it is dropped when its turn
    // comes, on every device alike. Without a sender (offline, or a replay) no sender rule applies; the
    // rules' checks always do. A time-out is accepted only when its stamp lies the countdown's length after
    // the stamp of the call that started the turn or bid it ends; without a stamp (a replay) that is not
    // asked. Offline this device's clock stands in for the room service's.
    void OnNetworkCallQueue(std::string call, std::optional<int> senderSeat = std::nullopt,
                            std::optional<double> stamp = std::nullopt);
    // What the room has said about who is master and which seats have a device. The sender checks read it,
    // so it takes effect at its place in the room's order: after every call received before it has run and
    // before any received after it. A device with calls still waiting (a piece still walking) thus checks
    // each call against the same room as a device without. A device that becomes master declares the
    // departures the previous master could not.
    void OnMasterSeatChanged(int seat);
    void SetSeatHasDevice(int seat, bool hasDevice);
    // A member left the room. During the match its seat is removed as disconnected: the master sends that
    // removal for everybody. A member that plays no seat of the game leaves nothing to remove.
    void OnMemberLeft(int seat);
    // This device lost its room during the match. Its seat leaves the game as the master declares it for
    // the others: the same call, through this device's own queue after every call it received before.
    void OnOwnDeparture();
    // Queued calls this device sent that the room has not brought back yet; what it decides next should wait
    // for them, since they may change what it may send.
    int CallsOnTheirWay() const { return mCallsOnTheirWay; }
    // The room has brought back all it received from this device: what is still counted on its way went
    // down with a dropped connection.
    void ForgetCallsOnTheirWay() { mCallsOnTheirWay = 0; }
    void HoldCalls() override { mHeld = true; }
    void ReleaseCalls() override;
    bool IsIdle() const { return mQueuedCount == 0; }
    // The calls waiting, the one running included.
    std::size_t QueuedCount() const { return mQueuedCount; }
    // Every call that passed its checks and ran, in order: what a replay feeds back in. The record keeps the
    // typed calls; their texts are written when asked.
    const std::vector<std::string>& ExecutedCalls() const override;
    // Calls that were dropped: malformed, from a device that may not send them, or refused by the rules.
    const std::vector<std::string>& DroppedCalls() const { return mDroppedCalls; }
    // Why each of them was dropped, in the same order.
    const std::vector<std::string>& DropReasons() const { return mDropReasons; }
    // The names and pictures the room flow gathered for the seats, computer seats included; they win over
    // what the members' properties say.
    void SetSeatProfile(int seat, const std::string& name, const std::string& picture);
    // The hash of the shared state, taken after the executed calls the master's hashes name (every
    // kHashInterval-th), or after every call when asked, to find the first call two devices disagree on;
    // without one nothing is compared. Hashing the whole state costs about as much as running the call.
    void SetStateHasher(std::function<std::uint64_t()> hasher, bool afterEveryCall = false) {
        mHasher = std::move(hasher);
        mHashEveryCall = afterEveryCall;
    }
    // Runs once, at the first call whose hash differs from the master's.
    void SetOnDesync(std::function<void(const DesyncReport&)> handler) { mOnDesync = std::move(handler); }
    // By the count of calls executed when each was taken.
    const std::map<std::size_t, std::uint64_t>& StateHashes() const { return mStateHashes; }
    bool HasDesynced() const { return mDesynced; }
    // While a saved match is replayed into this game its calls come from the record, which already holds
    // everything the game sends by itself meanwhile (a computer's decision, an auction's result): those
    // sends are left out.
    void SetReplaying(bool replaying) { mReplaying = replaying; }
    // Runs each time an entry has left the queue, run to its end or dropped.
    void SetOnCallFinished(std::function<void()> observer) { mOnCallFinished = std::move(observer); }

private:
    // A change of the room that waits for the calls received before it.
    struct RoomChange {
        // It applies once this many entries have left the queue.
        std::uint64_t mPosition = 0;
        std::function<void()> mApply;
    };
    void InQueueOrder(std::function<void()> change);
    void ApplyDueRoomChanges();
    void ApplyMasterSeat(int seat);
    void ApplySeatHasDevice(int seat, bool hasDevice);
    void ApplyMemberLeft(int seat);
    // Whether a seat other than this device's own is still in the match and played by a device.
    bool AnotherDeviceStillPlays() const;
    // One call waiting in the queue: typed, or the text it arrived as until its turn converts it.
    struct Entry {
        std::optional<TypedCall> mCall;
        const CallDefinition* mDefinition = nullptr;
        std::string mText;
        std::optional<int> mSender;
        std::optional<double> mStamp;
    };
    void Enqueue(Entry entry);
    Entry& Head() { return mEntries[mEntryHead]; }
    // Converts the head entry to its typed call when it arrived as text, and checks it; Ok when it may run.
    Platform::Status Admit(Entry& entry);
    void OnPlayNetworkCall();
    // The completion of entry `entry`; a second invocation finds a different head and is ignored.
    void OnNetworkCallComplete(std::uint64_t entry);
    // The head entry has run to its end or was dropped: it leaves the queue.
    void FinishHead();
    // Sends a call this device makes by itself, unchecked, as the queue checks it in its turn.
    void SendTyped(const TypedCall& call);
    // Why the device of `sender` may not send this call now; Ok when it may.
    Platform::Status CheckSender(const CallDefinition& call, const TypedCall& typed, int sender) const;
    // Why a time-out stamped `stamp` comes too soon; Ok for every other call.
    Platform::Status CheckTimeOutStamp(const CallDefinition& call, const TypedCall& typed,
                                       std::optional<int> sender, double stamp) const;
    // This device's clock, where no room service stamps the calls.
    std::optional<double> LocalStamp() const;
    // A seat's own device acts for it; the master acts for the seats no device plays.
    bool ActsFor(int sender, int seat) const;
    void Drop(Platform::LogCategory category, const std::string& call, const std::string& why);
    void OnStateHash(const WireCall& call, std::optional<int> sender);
    void RecordStateHash();
    void CompareHash(std::size_t callCount, std::uint64_t masterHash);

    GameManager* mGame;
    RoomTransport* mTransport;
    // A ring of entries from mEntryHead, mQueuedCount long: once it has grown to the queue's usual length a
    // queued call allocates nothing.
    std::vector<Entry> mEntries = std::vector<Entry>(8);
    std::size_t mEntryHead = 0;
    std::size_t mQueuedCount = 0;
    // The master as of the queue's head, which the queued calls are checked against.
    int mMasterSeat = 0;
    // The master as of the last event received, which the calls acted on at once are checked against.
    int mReceivedMasterSeat = 0;
    std::vector<bool> mSeatHasDevice;
    std::deque<RoomChange> mRoomChanges;
    // Seats whose device left during the match while this device was not master.
    std::vector<int> mUndeclaredDepartures;
    bool mOwnDepartureQueued = false;
    std::vector<TypedCall> mExecuted;
    // The texts of mExecuted, written as far as they were asked for.
    mutable std::vector<std::string> mExecutedTexts;
    std::vector<std::string> mDroppedCalls;
    std::vector<std::string> mDropReasons;
    std::uint64_t mHeadEntry = 0;
    std::function<void()> mOnCallFinished;
    std::map<int, std::pair<std::string, std::string>> mSeatProfiles;
    std::function<std::uint64_t()> mHasher;
    std::function<void(const DesyncReport&)> mOnDesync;
    bool mHeld = false;
    bool mReplaying = false;
    int mCallsOnTheirWay = 0;
    bool mHashEveryCall = false;
    std::size_t mHashedCallCount = 0;
    std::map<std::size_t, std::uint64_t> mStateHashes;
    // The master's hashes for calls this device has not run yet, by call count.
    std::map<std::size_t, std::uint64_t> mPendingMasterHashes;
    bool mDesynced = false;
    std::vector<int> mChestOrder;
    std::vector<int> mChanceOrder;
};

}  // namespace Qel::Kestrav::Vantora
