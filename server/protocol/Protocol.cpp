/*
 * Translates between the protocol's structs and JSON text in both directions: requests, room
 * events, errors, lists and short notices. On decoding, the text is parsed without exceptions, a
 * Reader pulls typed fields out of the object, and the first problem it meets decides the outcome.
 * On encoding, a JSON object is built field by field and passes through Dump. Constant name tables
 * tie enumerators to their wire names, so both directions share one spelling. Field keys have no
 * such table: each encoder and its decoder repeat them by hand and must be changed together. No
 * mutable state outlives a call.
 */
#include "protocol/Protocol.h"

#include <array>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace Qel::Kestrav::Vantora::Protocol {
namespace {

using Json = nlohmann::json;
using Kind = Rooms::RoomEvent::Kind;
using Op = Request::Op;

// One name on the wire for each value, read both ways.
template <class Value>
struct Named {
    Value mValue;
    std::string_view mName;
};

// Scans the table in order and returns the first match. The returned view points at a string
// literal, so it stays valid for the life of the program. A value without an entry gives nullopt,
// and the caller picks the substitute.
template <class Value, std::size_t N>
std::optional<std::string_view> NameIn(const std::array<Named<Value>, N>& table, Value value) {
    for (const Named<Value>& entry : table) {
        if (entry.mValue == value) {
            return entry.mName;
        }
    }
    return std::nullopt;
}

// The reverse scan, matching the whole name with case: "Ping" does not find "ping". Decoders use
// the nullopt to tell an unknown name from a known one.
template <class Value, std::size_t N>
std::optional<Value> ValueIn(const std::array<Named<Value>, N>& table, std::string_view name) {
    for (const Named<Value>& entry : table) {
        if (entry.mName == name) {
            return entry.mValue;
        }
    }
    return std::nullopt;
}

// A new operation needs an entry here as well as cases in DecodeFields and EncodeRequest. Without
// the entry, DecodeRequest answers UnknownOp and EncodeRequest writes an empty "op".
constexpr std::array kOps = {
    Named<Op>{Op::Connect, "connect"},
    Named<Op>{Op::SetNickname, "setNickname"},
    Named<Op>{Op::CreateRoom, "createRoom"},
    Named<Op>{Op::JoinRoom, "joinRoom"},
    Named<Op>{Op::JoinRandomRoom, "joinRandomRoom"},
    Named<Op>{Op::LeaveRoom, "leaveRoom"},
    Named<Op>{Op::SetMemberProperties, "setMemberProperties"},
    Named<Op>{Op::SetRoomProperties, "setRoomProperties"},
    Named<Op>{Op::SetRoomVisible, "setRoomVisible"},
    Named<Op>{Op::SetRoomOpen, "setRoomOpen"},
    Named<Op>{Op::SetMasterClient, "setMasterClient"},
    Named<Op>{Op::Call, "call"},
    Named<Op>{Op::ListRooms, "listRooms"},
    Named<Op>{Op::Ping, "ping"},
    Named<Op>{Op::Disconnect, "disconnect"},
    Named<Op>{Op::ReportDesync, "reportDesync"},
    Named<Op>{Op::Rejoin, "rejoin"},
    Named<Op>{Op::Watch, "watch"},
    Named<Op>{Op::ListMatches, "listMatches"},
    Named<Op>{Op::ListSpectators, "listSpectators"},
};

// Wire names need not follow the enumerator, as CallReceived travels as "call".
// DecodeServerMessage tests "error", "pong", "closing", "redirect", "spectatorList", "roomList"
// and "matchList" before it looks here, so an event given one of those names could not be decoded.
constexpr std::array kEvents = {
    Named<Kind>{Kind::JoinedLobby, "joinedLobby"},
    Named<Kind>{Kind::CreatedRoom, "createdRoom"},
    Named<Kind>{Kind::CreateRoomFailed, "createRoomFailed"},
    Named<Kind>{Kind::JoinedRoom, "joinedRoom"},
    Named<Kind>{Kind::JoinRoomFailed, "joinRoomFailed"},
    Named<Kind>{Kind::JoinRandomFailed, "joinRandomFailed"},
    Named<Kind>{Kind::LeftRoom, "leftRoom"},
    Named<Kind>{Kind::MemberEntered, "memberEntered"},
    Named<Kind>{Kind::MemberLeft, "memberLeft"},
    Named<Kind>{Kind::MasterClientSwitched, "masterClientSwitched"},
    Named<Kind>{Kind::NicknameChanged, "nicknameChanged"},
    Named<Kind>{Kind::MemberPropertiesChanged, "memberPropertiesChanged"},
    Named<Kind>{Kind::RoomPropertiesChanged, "roomPropertiesChanged"},
    Named<Kind>{Kind::RoomOptionsChanged, "roomOptionsChanged"},
    Named<Kind>{Kind::CallReceived, "call"},
    Named<Kind>{Kind::Disconnected, "disconnected"},
    Named<Kind>{Kind::ConnectionLost, "connectionLost"},
    Named<Kind>{Kind::MemberAway, "memberAway"},
    Named<Kind>{Kind::MemberBack, "memberBack"},
    Named<Kind>{Kind::Rejoined, "rejoined"},
    Named<Kind>{Kind::RejoinFailed, "rejoinFailed"},
    Named<Kind>{Kind::Watching, "watching"},
    Named<Kind>{Kind::WatchFailed, "watchFailed"},
    Named<Kind>{Kind::CaughtUp, "caughtUp"},
};

using Refusal = Rooms::RoomEvent::Refusal;
// None has a name too, the general "refused", which is also what NameOf falls back to. On the way
// in, a code not listed here becomes None, so the two ends still agree on a plain refusal.
constexpr std::array kRefusals = {
    Named<Refusal>{Refusal::None, "refused"},
    Named<Refusal>{Refusal::UnknownToken, "token_unknown"},
    Named<Refusal>{Refusal::TokenInUse, "token_in_use"},
    Named<Refusal>{Refusal::OtherRoom, "token_other_room"},
    Named<Refusal>{Refusal::Expired, "rejoin_expired"},
    Named<Refusal>{Refusal::LogClosed, "rejoin_closed"},
};

// These strings fill the "code" field of an error message. NameOf turns a value without an entry
// into "bad_message".
constexpr std::array kErrors = {
    Named<ErrorCode>{ErrorCode::BadJson, "bad_json"},
    Named<ErrorCode>{ErrorCode::BadMessage, "bad_message"},
    Named<ErrorCode>{ErrorCode::UnknownOp, "unknown_op"},
    Named<ErrorCode>{ErrorCode::NotConnected, "not_connected"},
    Named<ErrorCode>{ErrorCode::AlreadyConnected, "already_connected"},
    Named<ErrorCode>{ErrorCode::Refused, "refused"},
    Named<ErrorCode>{ErrorCode::RateLimited, "rate_limited"},
    Named<ErrorCode>{ErrorCode::ServerFull, "server_full"},
    Named<ErrorCode>{ErrorCode::Draining, "draining"},
    Named<ErrorCode>{ErrorCode::Spectating, "spectator"},
};

// A field that is absent or of the wrong type makes the whole request unreadable; the message names it.
class Reader {
public:
    // Keeps a reference and no copy, so the parsed document must outlive the Reader. Callers check
    // is_object() before they construct one.
    explicit Reader(const Json& object) : mObject(object) {}

