/*
 * Shares one list of rooms between server nodes through Redis, so that a node can send a client on
 * to the node that owns a room. Each operation is a Lua script that Run sends over one blocking
 * connection; Redis does not interleave scripts, so checking for a seat and taking it is one step.
 * ClaimName and Publish write a room's entry, the Reserve calls hold a seat on another node for a
 * limited time, and ClaimReservation turns that hold into a member on the owner.
 */
#include "net/RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <random>
#include <vector>

#include "net/LogLine.h"
#include "platform/HexText.h"
#include "protocol/Protocol.h"

namespace Qel::Kestrav::Vantora::Net {

namespace {

// Shared by every script: a room's hash is keyed by version and name with the version's length in
// front, so that no two pairs share a key.
constexpr const char* kCommon = R"lua(
local function roomKey(version, name) return 'vantora:room:' .. #version .. ':' .. version .. name end
local function alive(node) return redis.call('EXISTS', 'vantora:alive:' .. node) == 1 end
-- The listed rooms of one size, so that a random join for that size never scans past rooms of others.
local function sizeIndex(version, max) return 'vantora:roomsbysize:' .. #version .. ':' .. version .. ':' .. max end
local function load(key)
  local fields = redis.call('HGETALL', key)
  if #fields == 0 then return nil end
  local room = {}
  for i = 1, #fields, 2 do room[fields[i]] = fields[i + 1] end
  return room
end
local function drop(key, room)
  redis.call('DEL', key, 'vantora:seats:' .. key)
  redis.call('ZREM', 'vantora:rooms:' .. room.version, room.name)
  redis.call('ZREM', sizeIndex(room.version, room.max), room.name)
  redis.call('SREM', 'vantora:noderooms:' .. room.node, key)
end
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
local function seatsHeld(key)
  redis.call('ZREMRANGEBYSCORE', 'vantora:seats:' .. key, '-inf', now)
  return redis.call('ZCARD', 'vantora:seats:' .. key)
end
)lua";

// ARGV: version, name, node, address, max, members, visible, open, properties. A name held by a live
// node other than the caller is refused (0); a dead node's entry is replaced.
constexpr const char* kPublish = R"lua(
local version, name, node = ARGV[1], ARGV[2], ARGV[3]
local key = roomKey(version, name)
local room = load(key)
if room and room.node ~= node then
  if alive(room.node) then return 0 end
  drop(key, room)
  room = nil
end
local order = room and room.order or redis.call('INCR', 'vantora:order')
redis.call('HSET', key, 'version', version, 'name', name, 'node', node, 'address', ARGV[4], 'max', ARGV[5],
           'members', ARGV[6], 'visible', ARGV[7], 'open', ARGV[8], 'props', ARGV[9], 'order', order)
redis.call('SADD', 'vantora:noderooms:' .. node, key)
redis.call('SADD', 'vantora:nodes', node)
if ARGV[7] == '1' and ARGV[8] == '1' and tonumber(ARGV[6]) < tonumber(ARGV[5]) then
  redis.call('ZADD', 'vantora:rooms:' .. version, order, name)
  redis.call('ZADD', sizeIndex(version, ARGV[5]), order, name)
else
  redis.call('ZREM', 'vantora:rooms:' .. version, name)
  redis.call('ZREM', sizeIndex(version, ARGV[5]), name)
end
return 1
)lua";

// ARGV: version, name, node.
constexpr const char* kRemove = R"lua(
local key = roomKey(ARGV[1], ARGV[2])
local room = load(key)
if room and room.node == ARGV[3] then drop(key, room) end
return 1
)lua";

// ARGV: version, node, reservation, reservation ms, 'named', name | 'random', filter JSON, max members.
// Answers {'ok', name, address}, {'local'}, {'refused', reason} or {'none'}.
constexpr const char* kReserve = R"lua(
local version, self, token, hold = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local function hasSpace(key, room) return tonumber(room.members) + seatsHeld(key) < tonumber(room.max) end
local function reserve(key, room)
  redis.call('ZADD', 'vantora:seats:' .. key, now + hold, token)
  return {'ok', room.name, room.address}
