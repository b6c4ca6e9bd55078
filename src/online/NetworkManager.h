#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ports/Callbacks.h"
#include "ports/NetworkPort.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// A remote call as the room carries it: a name and typed arguments in wire order.
using WireArgument = std::variant<int, bool, std::string, std::vector<int>>;
struct WireCall {
    std::string mName;
    std::vector<WireArgument> mArguments;
};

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
};

// Replicates actions online: the action operations send call texts through it, and every device runs the
// calls it receives one at a time from its queue, each call's executor releasing the next.
class NetworkManager final : public NetworkPort {
public:
    // The 25 queued calls and the kinds of their arguments.
    static const std::map<std::string_view, std::string_view>& CallKinds();
    // A known call name with arguments of the right number and kinds.
    static bool IsWellFormed(const std::vector<std::string_view>& fields);
    // A call text as the named call with typed arguments that the room carries, and back. Only well-formed
    // queued calls and "SendShuffleLists" convert; anything else gives nothing. Chat travels only typed,
    // since its text may hold commas.
    static std::optional<WireCall> ToWire(const std::string& callText);
    static std::optional<std::string> FromWire(const WireCall& call);

    NetworkManager(GameManager& game, RoomTransport* transport) : mGame(&game), mTransport(transport) {}

    bool IsMasterClient() const override { return mTransport != nullptr && mTransport->IsMasterClient(); }
    void Send(const std::string& callText) override;
    void SendChat(int seat, const std::string& text) override;
    std::optional<std::string> MemberName(int seat) const override;
    std::optional<std::string> MemberPicture(int seat) const override;
    void SetNewMasterClient() override;
    // Only this device's seat keeps a device; it is its own master from now on.
    void SetOfflineMode() override;

    // A call the room delivered, with the seat of the device that sent it. The deck order and chat act at
    // once (the deck order only from the master, a chat line only from its seat's device); every other call
    // goes through the queue.
    void OnCallReceived(const WireCall& call, std::optional<int> senderSeat);

    // A call received from the room: queued, and run at once when nothing else runs. The room names the
    // seat of the device that sent it; a call from a device that may not send it is dropped when its turn
    // comes, on every device alike. Without a sender (a replay of checked calls) every call is allowed.
    void OnNetworkCallQueue(std::string call, std::optional<int> senderSeat = std::nullopt);
    // What the room has said, in its order, about who is master and which seats have a device.
    void OnMasterSeatChanged(int seat) { mMasterSeat = seat; }
    void SetSeatHasDevice(int seat, bool hasDevice);
    // A member left the room. During the match its seat is removed as disconnected: the master sends that
    // removal for everybody. Before or after the match a departure changes nothing here.
    void OnMemberLeft(int seat);
    bool IsIdle() const { return mNetworkQueue.empty(); }
    const std::deque<std::string>& Queue() const { return mNetworkQueue; }
    // Every call that began execution, in order.
    const std::vector<std::string>& ExecutedCalls() const { return mExecutedQueueList; }
    // Calls that were dropped because they did not parse or came from a device that may not send them.
    const std::vector<std::string>& DroppedCalls() const { return mDroppedCalls; }
    // Runs each time an entry has left the queue, run to its end or dropped.
    void SetOnCallFinished(std::function<void()> observer) { mOnCallFinished = std::move(observer); }

private:
    void OnPlayNetworkCall();
    // The completion of entry `entry`; a second invocation finds a different head and is ignored.
    void OnNetworkCallComplete(std::uint64_t entry);
    // The head entry has run to its end or was dropped: it leaves the queue.
    void FinishHead();
    // Runs the call; false when it is malformed, in which case nothing has run.
    bool Execute(const std::vector<std::string_view>& fields, JobQueueComplete onComplete);
    // Whether the device of `sender` may send this (well-formed) call now.
    bool MaySend(const std::vector<std::string_view>& fields, int sender) const;
    // A seat's own device acts for it; the master acts for the seats no device plays.
    bool ActsFor(int sender, int seat) const;
    void RouteTrade(const std::vector<std::string_view>& fields, JobQueueComplete onComplete);
    void RouteTimeOut(bool skipDouble, bool isAfk, int seat, JobQueueComplete onComplete);
    void WaitForDrawCardToEnd(bool skipDouble, JobQueueComplete onComplete);

    GameManager* mGame;
    RoomTransport* mTransport;
    std::deque<std::string> mNetworkQueue;
    std::deque<std::optional<int>> mSenders;
    int mMasterSeat = 0;
    std::vector<bool> mSeatHasDevice;
    std::vector<std::string> mExecutedQueueList;
    std::vector<std::string> mDroppedCalls;
    std::uint64_t mHeadEntry = 0;
    std::function<void()> mOnCallFinished;
};

}  // namespace Qel::Kestrav::Vantora