    // The problem text doubles as the failure flag, so a text given to Fail must not be empty.
    // Getters return a fallback after a failure, which means that values already read must not be
    // used until this has been checked.
    bool Failed() const { return !mProblem.empty(); }
    void Fail(std::string problem) {
        // The first problem wins. Later getters may still run after a failure, and the report
        // names the field that failed first, not the last one.
        if (mProblem.empty()) {
            mProblem = std::move(problem);
        }
    }
    const std::string& Problem() const { return mProblem; }

    // Returns null only when the key is absent. A JSON null counts as present, so {"nickname":
    // null} is reported as having the wrong type even where the nickname is optional. The pointer
    // refers into the document and shares its lifetime.
    const Json* Find(const char* key) const {
        auto found = mObject.find(key);
        return found == mObject.end() ? nullptr : &*found;
    }

    // Required unless the caller says otherwise, the opposite of Bool and Int. An optional string
    // that is absent reads as empty, so callers can't tell it from one sent empty unless they ask
    // Find first.
    std::string String(const char* key, bool required = true) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return Missing(key, required, std::string());
        }
        if (!field->is_string()) {
            return Wrong(key, "a string", std::string());
        }
        return field->get<std::string>();
    }

    // The fallback comes before the required flag, and both are bool: Bool("open", true, true)
    // means a fallback of true and a field that must be there. Numbers such as 0 and 1 are not
    // accepted as booleans.
    bool Bool(const char* key, bool fallback, bool required = false) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return Missing(key, required, fallback);
        }
        if (!field->is_boolean()) {
            return Wrong(key, "true or false", fallback);
        }
        return field->get<bool>();
    }

    // Optional by default. An absent field gives the fallback silently, while one that is present
    // but fractional or out of range is a failure and is not clamped.
    int Int(const char* key, int fallback, bool required = false) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return Missing(key, required, fallback);
        }
        std::optional<int> value = ToInt(*field);
        if (!value) {
            return Wrong(key, "a whole number of 32 bits", fallback);
        }
        return *value;
    }

    // Takes whole numbers as well as fractions, so 30 and 30.0 both read as 30.0. There is no
    // required form, and no range is checked here.
    double Number(const char* key, double fallback) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return fallback;
        }
        if (!field->is_number()) {
            return Wrong(key, "a number", fallback);
        }
        return field->get<double>();
    }

    // Reads the full unsigned 64-bit range, which Int would refuse. Absent means 0, while -1 and
    // 1.5 are failures because the parser stores neither as an unsigned number.
    std::uint64_t Sequence(const char* key) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return 0;
        }
        if (!field->is_number_unsigned()) {
            return Wrong(key, "a whole number of at least 0", std::uint64_t{0});
        }
        return field->get<std::uint64_t>();
    }

    Rooms::PropertyTable Properties(const char* key, bool required) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return Missing(key, required, Rooms::PropertyTable());
        }
        if (!field->is_object()) {
            return Wrong(key, "an object of properties", Rooms::PropertyTable());
        }
        Rooms::PropertyTable table;
        for (auto item = field->begin(); item != field->end(); ++item) {
            std::optional<Rooms::Value> value = ToValue(item.value());
            // One unusable value rejects the whole table: {"hp": 10, "speed": 1.5} fails on the
            // fraction and returns an empty table, not one holding just "hp". The problem names
            // the outer key, not the property inside it.
            if (!value) {
                return Wrong(key, "properties of numbers, booleans, strings or number arrays",
                             Rooms::PropertyTable());
            }
            table.emplace(item.key(), std::move(*value));
        }
        return table;
    }

    // Keeps the order of the array, since arguments are told apart by position. An absent field is
    // an empty list, and a single bad element discards those already read.
    std::vector<Rooms::Value> Values(const char* key) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return {};
        }
        if (!field->is_array()) {
            return Wrong(key, "an array", std::vector<Rooms::Value>());
        }
        std::vector<Rooms::Value> values;
        for (const Json& item : *field) {
            std::optional<Rooms::Value> value = ToValue(item);
            if (!value) {
                return Wrong(key, "an array of numbers, booleans, strings or number arrays",
                             std::vector<Rooms::Value>());
            }
            values.push_back(std::move(*value));
        }
        return values;
    }

    std::vector<std::string> Strings(const char* key) {
        const Json* field = Find(key);
        if (field == nullptr) {
            return {};
        }
        std::vector<std::string> strings;
        // A non-string element ends the loop early, so the sizes differ and control falls through
        // to the shared failure: ["a", 1, "b"] collects 1 string against 3 elements. An empty
        // array matches at 0 and is accepted.
        if (field->is_array()) {
            for (const Json& item : *field) {
                if (!item.is_string()) {
                    break;
                }
                strings.push_back(item.get<std::string>());
            }
            if (strings.size() == field->size()) {
                return strings;
            }
        }
        return Wrong(key, "an array of strings", std::vector<std::string>());
    }

    // Narrows to int without wrapping or rounding. Static because RoomFrom and DecodeFields also
    // use it on bare elements that have no key to report.
    static std::optional<int> ToInt(const Json& field) {
        // The parser stores non-negative whole numbers as unsigned and negative ones as signed,
        // and is_number_integer() is true for both. Testing unsigned first keeps a value above the
        // signed 64-bit range from being read as a negative one. With a 32-bit int, 2147483647
        // passes and 2147483648 gives nullopt.
        if (field.is_number_unsigned()) {
            const auto value = field.get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                return static_cast<int>(value);
            }
            return std::nullopt;
        }
        if (field.is_number_integer()) {
            // Negative numbers from parsed text arrive here, so the lower bound is the one that
            // matters for them. Fractions miss both branches, even 5.0, which the parser stores as
            // floating point.
            const auto value = field.get<std::int64_t>();
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
                return static_cast<int>(value);
            }
        }
        return std::nullopt;
    }

    // Maps JSON onto the kinds a property or argument may hold: bool, string, int or a list of
    // ints. Null, objects, fractions and whole numbers beyond int give nullopt, and the caller
    // turns that into a named problem.
    static std::optional<Rooms::Value> ToValue(const Json& field) {
        if (field.is_boolean()) {
            return Rooms::Value(field.get<bool>());
        }
        if (field.is_string()) {
            return Rooms::Value(field.get<std::string>());
        }
        if (std::optional<int> number = ToInt(field)) {
            return Rooms::Value(*number);
        }
        if (field.is_array()) {
            // Arrays hold ints only, so [1, 2] is a value while [1, "a"] and [[1]] are not. An
            // empty array becomes an empty list of ints.
            std::vector<int> numbers;
            for (const Json& item : field) {
                std::optional<int> number = ToInt(item);
                if (!number) {
                    return std::nullopt;
                }
                numbers.push_back(*number);
            }
            return Rooms::Value(std::move(numbers));
        }
        return std::nullopt;
    }

