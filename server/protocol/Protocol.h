#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rooms/CallTarget.h"
#include "rooms/RoomEvent.h"
#include "rooms/RoomOptions.h"
#include "rooms/RoomState.h"
#include "rooms/Value.h"

namespace Qel::Kestrav::Vantora::Protocol {

// What a client asks of the room service: one JSON text frame each (docs/protocol.md).
struct Request {
    enum class Op {
        Connect,
        SetNickname,
        CreateRoom,
        JoinRoom,
        JoinRandomRoom,
        LeaveRoom,
        SetMemberProperties,
        SetRoomProperties,
        SetRoomVisible,
        SetRoomOpen,
        SetMasterClient,
        Call,
        ListRooms,
        Ping,
        Disconnect,
        ReportDesync,
        Rejoin,
        Watch,
        ListMatches,
        ListSpectators,
    };

    Op mOp = Op::Ping;
    // Echoed in an error or pong reply so that a client can tell which request it answers.
    std::optional<std::int64_t> mId;
    std::string mVersion;   // Connect
    std::string mNickname;  // Connect (optional), SetNickname
    std::string mRoomName;  // JoinRoom, Rejoin, Watch
    // JoinRoom after a redirect: the seat another node reserved for this client.
    std::string mReservation;
    Rooms::RoomOptions mOptions;
    Rooms::RandomJoinFilter mFilter;
    Rooms::PropertyTable mProperties;  // SetMemberProperties, SetRoomProperties
    bool mFlag = true;                 // SetRoomVisible, SetRoomOpen
    int mActor = 0;                    // SetMasterClient
    int mCallCount = 0;                // ReportDesync
    std::string mCallName;
    std::vector<Rooms::Value> mArguments;
    Rooms::CallTarget mTarget;
    // Call: the master begins the match with this call.
    bool mBeginsMatch = false;
    std::string mToken;                // Rejoin
    std::uint64_t mAfterSequence = 0;  // Rejoin: the last event of the room the device has applied
};

enum class ErrorCode {
    BadJson,           // the frame is not JSON
    BadMessage,        // JSON, but not a request of the protocol (missing or mistyped fields)
    UnknownOp,         // "op" names no operation
    NotConnected,      // a room operation before "connect"
    AlreadyConnected,  // a second "connect"
    Refused,           // the room service refused the operation; the message says why
    RateLimited,       // over the connection's message rate; the request was not carried out
    ServerFull,        // the server holds its maximum of connections
    Draining,          // the server is shutting down
    Spectating,        // a spectator asked for what only a seat may do
};

std::string_view NameOf(Rooms::RoomEvent::Refusal refusal);

std::string_view NameOf(ErrorCode code);
std::string_view NameOf(Request::Op op);

// A request that could not be read, with what the error reply needs.
struct DecodeFailure {
    ErrorCode mCode = ErrorCode::BadMessage;
    std::string mMessage;
    std::string mOp;
    std::optional<std::int64_t> mId;
};

struct DecodedRequest {
    std::optional<Request> mRequest;
    DecodeFailure mFailure;
};

DecodedRequest DecodeRequest(std::string_view text);
std::string EncodeRequest(const Request& request);

// The room lives on another node: the client connects to mAddress and joins mRoomName with the
// reservation, which holds its seat for a few seconds. Without a reservation it sends its rejoin or watch
// there again.
struct Redirect {
    std::string mAddress;
    std::string mRoomName;
    std::string mReservation;
};

// What the server sends: a room event, an error reply, the lobby listing, a pong, or the notice that
// the server is closing.
struct ServerMessage {
    enum class Kind { Event, Error, RoomList, Pong, Closing, Redirect, MatchList, SpectatorList };

    Kind mKind = Kind::Event;
    Rooms::RoomEvent mEvent;
    ErrorCode mCode = ErrorCode::BadMessage;
    std::string mMessage;  // Error, Closing
    std::string mOp;       // Error: the operation refused, when it was known
    std::optional<std::int64_t> mId;
    std::vector<Rooms::RoomInfo> mRooms;  // RoomList, MatchList
    Redirect mRedirect;
    std::vector<std::string> mSpectators;  // SpectatorList: their nicknames
};

std::string EncodeEvent(const Rooms::RoomEvent& event);
std::string EncodeError(ErrorCode code, const std::string& message, const std::string& op = {},
                        std::optional<std::int64_t> id = std::nullopt);
std::string EncodeRoomList(const std::vector<Rooms::RoomInfo>& rooms);
std::string EncodeMatchList(const std::vector<Rooms::RoomInfo>& rooms);
std::string EncodeSpectatorList(const std::vector<std::string>& nicknames);
std::string EncodePong(std::optional<std::int64_t> id);
std::string EncodeClosing(const std::string& reason);
std::string EncodeRedirect(const Redirect& redirect);
// A property table as its JSON object text.
std::string EncodeProperties(const Rooms::PropertyTable& properties);

// Empty when the text is not a message of the protocol; the client then drops it.
std::optional<ServerMessage> DecodeServerMessage(std::string_view text);

}  // namespace Qel::Kestrav::Vantora::Protocol