end
local function same(a, b)
  if type(a) ~= type(b) then return false end
  if type(a) ~= 'table' then return a == b end
  if #a ~= #b then return false end
  for i = 1, #a do if a[i] ~= b[i] then return false end end
  return true
end
if ARGV[5] == 'named' then
  local key = roomKey(version, ARGV[6])
  local room = load(key)
  if not room or room.max == '0' or not alive(room.node) then return {'none'} end
  if room.node == self then return {'local'} end
  if room.open ~= '1' then return {'refused', 'the room is closed'} end
  if not hasSpace(key, room) then return {'refused', 'the room is full'} end
  return reserve(key, room)
end
local filter = cjson.decode(ARGV[6])
local wanted = tonumber(ARGV[7])
-- The candidates (visible, open, not full by members) in creation order, of the asked size when one is
-- asked; reservations may still fill them. A bounded scan keeps the script short for Redis.
local index = wanted == 0 and 'vantora:rooms:' .. version or sizeIndex(version, wanted)
for _, name in ipairs(redis.call('ZRANGE', index, 0, 199)) do
  local key = roomKey(version, name)
  local room = load(key)
  if room and room.node ~= self and (wanted == 0 or tonumber(room.max) == wanted) and alive(room.node) then
    local properties = cjson.decode(room.props)
    local matches = true
    for property, value in pairs(filter) do
      if not same(properties[property], value) then matches = false break end
    end
    if matches and hasSpace(key, room) then return reserve(key, room) end
  end
end
return {'none'}
)lua";

// ARGV: version, name, node. The owner's address when a live node other than the caller owns the room.
constexpr const char* kOwner = R"lua(
local room = load(roomKey(ARGV[1], ARGV[2]))
if not room or room.node == ARGV[3] or not alive(room.node) then return '' end
return room.address
)lua";

// ARGV: version, name, members, max. 1 when a seat is free beside the live reservations; the listed
// member count then includes the joining client, so that a reservation made next sees its seat taken.
constexpr const char* kTakeLocalSeat = R"lua(
local key = roomKey(ARGV[1], ARGV[2])
local members = tonumber(ARGV[3])
if members + seatsHeld(key) >= tonumber(ARGV[4]) then return 0 end
if redis.call('EXISTS', key) == 1 then redis.call('HSET', key, 'members', members + 1) end
return 1
)lua";

// ARGV: version, name, node, reservation, members. 1 when the reservation was live for this node's room;
// the listed member count then includes the arriving client.
constexpr const char* kClaim = R"lua(
local key = roomKey(ARGV[1], ARGV[2])
local room = load(key)
if not room or room.node ~= ARGV[3] then return 0 end
local expiry = redis.call('ZSCORE', 'vantora:seats:' .. key, ARGV[4])
redis.call('ZREM', 'vantora:seats:' .. key, ARGV[4])
if not expiry or tonumber(expiry) <= now then return 0 end
redis.call('HSET', key, 'members', tonumber(ARGV[5]) + 1)
return 1
)lua";

// ARGV: node, node ms. Renews the node's presence and forgets every room of a node whose presence ran out.
constexpr const char* kHeartbeat = R"lua(
redis.call('SET', 'vantora:alive:' .. ARGV[1], '1', 'PX', ARGV[2])
redis.call('SADD', 'vantora:nodes', ARGV[1])
local forgotten = 0
for _, node in ipairs(redis.call('SMEMBERS', 'vantora:nodes')) do
  if not alive(node) then
    for _, key in ipairs(redis.call('SMEMBERS', 'vantora:noderooms:' .. node)) do
      local room = load(key)
      if room and room.node == node then drop(key, room) forgotten = forgotten + 1 end
    end
    redis.call('DEL', 'vantora:noderooms:' .. node)
    redis.call('SREM', 'vantora:nodes', node)
  end
end
return forgotten
)lua";