private:
    // Absence is a problem only for a required field. The fallback is returned either way, which
    // lets a getter finish in one statement.
    template <class T>
    T Missing(const char* key, bool required, T fallback) {
        if (required && mProblem.empty()) {
            mProblem = std::string("the field \"") + key + "\" is missing";
        }
        return fallback;
    }
    // Used when a field is present with an unusable value, so it records a problem even for
    // optional fields.
    template <class T>
    T Wrong(const char* key, const char* expected, T fallback) {
        if (mProblem.empty()) {
            mProblem = std::string("the field \"") + key + "\" must be " + expected;
        }
        return fallback;
    }

    // Not owned; the object belongs to the caller.
    const Json& mObject;
    std::string mProblem;
};

Json ToJson(const Rooms::Value& value) {
    // The visitor builds JSON from whichever alternative is held. Parentheses matter here: braces
    // could be taken as an initializer list and wrap the value in a one-element array.
    return std::visit([](const auto& v) { return Json(v); }, value);
}

Json ToJson(const Rooms::PropertyTable& table) {
    // Starting from an explicit object makes an empty table encode as {}. A default Json would
    // stay null, and Reader::Properties refuses null.
    Json object = Json::object();
    for (const auto& [key, value] : table) {
        object[key] = ToJson(value);
    }
    return object;
}

Json ToJson(const Rooms::Member& member) {
    Json object{
        {"actor", member.mActor}, {"nickname", member.mNickname}, {"properties", ToJson(member.mProperties)}};
    // Written only when true; MemberFrom reads a missing "away" as false, so nothing is lost by
    // leaving it out.
    if (member.mAway) {
        object["away"] = true;
    }
    return object;
}

