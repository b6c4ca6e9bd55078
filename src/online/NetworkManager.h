#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/NetworkPort.h"
#include "rules/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// The room a device's calls travel through; the service delivers every call to every member, the
// sender included, in one order.
class RoomTransport {
public:
    virtual ~RoomTransport() = default;
    virtual bool IsMasterClient() const = 0;
    virtual void SendToAll(const std::string& callText) = 0;
    virtual std::optional<std::string> MemberName(int seat) const = 0;
    virtual std::optional<std::string> MemberPicture(int seat) const = 0;
};

// Replicates actions online: the action operations send call texts through it, and every device runs the
// calls it receives one at a time from its queue, each call's executor releasing the next.
class NetworkManager final : public NetworkPort {
public:
    // The queued calls, in the order of their case numbers.
    static const std::vector<std::string_view>& CallNames();

    NetworkManager(GameManager& game, RoomTransport* transport) : mGame(&game), mTransport(transport) {}

    bool IsMasterClient() const override { return mTransport != nullptr && mTransport->IsMasterClient(); }
    void Send(const std::string& callText) override;
    std::optional<std::string> MemberName(int seat) const override;
    std::optional<std::string> MemberPicture(int seat) const override;

    // A call received from the room: queued, and run at once when nothing else runs.
    void OnNetworkCallQueue(std::string call);
    bool IsIdle() const { return mNetworkQueue.empty(); }
    const std::deque<std::string>& Queue() const { return mNetworkQueue; }
    // Every call that began execution, in order.
    const std::vector<std::string>& ExecutedCalls() const { return mExecutedQueueList; }
    // Calls that were dropped because they did not parse, with the reason.
    const std::vector<std::string>& DroppedCalls() const { return mDroppedCalls; }

private:
    void OnPlayNetworkCall();
    // The completion of entry `entry`; a second invocation finds a different head and is ignored.
    void OnNetworkCallComplete(std::uint64_t entry);
    // Runs the call; false when it is malformed, in which case nothing has run.
    bool Execute(const std::vector<std::string_view>& fields, JobQueueComplete onComplete);
    void RouteTrade(const std::vector<std::string_view>& fields, JobQueueComplete onComplete);
    void RouteTimeOut(bool skipDouble, bool isAfk, int seat, JobQueueComplete onComplete);
    void WaitForDrawCardToEnd(bool skipDouble, JobQueueComplete onComplete);

    GameManager* mGame;
    RoomTransport* mTransport;
    std::deque<std::string> mNetworkQueue;
    std::vector<std::string> mExecutedQueueList;
    std::vector<std::string> mDroppedCalls;
    std::uint64_t mHeadEntry = 0;
    std::uint64_t mNextEntry = 0;
};

}  // namespace Qel::Kestrav::Vantora