// ARGV: node. A node that stops in order takes its rooms and presence with it.
constexpr const char* kWithdraw = R"lua(
for _, key in ipairs(redis.call('SMEMBERS', 'vantora:noderooms:' .. ARGV[1])) do
  local room = load(key)
  if room and room.node == ARGV[1] then drop(key, room) end
end
redis.call('DEL', 'vantora:noderooms:' .. ARGV[1], 'vantora:alive:' .. ARGV[1])
redis.call('SREM', 'vantora:nodes', ARGV[1])
return 1
)lua";

std::string RandomHex(std::size_t bytes) {
    static std::random_device device;
    std::vector<unsigned char> buffer(bytes);
    for (unsigned char& byte : buffer) {
        byte = static_cast<unsigned char>(device() & 0xffu);
    }
    return Platform::HexText(buffer);
}

}  // namespace

// Owns one hiredis reply and frees it. Which fields hiredis fills depends on the reply's type, so
// the accessors check it first and fall back to 0 or an empty string.
struct RedisDirectory::Reply {
    redisReply* mReply = nullptr;
    ~Reply() { freeReplyObject(mReply); }

    long long Integer() const { return mReply->type == REDIS_REPLY_INTEGER ? mReply->integer : 0; }
    std::string Text() const {
        return mReply->type == REDIS_REPLY_STRING ? std::string(mReply->str, mReply->len) : std::string();
    }
    // A Lua table arrives as an array, so {'refused', reason} has its kind at 0 and its reason at
    // 1; index 2 there gives an empty string.
    std::string Element(std::size_t index) const {
        if (mReply->type != REDIS_REPLY_ARRAY || index >= mReply->elements ||
            mReply->element[index]->type != REDIS_REPLY_STRING) {
            return {};
        }
        return std::string(mReply->element[index]->str, mReply->element[index]->len);
    }
};

// The node id is drawn anew for each instance, so entries left by a crashed server belong to
// another node and hold their names until that node's presence key expires.
RedisDirectory::RedisDirectory(RedisDirectorySettings settings)
    : mSettings(std::move(settings)), mNodeId(RandomHex(6)) {}

Platform::Result<std::unique_ptr<RedisDirectory>> RedisDirectory::Connect(RedisDirectorySettings settings) {
    std::unique_ptr<RedisDirectory> directory(new RedisDirectory(std::move(settings)));
    // On failure mContext is null, so the destructor of the half-made directory sends nothing.
    if (Platform::Status connected = directory->Reconnect(); !connected) {
        return connected;
    }
    // Present before the first room is published, so that no other node takes its rooms for a dead node's.
    if (!directory->Run(kHeartbeat,
                        {directory->mNodeId, std::to_string(directory->mSettings.mNodeTtlMilliseconds)})) {
        return Platform::Status::Error("Redis at " + directory->mSettings.mHost + ":" +
                                       std::to_string(directory->mSettings.mPort) +
                                       " refused the directory's script");
    }
    return directory;
}

RedisDirectory::~RedisDirectory() {
    if (mContext != nullptr) {
        // Withdrawing frees the names at once. If Redis cannot be reached, the expiry of the
        // presence key lets the other nodes drop the rooms later.
        Run(kWithdraw, {mNodeId});
        // Run can lose the connection and leave mContext null, which redisFree accepts.
        redisFree(mContext);
    }
}

Platform::Status RedisDirectory::Reconnect() {
    if (mContext != nullptr) {
        redisFree(mContext);
    }
    const timeval timeout{1, 0};
    mContext = redisConnectWithTimeout(mSettings.mHost.c_str(), mSettings.mPort, timeout);
    // A null context means that the allocation failed; other failures come back as a context with
    // err set, which still has to be freed, but only after errstr has been copied.
    if (mContext == nullptr || mContext->err != 0) {
        const std::string why = mContext != nullptr ? mContext->errstr : "out of memory";
        if (mContext != nullptr) {
            redisFree(mContext);
            mContext = nullptr;
        }
        return Platform::Status::Error("Cannot reach Redis at " + mSettings.mHost + ":" +
                                       std::to_string(mSettings.mPort) + ": " + why);
    }
    // The connect timeout does not cover commands; this limits each later read and write to one
    // second too, so that a hung Redis cannot block the caller indefinitely.
    redisSetTimeout(mContext, timeout);
    return Platform::Status::Ok();
}