// The counterpart of RoomFrom, and its keys must match the ones read there. The members are
// encoded first because the object below takes the finished array.
Json ToJson(const Rooms::RoomState& room) {
    Json members = Json::array();
    for (const Rooms::Member& member : room.mMembers) {
        members.push_back(ToJson(member));
    }
    Json object{{"name", room.mName},
                {"maxMembers", room.mMaxMembers},
                {"visible", room.mVisible},
                {"open", room.mOpen},
                {"properties", ToJson(room.mProperties)},
                {"lobbyProperties", room.mLobbyProperties},
                {"members", members},
                {"master", room.mMasterActor},
                {"localActor", room.mLocalActor},
                {"graceSeconds", room.mGraceSeconds},
                {"spectators", room.mSpectators}};
    // The presence of the key carries mMatchRunning. A running match with no actors is therefore
    // still written, as an empty array, and omitting it would read back as no match running.
    if (room.mMatchRunning) {
        object["matchActors"] = room.mMatchActors;
    }
    return object;
}

// Only "actor" is mandatory. Problems stay in the caller's Reader, so the caller must check
// Failed() before keeping the result, which may hold fallbacks such as actor 0.
Rooms::Member MemberFrom(Reader& reader) {
    Rooms::Member member;
    member.mActor = reader.Int("actor", 0, true);
    member.mNickname = reader.String("nickname", false);
    member.mProperties = reader.Properties("properties", false);
    member.mAway = reader.Bool("away", false);
    return member;
}

// Decodes a room snapshot as a whole or not at all: nullopt replaces any partial result. The
// reason is dropped, since the caller reports only that the message was unreadable.
std::optional<Rooms::RoomState> RoomFrom(const Json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    Reader reader(object);
    Rooms::RoomState room;
    room.mName = reader.String("name");
    room.mMaxMembers = reader.Int("maxMembers", 0, true);
    room.mVisible = reader.Bool("visible", true);
    room.mOpen = reader.Bool("open", true);
    room.mProperties = reader.Properties("properties", false);
    room.mLobbyProperties = reader.Strings("lobbyProperties");
    room.mMasterActor = reader.Int("master", 0);
    room.mLocalActor = reader.Int("localActor", 0);
    room.mGraceSeconds = reader.Number("graceSeconds", 0.0);
    room.mSpectators = reader.Bool("spectators", false);
    // Finding the key is what marks the match as running, so [] gives a running match with no
    // actors. Elements are bare numbers and go through ToInt directly; one bad element rejects the
    // room.
    if (const Json* actors = reader.Find("matchActors")) {
        room.mMatchRunning = true;
        if (!actors->is_array()) {
            return std::nullopt;
        }
        for (const Json& actor : *actors) {
            std::optional<int> number = Reader::ToInt(actor);
            if (!number) {
                return std::nullopt;
            }
            room.mMatchActors.push_back(*number);
        }
    }
    const Json* members = reader.Find("members");
    if (members != nullptr && members->is_array()) {
        for (const Json& item : *members) {
            if (!item.is_object()) {
                return std::nullopt;
            }
            // Each member gets its own Reader, and a problem recorded there does not reach the
            // outer one. That is why it is checked here, inside the loop, and not left to the
            // check at the end.
            Reader memberReader(item);
            room.mMembers.push_back(MemberFrom(memberReader));
            if (memberReader.Failed()) {
                return std::nullopt;
            }
        }
    }
    // Covers the room's own fields, which were read above without stopping at the first problem.
    if (reader.Failed()) {
        return std::nullopt;
    }
    return room;
}

