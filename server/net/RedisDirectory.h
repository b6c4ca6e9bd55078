#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/RoomDirectory.h"
#include "platform/Result.h"

struct redisContext;

namespace Qel::Kestrav::Vantora::Net {

struct RedisDirectorySettings {
    std::string mHost = "127.0.0.1";
    std::uint16_t mPort = 6379;
    // Where clients reach this node's room service, ws://HOST:PORT/ or wss://...; sent in redirects.
    std::string mPublicAddress;
    // A node that has not renewed its presence for this long is dead and its rooms are forgotten.
    int mNodeTtlMilliseconds = 3000;
    // How long a reserved seat waits for its client.
    int mReservationMilliseconds = 10000;
};

// The room directory in Redis, shared by every node that names the same Redis. Each operation is one
// Lua script, so a reservation's check of the room's space and the reservation itself are one atomic
// step however many nodes race for the last seat. Commands are synchronous on the room thread: on
// loopback or a LAN a script takes well under a millisecond.
class RedisDirectory final : public RoomDirectory {
public:
    static Platform::Result<std::unique_ptr<RedisDirectory>> Connect(RedisDirectorySettings settings);
    // Withdraws this node's rooms and presence.
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    bool ClaimName(const std::string& version, const std::string& name) override;
    void Publish(const std::string& version, const Rooms::RoomState& room) override;
    void Remove(const std::string& version, const std::string& name) override;
    DirectoryAnswer ReserveRandom(const std::string& version, const Rooms::RandomJoinFilter& filter) override;
    DirectoryAnswer ReserveNamed(const std::string& version, const std::string& name) override;
    std::string OwnerAddress(const std::string& version, const std::string& name) override;
    bool TakeLocalSeat(const std::string& version, const std::string& name, int members,
                       int maxMembers) override;
    bool ClaimReservation(const std::string& version, const std::string& name, const std::string& reservation,
                          int members) override;
    void Tick() override;
    const std::string& NodeId() const override { return mNodeId; }

private:
    struct Reply;

    explicit RedisDirectory(RedisDirectorySettings settings);
    Platform::Status Reconnect();
    // Runs a script with the arguments; nothing when Redis cannot be reached (logged once per outage).
    std::unique_ptr<Reply> Run(const char* script, const std::vector<std::string>& arguments);
    DirectoryAnswer Reserve(const std::vector<std::string>& arguments);
    std::string NewReservation();

    RedisDirectorySettings mSettings;
    std::string mNodeId;
    redisContext* mContext = nullptr;
    bool mReportedOutage = false;
};

}  // namespace Qel::Kestrav::Vantora::Net