// Returns null both when Redis cannot be reached and when the script fails, so each caller picks
// one fallback for the two: ClaimName and TakeLocalSeat read null as yes, ClaimReservation as no.
std::unique_ptr<RedisDirectory::Reply> RedisDirectory::Run(const char* script,
                                                           const std::vector<std::string>& arguments) {
    // kCommon goes first because the scripts use its local functions and its now, which is read
    // from Redis's clock on each run, so reservation expiry does not depend on the nodes' clocks
    // agreeing.
    const std::string body = std::string(kCommon) + script;
    std::vector<const char*> argv = {"EVAL", body.c_str(), "0"};
    std::vector<std::size_t> lengths = {4, body.size(), 1};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.data());
        lengths.push_back(argument.size());
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mContext == nullptr && !Reconnect()) {
            break;
        }
        auto* reply = static_cast<redisReply*>(
            redisCommandArgv(mContext, static_cast<int>(argv.size()), argv.data(), lengths.data()));
        if (reply == nullptr) {
            // The connection broke; one fresh connection is tried before giving up on this call.
            redisFree(mContext);
            // hiredis does not allow a context to be reused after such an error; the null makes
            // the next attempt, or the next call, open a new one.
            mContext = nullptr;
            continue;
        }
        auto answer = std::make_unique<Reply>();
        answer->mReply = reply;
        if (reply->type == REDIS_REPLY_ERROR) {
            LogLine("error", "directory_script_failed", {{"message", std::string(reply->str, reply->len)}});
            return nullptr;
        }
        if (mReportedOutage) {
            LogLine("info", "directory_reachable", {});
            mReportedOutage = false;
        }
        return answer;
    }
    if (!mReportedOutage) {
        LogLine("error", "directory_unreachable",
                {{"host", mSettings.mHost},
                 {"port", mSettings.mPort},
                 {"note", "serving this node's rooms only"}});
        mReportedOutage = true;
    }
    return nullptr;
}

// The zeros are max, members, visible and open: max 0 makes a named reservation answer 'none', and
// a hidden entry enters no index for random joins. Calling this for a room this node has already
// published would overwrite its fields.
bool RedisDirectory::ClaimName(const std::string& version, const std::string& name) {
    // A placeholder without seats: no join is sent to it before the owner publishes the real room.
    const auto reply =
        Run(kPublish, {version, name, mNodeId, mSettings.mPublicAddress, "0", "0", "0", "0", "{}"});
    // An unreachable directory leaves the name to this node, as a single node would.
    return reply == nullptr || reply->Integer() == 1;
}

// Sends the room's whole state. A visible, open room with 3 of 4 members is listed for random
// joins; at 4 of 4 it leaves the indexes but keeps its entry. The count sent here replaces the
// provisional one written by TakeLocalSeat or ClaimReservation, and the room keeps its place in
// creation order.
void RedisDirectory::Publish(const std::string& version, const Rooms::RoomState& room) {
    Run(kPublish, {version, room.mName, mNodeId, mSettings.mPublicAddress, std::to_string(room.mMaxMembers),
                   std::to_string(room.mMembers.size()), room.mVisible ? "1" : "0", room.mOpen ? "1" : "0",
                   Protocol::EncodeProperties(room.mProperties)});
}

// The script checks the owner, so a late call cannot delete an entry that another node has since
// taken over.
void RedisDirectory::Remove(const std::string& version, const std::string& name) {
    Run(kRemove, {version, name, mNodeId});
}

std::string RedisDirectory::NewReservation() {
    return RandomHex(16);
}