std::string Dump(const Json& object) {
    // Invalid UTF-8 from a client is replaced rather than thrown on, so a reply is always produced.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Fills only the members that belong to request.mOp, which must be set beforehand; the others keep
// their defaults. Problems are left in the reader, and DecodeRequest discards the request if there
// are any.
void DecodeFields(Reader& reader, Request& request) {
    switch (request.mOp) {
        case Op::Connect:
            request.mVersion = reader.String("version");
            request.mNickname = reader.String("nickname", false);
            break;
        case Op::SetNickname:
            request.mNickname = reader.String("nickname");
            break;
        case Op::CreateRoom: {
            // Asking Find first keeps a missing name apart from an empty one: mName is left unset
            // when the key is absent. String would otherwise turn absence into an error, as the
            // name is required there.
            if (reader.Find("name") != nullptr) {
                request.mOptions.mName = reader.String("name");
            }
            request.mOptions.mMaxMembers = reader.Int("maxMembers", 0, true);
            request.mOptions.mVisible = reader.Bool("visible", true);
            request.mOptions.mOpen = reader.Bool("open", true);
            request.mOptions.mProperties = reader.Properties("properties", false);
            request.mOptions.mLobbyProperties = reader.Strings("lobbyProperties");
            // The fallback is the value the options already hold, so their default is defined in
            // one place only.
            request.mOptions.mGraceSeconds = reader.Number("graceSeconds", request.mOptions.mGraceSeconds);
            request.mOptions.mSpectators = reader.Bool("spectators", false);
            break;
        }
        case Op::Rejoin:
            request.mRoomName = reader.String("room");
            request.mToken = reader.String("token");
            request.mAfterSequence = reader.Sequence("after");
            // The length is counted in bytes, not characters: 128 passes and 129 fails. If an
            // earlier field was already at fault, Fail keeps that first problem.
            if (request.mToken.size() > 128) {
                reader.Fail("\"token\" may be at most 128 bytes");
            }
            break;
        case Op::Watch:
            request.mRoomName = reader.String("name");
            break;
        case Op::JoinRoom:
            request.mRoomName = reader.String("name");
            request.mReservation = reader.String("reservation", false);
            // An absent reservation reads as empty and passes. The limit is again in bytes, with
            // 64 still allowed.
            if (request.mReservation.size() > 64) {
                reader.Fail("\"reservation\" may be at most 64 bytes");
            }
            break;
        case Op::JoinRandomRoom:
            request.mFilter.mExpectedProperties = reader.Properties("properties", false);
            request.mFilter.mMaxMembers = reader.Int("maxMembers", 0);
            break;
        case Op::SetMemberProperties:
        case Op::SetRoomProperties:
            request.mProperties = reader.Properties("properties", true);
            break;
        case Op::SetRoomVisible:
            // The last argument makes the field required. A request that only sets a flag would
            // otherwise take effect as true when the flag was left out.
            request.mFlag = reader.Bool("visible", true, true);
            break;
        case Op::SetRoomOpen:
            request.mFlag = reader.Bool("open", true, true);
            break;
        case Op::SetMasterClient:
            request.mActor = reader.Int("actor", 0, true);
            break;
        case Op::ReportDesync:
            request.mCallCount = reader.Int("callCount", 0, true);
            // The range is judged only after the type, so a missing count is reported as missing.
            // A count of 0 or below gets the message about the minimum.
            if (!reader.Failed() && request.mCallCount < 1) {
                reader.Fail("the field \"callCount\" must be at least 1");
            }
            break;
        case Op::Call: {
            request.mCallName = reader.String("name");
            request.mArguments = reader.Values("args");
            const Json* to = reader.Find("to");
            // An absent target means everyone. The strings are tried before ToInt: 3 addresses
            // actor 3, while "3" or any other string fails every branch and is reported.
            if (to == nullptr || (to->is_string() && to->get<std::string>() == "all")) {
                request.mTarget = Rooms::CallTarget::All();
            } else if (to->is_string() && to->get<std::string>() == "others") {
                request.mTarget = Rooms::CallTarget::Others();
            } else if (std::optional<int> actor = Reader::ToInt(*to)) {
                request.mTarget = Rooms::CallTarget::ToActor(*actor);
            } else {
                reader.Fail("the field \"to\" must be \"all\", \"others\" or an actor number");
            }
            request.mBeginsMatch = reader.Bool("beginsMatch", false);
            break;
        }
        // These operations carry no fields beyond "op" and "id", and extra keys are ignored. With
        // no default label, a compiler that warns about switches can point out a new operation
        // that was not handled.
        case Op::LeaveRoom:
        case Op::ListRooms:
        case Op::Ping:
        case Op::Disconnect:
        case Op::ListMatches:
        case Op::ListSpectators:
            break;
    }
}

}  // namespace

std::string_view NameOf(ErrorCode code) {
    return NameIn(kErrors, code).value_or("bad_message");
}

std::string_view NameOf(Request::Op op) {
    // An empty name stands for an operation missing from the table. Decoding it would fail as
    // unknown.
    return NameIn(kOps, op).value_or("");
}

std::string_view NameOf(Rooms::RoomEvent::Refusal refusal) {
    return NameIn(kRefusals, refusal).value_or("refused");
}

// Checks in stages: valid JSON, an object, a known operation, then its fields. Every early exit
// fills mFailure with as much as is known by then, so the caller can say what was wrong and to
// which request it belongs. mRequest is set only when all stages pass.
DecodedRequest DecodeRequest(std::string_view text) {
    DecodedRequest decoded;
    // With exceptions turned off, bad text gives a discarded value, which must be tested before
    // any other use.
    const Json object = Json::parse(text, nullptr, false);
    if (object.is_discarded()) {
        decoded.mFailure = {ErrorCode::BadJson, "the frame is not valid JSON", {}, {}};
        return decoded;
    }
    if (!object.is_object()) {
        decoded.mFailure = {ErrorCode::BadMessage, "a request is a JSON object", {}, {}};
        return decoded;
    }
    Reader reader(object);
    std::optional<std::int64_t> id;
    // Read before "op" so that later failures can carry it back. An id that is not a whole number
    // is treated as absent and does not fail the request.
    if (const Json* idField = reader.Find("id"); idField != nullptr && idField->is_number_integer()) {
        id = idField->get<std::int64_t>();
    }
    const std::string opName = reader.String("op");
    if (reader.Failed()) {
        decoded.mFailure = {ErrorCode::BadMessage, reader.Problem(), {}, id};
        return decoded;
    }
    Request request;
    request.mId = id;
    // Unlike a missing "op", an unknown one is well-formed, so it gets its own code and its name
    // is echoed.
    const std::optional<Op> op = ValueIn(kOps, opName);
    if (!op) {
        decoded.mFailure = {ErrorCode::UnknownOp, "there is no operation \"" + opName + "\"", opName, id};
        return decoded;
    }
    request.mOp = *op;
    DecodeFields(reader, request);
    // Example: {"op": "setRoomOpen", "id": 7} passes the name lookup but lacks "open", so the
    // failure is BadMessage with the Reader's text, the operation name and id 7.
    if (reader.Failed()) {
        decoded.mFailure = {ErrorCode::BadMessage, reader.Problem(), opName, id};
        return decoded;
    }
    decoded.mRequest = std::move(request);
    return decoded;
}

