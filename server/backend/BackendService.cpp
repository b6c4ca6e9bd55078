/*
 * Turns one request into store calls and a JSON reply. The client address is charged first, then
 * size, method and path are checked; login goes straight on, while the other operations need the
 * ticket that login issued and are charged to its account as well. Tickets and custom ids are
 * digested before they reach the store. Operations that take a body check all of it before their
 * first store call, so a malformed one changes nothing there. The rate buckets are state that
 * requests share in memory, guarded by one lock; sessions and accounts live in the store.
 */
#include "backend/BackendService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "backend/Secrets.h"

namespace Qel::Kestrav::Vantora::Backend {

namespace {

using nlohmann::json;

constexpr std::size_t kCustomIdHexDigits = 32;
// Random bytes in a session ticket. As hex they take 64 characters, the length Handle expects
// after "Bearer ".
constexpr std::size_t kTicketBytes = 32;

// A message may quote what the request said (its path), which need not be valid UTF-8: such bytes are
// replaced rather than let the encoder throw.
std::string Encode(const json& body) {
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

BackendResponse Reply(json body) {
    return {200, Encode(body), {}};
}

BackendResponse Fail(int status, std::string_view code, std::string message) {
    return {status, Encode(json{{"error", code}, {"message", std::move(message)}}), {}};
}

// The client gets a fixed sentence; the store's own detail travels apart from the body, in
// mLogMessage.
BackendResponse StoreFailure(const std::string& detail) {
    BackendResponse response =
        Fail(500, "storage_failure", "The backend could not reach its storage; try again.");
    response.mLogMessage = detail;
    return response;
}

std::optional<json> ParseObject(const std::string& body) {
    // With exceptions off, malformed text comes back as a discarded value instead of throwing.
    // Valid JSON that is no object, such as [1,2], is refused too, because the callers look up
    // members by name.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// A 128-bit secret written as 32 hex digits, folded to lower case.
std::optional<std::string> CustomId(const json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    std::string text = value.get<std::string>();
    if (text.size() != kCustomIdHexDigits) {
        return std::nullopt;
    }
    for (char& c : text) {
        // Login digests the result, so without the folding "AB..." and "ab..." would lead to two
        // accounts.
        if (c >= 'A' && c <= 'F') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return text;
}

// Account ids travel as decimal strings, so a client that reads JSON numbers as doubles loses no
// digits.
std::optional<Storage::AccountId> ParseAccountId(const json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const std::string text = value.get<std::string>();
    Storage::AccountId id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // from_chars stops at the first character it cannot use: "12x" yields 12 with the end short of
    // the text, and is refused by the second test. Empty or overflowing text sets the error, and
    // "0" fails the last test.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0) {
        return std::nullopt;
    }
    return id;
}

// Keys and names are text the stores compare and index; a NUL in one would be cut short by PostgreSQL,
// so both stores refuse it alike. Values may hold any character.
bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Lengths count bytes, not characters: an "é" in UTF-8 takes two. An empty name is refused here,
// so callers need no test of their own.
bool NameFits(const std::string& text, std::size_t maxBytes) {
    return !text.empty() && text.size() <= maxBytes && !HasNul(text);
}

// A whole number within [low, high]. The range is checked on the number as parsed, before any conversion:
// a large unsigned value would otherwise wrap into range.
std::optional<std::int64_t> WholeNumber(const json& value, std::int64_t low, std::int64_t high) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // The cast to signed is reached only once the number is known to be at most high. Cast
        // first, 18446744073709551615 would become -1 and pass as a 32-bit value.
        if (high < 0 || number > static_cast<std::uint64_t>(high) ||
            static_cast<std::int64_t>(number) < low) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    // The parser stores non-negative whole numbers as unsigned, so parsed negatives are what this
    // branch is for. A fraction, an exponent form or even 5.0 is a floating-point number and is
    // refused, as is the null that stands for a missing member.
    if (!value.is_number_integer() || value.get<std::int64_t>() < low || value.get<std::int64_t>() > high) {
        return std::nullopt;
    }
    return value.get<std::int64_t>();
}

}  // namespace

BackendService::BackendService(Storage::Store& store, BackendLimits limits, Clock clock)
    : mStore(store), mLimits(limits), mClock(std::move(clock)) {}

// A token bucket: each request costs one token, and tokens return at rate per second up to burst.
// With 10 per second and a burst of 30, an idle account may send 30 requests at once and then one
// every 0.1 seconds. Both maps go through here under the same lock, since requests may run on
// several worker threads.
bool BackendService::Take(std::map<std::string, Bucket, std::less<>>& buckets, const std::string& key,
                          double rate, double burst, double now) {
    const std::lock_guard lock(mBucketsLock);
    // Only a key not yet tracked can trigger this walk over the whole map; known clients go on
    // using their buckets. When no bucket has refilled, the newcomer is refused rather than the
    // map growing past its limit.
    if (buckets.size() >= mLimits.mMaxTrackedClients && buckets.find(key) == buckets.end()) {
        // A bucket that has refilled holds nothing worth remembering.
        std::erase_if(buckets, [&](const auto& entry) {
            return entry.second.mTokens + (now - entry.second.mLast) * rate >= burst;
        });
        if (buckets.size() >= mLimits.mMaxTrackedClients) {
            return false;
        }
    }
    // An existing bucket is left as it is; a new one starts full, so a client's first request is
    // not held back.
    auto [place, made] = buckets.try_emplace(key, Bucket{burst, now});
    Bucket& bucket = place->second;
    // Time may seem to run backwards: the clock can be set back, and each request reads it before
    // waiting for the lock. A negative difference counts as zero, or it would take tokens away.
    // Example at 200 per second: 0.5 tokens and 0.01 seconds give 2.5, and 1.5 remain after this
    // request.
    bucket.mTokens = std::min(burst, bucket.mTokens + std::max(0.0, now - bucket.mLast) * rate);
    bucket.mLast = now;
    // A refused request pays nothing, and the fraction gained so far stays in the bucket, so
    // repeated attempts do not put off the next token.
    if (bucket.mTokens < 1.0) {
        return false;
    }
    bucket.mTokens -= 1.0;
    return true;
}

BackendResponse BackendService::Handle(const BackendRequest& request) {
    const double now = mClock();
    // The address pays before any other check, so requests refused below for their size, method,
    // path or ticket count against it too.
    if (!Take(mAddressBuckets, request.mClientAddress, mLimits.mAddressRequestsPerSecond,
              mLimits.mAddressBurst, now)) {
        return Fail(429, "rate_limited", "Too many requests from this address; slow down.");
    }
    if (request.mBody.size() > mLimits.mMaxBodyBytes) {
        return Fail(413, "too_large",
                    "A request body holds at most " + std::to_string(mLimits.mMaxBodyBytes) + " bytes.");
    }
    if (request.mMethod != "POST") {
        return Fail(405, "method_not_allowed", "Every backend operation is a POST.");
    }
    // Login comes before the ticket check because it is the call that hands tickets out.
    if (request.mPath == "/v1/login") {
        return Login(request.mBody, now);
    }
    static constexpr std::string_view kOperations[] = {"/v1/user-data/update", "/v1/user-data/read",
                                                       "/v1/statistics/update", "/v1/leaderboard/around",
                                                       "/v1/config/read"};
    // An unknown path is answered here without a store call, ticket or not. The list and the
    // branches at the end belong together: ReadConfig is the final fallthrough, so a path added
    // only here would be answered with the configuration.
    if (std::find(std::begin(kOperations), std::end(kOperations), request.mPath) == std::end(kOperations)) {
        return Fail(404, "not_found", "There is no operation " + request.mPath + ".");
    }

    constexpr std::string_view kBearer = "Bearer ";
    // The length must be exact: 7 characters of "Bearer " and 64 of ticket, 71 in all. The scheme
    // is compared with its case. Whether the ticket is hex is not tested; a wrong one fails at the
    // lookup.
    if (request.mAuthorization.size() != kBearer.size() + kTicketBytes * 2 ||
        request.mAuthorization.compare(0, kBearer.size(), kBearer) != 0) {
        return Fail(401, "unauthorized", "Log in first and send the session ticket as \"Bearer TICKET\".");
    }
    // Login saved the digest of the ticket, so the lookup must digest the same characters. The
    // time is cut to whole seconds, the unit in which login writes the expiry.
    auto session = mStore.FindSession(Digest(request.mAuthorization.substr(kBearer.size())),
                                      static_cast<std::int64_t>(now));
    if (!session) {
        return StoreFailure(session.Message());
    }
    // Two outcomes are kept apart: a failed lookup was answered above as a 500, while a lookup
    // that worked but found no session is a 401 that tells the client to log in again.
    if (!session.Value()) {
        return Fail(401, "unauthorized", "The session ticket is unknown or has expired; log in again.");
    }
    const Storage::AccountId caller = *session.Value();
    // Charged only once the ticket has proved who is calling, so made-up tickets cannot use up an
    // account's budget. Account ids have a map of their own and never meet address keys.
    if (!Take(mAccountBuckets, std::to_string(caller), mLimits.mAccountRequestsPerSecond,
              mLimits.mAccountBurst, now)) {
        return Fail(429, "rate_limited", "Too many requests from this account; slow down.");
    }
    if (request.mPath == "/v1/user-data/update") {
        return UpdateUserData(caller, request.mBody);
    }
    if (request.mPath == "/v1/user-data/read") {
        return ReadUserData(caller, request.mBody);
    }
    if (request.mPath == "/v1/statistics/update") {
        return UpdateStatistics(caller, request.mBody);
    }
    if (request.mPath == "/v1/leaderboard/around") {
        return LeaderboardAround(caller, request.mBody);
    }
    return ReadConfig();
}

// The ticket goes out only after its session is saved; otherwise the client could hold one that
// Handle does not find. The reply carries the ticket itself, the store only its digest.
BackendResponse BackendService::Login(const std::string& body, double now) {
    const std::optional<json> parsed = ParseObject(body);
    if (!parsed) {
        return Fail(400, "bad_request", "The body must be a JSON object.");
    }
    // A missing member becomes null, which CustomId refuses like any other value that is no
    // string.
    const std::optional<std::string> customId = CustomId(parsed->value("customId", json()));
    if (!customId) {
        return Fail(400, "bad_request", "\"customId\" must be 32 hex digits (a random 128-bit secret).");
    }
    std::string displayName;
    // The name is optional: left out, it reaches the store as an empty string. An explicit null
    // counts as present and is refused.
    if (const auto name = parsed->find("displayName"); name != parsed->end()) {
        if (!name->is_string() || name->get_ref<const std::string&>().size() > mLimits.mMaxDisplayNameBytes ||
            HasNul(name->get_ref<const std::string&>())) {
            return Fail(400, "bad_request",
                        "\"displayName\" must be a string of at most " +
                            std::to_string(mLimits.mMaxDisplayNameBytes) + " bytes without NUL characters.");
        }
        displayName = name->get<std::string>();
    }
    auto account = mStore.LoginWithCustomId(Digest(*customId), displayName);
    if (!account) {
        return StoreFailure(account.Message());
    }
    auto ticket = RandomHex(kTicketBytes);
    if (!ticket) {
        return StoreFailure(ticket.Message());
    }
    // The fraction of the current second is dropped: a login at 1000.9 with sessions of 86400
    // seconds expires at 87400.
    const auto expiresAt = static_cast<std::int64_t>(now) + mLimits.mSessionSeconds;
    if (Platform::Status saved =
            mStore.SaveSession(Digest(ticket.Value()), account.Value().mAccountId, expiresAt);
        !saved) {
        return StoreFailure(saved.Message());
    }
    return Reply({{"accountId", std::to_string(account.Value().mAccountId)},
                  {"sessionTicket", ticket.Value()},
                  {"expiresInSeconds", mLimits.mSessionSeconds},
                  {"created", account.Value().mCreated}});
}

BackendResponse BackendService::UpdateUserData(Storage::AccountId caller, const std::string& body) {
    const std::optional<json> parsed = ParseObject(body);
    if (!parsed || !parsed->contains("data") || !(*parsed)["data"].is_object()) {
        return Fail(400, "bad_request",
                    "The body must be {\"data\": {KEY: VALUE, ...}, \"permission\": ...}.");
    }
    const json& data = (*parsed)["data"];
    const std::string permission = parsed->value("permission", std::string("private"));
    if (permission != "public" && permission != "private") {
        return Fail(400, "bad_request", "\"permission\" is \"public\" or \"private\".");
    }
    // A key repeated in the JSON object has already collapsed to its last value, so it counts once
    // here.
    if (data.empty() || data.size() > mLimits.mMaxKeysPerUpdate) {
        return Fail(400, "bad_request",
                    "An update sets 1 to " + std::to_string(mLimits.mMaxKeysPerUpdate) + " keys.");
    }
    // Collected in full before the store is called, so a bad last key cannot leave the earlier
    // ones stored.
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [key, value] : data.items()) {
        if (!NameFits(key, mLimits.mMaxKeyBytes) || !value.is_string() ||
            value.get_ref<const std::string&>().size() > mLimits.mMaxValueBytes) {
            return Fail(400, "bad_request",
                        "Keys are 1 to " + std::to_string(mLimits.mMaxKeyBytes) +
                            " bytes without NUL characters, values strings of at most " +
                            std::to_string(mLimits.mMaxValueBytes) + " bytes.");
        }
        values.emplace_back(key, value.get<std::string>());
    }
    // The limit per account goes to the store because the request does not show how many keys are
    // already there: 60 held and 5 new ones would pass 64. One permission covers all pairs of the
    // update.
    auto stored = mStore.UpdateUserData(caller, values, permission == "public", mLimits.mMaxKeysPerAccount);
    if (!stored) {
        return StoreFailure(stored.Message());
    }
    // False is a refusal over the key limit, not a failure, so the client gets a 400 it can act on
    // instead of advice to try again.
    if (!stored.Value()) {
        return Fail(400, "too_many_keys",
                    "An account holds at most " + std::to_string(mLimits.mMaxKeysPerAccount) +
                        " user data keys; nothing of this update was stored.");
    }
    return Reply(json::object());
}

BackendResponse BackendService::ReadUserData(Storage::AccountId caller, const std::string& body) {
    const std::optional<json> parsed = ParseObject(body);
    if (!parsed) {
        return Fail(400, "bad_request", "The body must be {\"accountId\": ID, \"keys\": [KEY, ...]}.");
    }
    const std::optional<Storage::AccountId> account = ParseAccountId(parsed->value("accountId", json()));
    // Unlike object members, repeated entries in this list are not merged: each counts toward the
    // limit.
    const json keys = parsed->value("keys", json());
    if (!account || !keys.is_array() || keys.empty() || keys.size() > mLimits.mMaxKeysPerUpdate) {
        return Fail(400, "bad_request",
                    "\"accountId\" is an account id; \"keys\" lists 1 to " +
                        std::to_string(mLimits.mMaxKeysPerUpdate) + " keys.");
    }
    std::vector<std::string> wanted;
    for (const json& key : keys) {
        if (!key.is_string() || !NameFits(key.get<std::string>(), mLimits.mMaxKeyBytes)) {
            return Fail(400, "bad_request",
                        "Every key is a string of 1 to " + std::to_string(mLimits.mMaxKeyBytes) +
                            " bytes without NUL characters.");
        }
        wanted.push_back(key.get<std::string>());
    }
    // Asked separately so that an unknown account gets a 404 and not an empty result, which is
    // what an existing account without matching keys gets.
    auto exists = mStore.AccountExists(*account);
    if (!exists) {
        return StoreFailure(exists.Message());
    }
    if (!exists.Value()) {
        return Fail(404, "no_such_account", "There is no account " + std::to_string(*account) + ".");
    }
    // An account reads all of its own data, and only what others stored as public.
    auto data = mStore.ReadUserData(*account, wanted, *account != caller);
    if (!data) {
        return StoreFailure(data.Message());
    }
    json out = json::object();
    // Only keys the store returned appear; for a wanted key that is absent, the reply does not say
    // why.
    for (const auto& [key, stored] : data.Value()) {
        out[key] = {{"value", stored.mValue}, {"permission", stored.mPublic ? "public" : "private"}};
    }
    return Reply({{"accountId", std::to_string(*account)}, {"data", out}});
}

BackendResponse BackendService::UpdateStatistics(Storage::AccountId caller, const std::string& body) {
    const std::optional<json> parsed = ParseObject(body);
    if (!parsed || !parsed->contains("statistics") || !(*parsed)["statistics"].is_object()) {
        return Fail(400, "bad_request", "The body must be {\"statistics\": {NAME: VALUE, ...}}.");
    }
    const json& statistics = (*parsed)["statistics"];
    if (statistics.empty() || statistics.size() > mLimits.mMaxStatisticsPerUpdate) {
        return Fail(
            400, "bad_request",
            "An update sets 1 to " + std::to_string(mLimits.mMaxStatisticsPerUpdate) + " statistics.");
    }
    std::vector<std::pair<std::string, std::int64_t>> values;
    // One bad entry refuses the whole update, as nothing is stored until the loop is done.
    // 2147483647 passes, 2147483648 does not.
    for (const auto& [name, value] : statistics.items()) {
        // Whole numbers in the 32-bit range, the type the game keeps its statistic in.
        const std::optional<std::int64_t> number = WholeNumber(
            value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        if (!NameFits(name, mLimits.mMaxStatisticNameBytes) || !number) {
            return Fail(400, "bad_request",
                        "Statistic names are 1 to " + std::to_string(mLimits.mMaxStatisticNameBytes) +
                            " bytes without NUL characters, values 32-bit whole numbers.");
        }
        values.emplace_back(name, *number);
    }
    if (Platform::Status stored = mStore.UpdateStatistics(caller, values); !stored) {
        return StoreFailure(stored.Message());
    }
    return Reply(json::object());
}

BackendResponse BackendService::LeaderboardAround(Storage::AccountId caller, const std::string& body) {
    const std::optional<json> parsed = ParseObject(body);
    // A body that is no object turns both members into null, so the single check below covers bad
    // JSON, missing members and wrong types.
    const json statistic = parsed ? parsed->value("statistic", json()) : json();
    const std::optional<std::int64_t> maxCount =
        WholeNumber(parsed ? parsed->value("maxCount", json()) : json(), 1,
                    static_cast<std::int64_t>(mLimits.mMaxLeaderboardCount));
    // The type test must come first, because get throws on anything but a string.
    if (!statistic.is_string() || !NameFits(statistic.get<std::string>(), mLimits.mMaxStatisticNameBytes) ||
        !maxCount) {
        return Fail(400, "bad_request",
                    "The body must be {\"statistic\": NAME, \"maxCount\": 1 to " +
                        std::to_string(mLimits.mMaxLeaderboardCount) + "}.");
    }
    auto rows =
        mStore.LeaderboardAround(statistic.get<std::string>(), caller, static_cast<std::size_t>(*maxCount));
    if (!rows) {
        return StoreFailure(rows.Message());
    }
    // Starts as an array so that no rows are sent as [] and not as null. Rows keep the order the
    // store gave them.
    json entries = json::array();
    for (const Storage::LeaderboardRow& row : rows.Value()) {
        entries.push_back({{"accountId", std::to_string(row.mAccountId)},
                           {"displayName", row.mDisplayName},
                           {"value", row.mValue}});
    }
    return Reply({{"entries", entries}});
}

// Takes no caller and no body: every logged-in account gets the same values, and whatever the
// request's body holds is ignored.
BackendResponse BackendService::ReadConfig() {
    auto values = mStore.ReadConfig();
    if (!values) {
        return StoreFailure(values.Message());
    }
    json out = json::object();
    for (const auto& [key, value] : values.Value()) {
        out[key] = value;
    }
    return Reply({{"values", out}});
}

}  // namespace Qel::Kestrav::Vantora::Backend