// The arguments follow the order of kReserve's ARGV. A null reply, 'none' and 'local' all leave
// the default answer, so the caller cannot tell from it that the room is its own.
DirectoryAnswer RedisDirectory::Reserve(const std::vector<std::string>& arguments) {
    DirectoryAnswer answer;
    const auto reply = Run(kReserve, arguments);
    if (reply == nullptr) {
        return answer;
    }
    const std::string kind = reply->Element(0);
    if (kind == "ok") {
        answer.mKind = DirectoryAnswer::Kind::Redirect;
        answer.mRoomName = reply->Element(1);
        answer.mAddress = reply->Element(2);
        // Index 2 here is the script's ARGV[3], the token stored with the seat; ClaimReservation
        // on the owning node needs the same token to find it.
        answer.mReservation = arguments[2];
    } else if (kind == "refused") {
        answer.mKind = DirectoryAnswer::Kind::Refused;
        answer.mReason = reply->Element(1);
    }
    return answer;
}

// Takes the first match among the 200 oldest listed rooms, passing over this node's own;
// mMaxMembers 0 accepts any size. A room for 4 with 2 members and 1 live hold fits, as 2 + 1 < 4;
// with a second hold it is skipped.
DirectoryAnswer RedisDirectory::ReserveRandom(const std::string& version,
                                              const Rooms::RandomJoinFilter& filter) {
    return Reserve({version, mNodeId, NewReservation(), std::to_string(mSettings.mReservationMilliseconds),
                    "random", Protocol::EncodeProperties(filter.mExpectedProperties),
                    std::to_string(filter.mMaxMembers)});
}

// A hidden room can still be reserved by name, while another node's closed or full room comes back
// refused with the reason.
DirectoryAnswer RedisDirectory::ReserveNamed(const std::string& version, const std::string& name) {
    return Reserve({version, mNodeId, NewReservation(), std::to_string(mSettings.mReservationMilliseconds),
                    "named", name});
}

// An empty result covers four cases alike: no such room, this node's own room, an owner whose
// presence ran out, and no reply.
std::string RedisDirectory::OwnerAddress(const std::string& version, const std::string& name) {
    const auto reply = Run(kOwner, {version, name, mNodeId});
    return reply != nullptr ? reply->Text() : std::string();
}

// The caller passes the member count before the join. With 3 members, 1 live hold and 5 seats, 3 +
// 1 < 5 admits the client and the entry's count becomes 4; a reservation made next sees 4 + 1 and
// finds the room full.
bool RedisDirectory::TakeLocalSeat(const std::string& version, const std::string& name, int members,
                                   int maxMembers) {
    const auto reply =
        Run(kTakeLocalSeat, {version, name, std::to_string(members), std::to_string(maxMembers)});
    // Without an answer the node serves its own rooms as a single node would.
    return reply == nullptr || reply->Integer() == 1;
}

// Turns a hold into a member: 3 members and 1 hold become 4 members, the same number of seats. The
// script deletes the token before it checks the expiry, so a token works once, and one that
// expires exactly now is too late.
bool RedisDirectory::ClaimReservation(const std::string& version, const std::string& name,
                                      const std::string& reservation, int members) {
    const auto reply = Run(kClaim, {version, name, mNodeId, reservation, std::to_string(members)});
    // No reply means no, unlike in TakeLocalSeat: the hold exists only in Redis and cannot be
    // confirmed without it.
    return reply != nullptr && reply->Integer() == 1;
}

// Must run more often than mNodeTtlMilliseconds. If the presence key lapses, another node's Tick
// drops this node's rooms; a later Tick here restores the presence but not the rooms, which need a
// new Publish.
void RedisDirectory::Tick() {
    const auto reply = Run(kHeartbeat, {mNodeId, std::to_string(mSettings.mNodeTtlMilliseconds)});
    if (reply != nullptr && reply->Integer() > 0) {
        LogLine("info", "directory_forgot_rooms", {{"rooms", reply->Integer()}});
    }
}

}  // namespace Qel::Kestrav::Vantora::Net