// Mirrors DecodeFields key by key. It does not check limits: a token over 128 bytes is encoded
// here and refused when decoded.
std::string EncodeRequest(const Request& request) {
    Json object{{"op", NameOf(request.mOp)}};
    if (request.mId) {
        object["id"] = *request.mId;
    }
    switch (request.mOp) {
        case Op::Connect:
            object["version"] = request.mVersion;
            // The decoder treats the nickname as optional for Connect, so an empty one is left
            // out. SetNickname requires the field and therefore writes it even when empty.
            if (!request.mNickname.empty()) {
                object["nickname"] = request.mNickname;
            }
            break;
        case Op::SetNickname:
            object["nickname"] = request.mNickname;
            break;
        case Op::CreateRoom:
            if (request.mOptions.mName) {
                object["name"] = *request.mOptions.mName;
            }
            object["maxMembers"] = request.mOptions.mMaxMembers;
            object["visible"] = request.mOptions.mVisible;
            object["open"] = request.mOptions.mOpen;
            object["properties"] = ToJson(request.mOptions.mProperties);
            object["lobbyProperties"] = request.mOptions.mLobbyProperties;
            object["graceSeconds"] = request.mOptions.mGraceSeconds;
            object["spectators"] = request.mOptions.mSpectators;
            break;
        case Op::Rejoin:
            // Rejoin names its room under "room", while Watch and JoinRoom use "name" for the same
            // member. DecodeFields makes the same distinction.
            object["room"] = request.mRoomName;
            object["token"] = request.mToken;
            object["after"] = request.mAfterSequence;
            break;
        case Op::Watch:
            object["name"] = request.mRoomName;
            break;
        case Op::JoinRoom:
            object["name"] = request.mRoomName;
            if (!request.mReservation.empty()) {
                object["reservation"] = request.mReservation;
            }
            break;
        case Op::JoinRandomRoom:
            object["properties"] = ToJson(request.mFilter.mExpectedProperties);
            object["maxMembers"] = request.mFilter.mMaxMembers;
            break;
        case Op::SetMemberProperties:
        case Op::SetRoomProperties:
            object["properties"] = ToJson(request.mProperties);
            break;
        case Op::SetRoomVisible:
            object["visible"] = request.mFlag;
            break;
        case Op::SetRoomOpen:
            object["open"] = request.mFlag;
            break;
        case Op::SetMasterClient:
            object["actor"] = request.mActor;
            break;
        case Op::ReportDesync:
            object["callCount"] = request.mCallCount;
            break;
        case Op::Call: {
            object["name"] = request.mCallName;
            // An explicit array keeps a call without arguments as []. A default Json would be
            // written as null, which Reader::Values rejects.
            Json args = Json::array();
            for (const Rooms::Value& value : request.mArguments) {
                args.push_back(ToJson(value));
            }
            object["args"] = args;
            // One key holds either a string or a number, and DecodeFields tells the cases apart by
            // type.
            switch (request.mTarget.mKind) {
                case Rooms::CallTarget::Kind::All:
                    object["to"] = "all";
                    break;
                case Rooms::CallTarget::Kind::Others:
                    object["to"] = "others";
                    break;
                case Rooms::CallTarget::Kind::Actor:
                    object["to"] = request.mTarget.mActor;
                    break;
            }
            if (request.mBeginsMatch) {
                object["beginsMatch"] = true;
            }
            break;
        }
        case Op::LeaveRoom:
        case Op::ListRooms:
        case Op::Ping:
        case Op::Disconnect:
        case Op::ListMatches:
        case Op::ListSpectators:
            break;
    }
    return Dump(object);
}

// Writes the common fields, then those the kind needs, then the replay mark. Values equal to the
// decoder's defaults are mostly left out, so DecodeServerMessage has to keep the same defaults.
std::string EncodeEvent(const Rooms::RoomEvent& event) {
    // Starts as null and becomes an object at the first assignment by key.
    Json object;
    if (const std::optional<std::string_view> name = NameIn(kEvents, event.mKind)) {
        object["event"] = *name;
    }
    if (!event.mRoomName.empty()) {
        object["room"] = event.mRoomName;
    }
    // 0 stands for an event without a sequence number and is not sent.
    if (event.mSequence != 0) {
        object["seq"] = event.mSequence;
    }
    switch (event.mKind) {
        case Kind::JoinedLobby:
        case Kind::Disconnected:
            break;
        case Kind::CreatedRoom:
            object["state"] = ToJson(event.mRoom);
            break;
        case Kind::JoinedRoom:
            object["actor"] = event.mActor;
            object["state"] = ToJson(event.mRoom);
            // Only JoinedRoom carries a token; the Rejoined case below sends the actor and state
            // without one.
            if (!event.mToken.empty()) {
                object["token"] = event.mToken;
            }
            break;
        case Kind::Rejoined:
            object["actor"] = event.mActor;
            object["state"] = ToJson(event.mRoom);
            break;
        case Kind::Watching:
            object["state"] = ToJson(event.mRoom);
            break;
        case Kind::RejoinFailed:
            // The code is for programs and the reason is text. The other failure kinds send the
            // reason alone.
            object["code"] = NameOf(event.mRefusal);
            object["reason"] = event.mReason;
            break;
        case Kind::CreateRoomFailed:
        case Kind::JoinRoomFailed:
        case Kind::JoinRandomFailed:
        case Kind::WatchFailed:
        case Kind::ConnectionLost:
            object["reason"] = event.mReason;
            break;
        case Kind::LeftRoom:
        case Kind::MasterClientSwitched:
        case Kind::MemberAway:
        case Kind::MemberBack:
            object["actor"] = event.mActor;
            break;
        case Kind::CaughtUp:
            break;
        case Kind::MemberEntered:
        case Kind::MemberLeft:
        case Kind::NicknameChanged:
            object["actor"] = event.mActor;
            object["member"] = ToJson(event.mMember);
            break;
        case Kind::MemberPropertiesChanged:
        case Kind::RoomPropertiesChanged:
            object["actor"] = event.mActor;
            object["properties"] = ToJson(event.mProperties);
            break;
        case Kind::RoomOptionsChanged:
            object["actor"] = event.mActor;
            object["visible"] = event.mVisible;
            object["open"] = event.mOpen;
            break;
        case Kind::CallReceived: {
            object["actor"] = event.mActor;
            object["name"] = event.mCallName;
            Json args = Json::array();
            for (const Rooms::Value& value : event.mArguments) {
                args.push_back(ToJson(value));
            }
            object["args"] = args;
            // The time is an optional, so a time of 0 is still written when it is set.
            if (event.mTimeMs) {
                object["time"] = *event.mTimeMs;
            }
            if (event.mToOthers) {
                object["toOthers"] = true;
            }
            break;
        }
    }
    // Applies to every kind, so it stays outside the switch.
    if (event.mReplayed) {
        object["replay"] = true;
    }
    return Dump(object);
}

// Shares the "event" key with room events, which lets the receiver dispatch on a single field. An
// empty op or an absent id is omitted; both happen when the request failed before they could be
// read.
std::string EncodeError(ErrorCode code, const std::string& message, const std::string& op,
                        std::optional<std::int64_t> id) {
    Json object{{"event", "error"}, {"code", NameOf(code)}, {"message", message}};
    if (!op.empty()) {
        object["op"] = op;
    }
    if (id) {
        object["id"] = *id;
    }
    return Dump(object);
}

namespace {

// Serves both lists. Only the properties meant for the lobby are written, not a room's full set.
Json ToJson(const std::vector<Rooms::RoomInfo>& rooms, bool withSpectators) {
    Json list = Json::array();
    for (const Rooms::RoomInfo& room : rooms) {
        list.push_back(Json{{"name", room.mName},
                            {"members", room.mMemberCount},
                            {"maxMembers", room.mMaxMembers},
                            {"open", room.mOpen},
                            {"properties", ToJson(room.mLobbyProperties)}});
        // back() is the entry just appended. The decoder reads a missing count as 0, so a room
        // list and a match list can share one decoding path.
        if (withSpectators) {
            list.back()["spectators"] = room.mSpectatorCount;
        }
    }
    return list;
}

}  // namespace

std::string EncodeRoomList(const std::vector<Rooms::RoomInfo>& rooms) {
    return Dump(Json{{"event", "roomList"}, {"rooms", ToJson(rooms, false)}});
}

// Same entries as the room list, plus the spectator count of each room.
std::string EncodeMatchList(const std::vector<Rooms::RoomInfo>& rooms) {
    return Dump(Json{{"event", "matchList"}, {"rooms", ToJson(rooms, true)}});
}

std::string EncodeSpectatorList(const std::vector<std::string>& nicknames) {
    return Dump(Json{{"event", "spectatorList"}, {"spectators", nicknames}});
}

// Returns the id of the request, if it had one, so the sender can pair the answer with its ping.
std::string EncodePong(std::optional<std::int64_t> id) {
    Json object{{"event", "pong"}};
    if (id) {
        object["id"] = *id;
    }
    return Dump(object);
}

std::string EncodeClosing(const std::string& reason) {
    return Dump(Json{{"event", "closing"}, {"reason", reason}});
}

// The reservation is optional here and in the decoder. JoinRoom has a field of the same name,
// which accepts at most 64 bytes.
std::string EncodeRedirect(const Redirect& redirect) {
    Json object{{"event", "redirect"}, {"address", redirect.mAddress}, {"room", redirect.mRoomName}};
    if (!redirect.mReservation.empty()) {
        object["reservation"] = redirect.mReservation;
    }
    return Dump(object);
}

// A bare object without the "event" key the messages carry; the keys at the top level are the
// property names themselves.
std::string EncodeProperties(const Rooms::PropertyTable& properties) {
    return Dump(ToJson(properties));
}

// Dispatches on "event": the fixed notices and lists first, then the room events. It returns
// nullopt for unreadable text, unknown names and bad fields, without saying which, unlike
// DecodeRequest.
std::optional<ServerMessage> DecodeServerMessage(std::string_view text) {
    const Json object = Json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        return std::nullopt;
    }
    Reader reader(object);
    // A missing "event" leaves the name empty, which matches no branch and no table entry, so it
    // ends as nullopt below.
    const std::string name = reader.String("event");
    ServerMessage message;
    if (const Json* id = reader.Find("id"); id != nullptr && id->is_number_integer()) {
        message.mId = id->get<std::int64_t>();
    }
    if (name == "error") {
        message.mKind = ServerMessage::Kind::Error;
        const std::string code = reader.String("code");
        // An unknown code is not an error in itself. mCode keeps its default and the message text
        // still reaches the caller.
        if (const std::optional<ErrorCode> value = ValueIn(kErrors, code)) {
            message.mCode = *value;
        }
        message.mMessage = reader.String("message", false);
        message.mOp = reader.String("op", false);
        return reader.Failed() ? std::nullopt : std::optional(message);
    }
    if (name == "pong") {
        message.mKind = ServerMessage::Kind::Pong;
        return message;
    }
    if (name == "closing") {
        message.mKind = ServerMessage::Kind::Closing;
        // A reason that is absent or not a string leaves the text empty, and the notice is still
        // delivered.
        message.mMessage = reader.String("reason", false);
        return message;
    }
    if (name == "redirect") {
        message.mKind = ServerMessage::Kind::Redirect;
        message.mRedirect.mAddress = reader.String("address");
        message.mRedirect.mRoomName = reader.String("room");
        message.mRedirect.mReservation = reader.String("reservation", false);
        // rfind with position 0 can match only at the start, so it tests for a prefix without
        // searching the rest. A scheme that appears later in the string does not count, and the
        // comparison is case-sensitive.
        const std::string& address = message.mRedirect.mAddress;
        // A redirect only ever names another room server; anything else is not followed.
        if (reader.Failed() || !(address.rfind("ws://", 0) == 0 || address.rfind("wss://", 0) == 0)) {
            return std::nullopt;
        }
        return message;
    }
    if (name == "spectatorList") {
        message.mKind = ServerMessage::Kind::SpectatorList;
        message.mSpectators = reader.Strings("spectators");
        return reader.Failed() ? std::nullopt : std::optional(message);
    }
    // Both lists have the same shape and differ only in the kind reported. "rooms" must be
    // present, though it may be empty.
    if (name == "roomList" || name == "matchList") {
        message.mKind = name == "roomList" ? ServerMessage::Kind::RoomList : ServerMessage::Kind::MatchList;
        const Json* rooms = reader.Find("rooms");
        if (rooms == nullptr || !rooms->is_array()) {
            return std::nullopt;
        }
        for (const Json& item : *rooms) {
            if (!item.is_object()) {
                return std::nullopt;
            }
            // A fresh Reader for each entry, checked before the entry is kept. One unreadable room
            // rejects the whole list, so the caller does not get a partial one.
            Reader roomReader(item);
            Rooms::RoomInfo info;
            info.mName = roomReader.String("name");
            info.mMemberCount = roomReader.Int("members", 0);
            info.mMaxMembers = roomReader.Int("maxMembers", 0);
            info.mOpen = roomReader.Bool("open", true);
            info.mLobbyProperties = roomReader.Properties("properties", false);
            info.mSpectatorCount = roomReader.Int("spectators", 0);
            if (roomReader.Failed()) {
                return std::nullopt;
            }
            message.mRooms.push_back(std::move(info));
        }
        return message;
    }

    Rooms::RoomEvent& event = message.mEvent;
    // From here on the message is a room event or nothing. message.mKind is not assigned on this
    // path and keeps its declared default.
    const std::optional<Kind> kind = ValueIn(kEvents, name);
    if (!kind) {
        return std::nullopt;
    }
    event.mKind = *kind;
    event.mRoomName = reader.String("room", false);
    // A sequence number that is absent, negative or not a number is passed over, leaving the
    // default, where a badly typed "actor" fails the message.
    if (const Json* seq = reader.Find("seq"); seq != nullptr && seq->is_number_unsigned()) {
        event.mSequence = seq->get<std::uint64_t>();
    }
    // The fields below are read whatever the kind is. Those the encoder did not write take their
    // fallbacks, so this code needs no switch to match the one in EncodeEvent.
    event.mActor = reader.Int("actor", 0);
    event.mReason = reader.String("reason", false);
    // RoomFrom has its own Reader and reports through nullopt, so its failure has to be passed on
    // here; the final check would miss it.
    if (const Json* state = reader.Find("state")) {
        std::optional<Rooms::RoomState> room = RoomFrom(*state);
        if (!room) {
            return std::nullopt;
        }
        event.mRoom = std::move(*room);
    }
    if (const Json* member = reader.Find("member")) {
        if (!member->is_object()) {
            return std::nullopt;
        }
        Reader memberReader(*member);
        event.mMember = MemberFrom(memberReader);
        // The same rule holds for the member: its problems live in memberReader and not in the
        // outer reader.
        if (memberReader.Failed()) {
            return std::nullopt;
        }
    }
    event.mProperties = reader.Properties("properties", false);
    event.mVisible = reader.Bool("visible", true);
    event.mOpen = reader.Bool("open", true);
    // Required only for a received call, which means nothing without a name. Other kinds do not
    // write the key.
    event.mCallName = reader.String("name", event.mKind == Kind::CallReceived);
    event.mArguments = reader.Values("args");
    if (const Json* time = reader.Find("time"); time != nullptr && time->is_number_integer()) {
        event.mTimeMs = time->get<std::int64_t>();
    }
    event.mToken = reader.String("token", false);
    // "code" must be a string for this kind, but its value may be unknown: a refusal that is not
    // in the table becomes None, and the reason still explains it.
    if (event.mKind == Kind::RejoinFailed) {
        event.mRefusal = ValueIn(kRefusals, reader.String("code")).value_or(Refusal::None);
    }
    event.mReplayed = reader.Bool("replay", false);
    event.mToOthers = reader.Bool("toOthers", false);
    // One check covers all the outer reads since "event", because the Reader remembers its first
    // problem. It has to stay after the last getter.
    if (reader.Failed()) {
        return std::nullopt;
    }
    return message;
}

}  // namespace Qel::Kestrav::Vantora::Protocol
