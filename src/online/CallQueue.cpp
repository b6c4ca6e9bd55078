/*
 * Turns calls made here or delivered by the room into entries of a ring and runs them one at a
 * time, checking an entry when it reaches the head. Outgoing calls go through the transport and
 * come back by OnCallReceived; without a transport they go straight to Enqueue. OnPlayNetworkCall
 * admits the head and starts its procedure, whose completion records the state hash, frees the
 * slot and starts the next entry. Changes of master and of seat devices are kept against the same
 * entry count, so the sender checks see them in order. Deck orders, chat and state hashes bypass
 * the queue.
 */
#include "online/CallQueue.h"

#include <utility>

#include "platform/DebugLog.h"
#include "platform/HexText.h"
#include "platform/RoomTextLimit.h"
#include "rules/GameManager.h"
#include "rules/RuleCalls.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::DebugLog;
using Platform::LogCategory;
using Platform::Status;

constexpr std::string_view kShuffleLists = "SendShuffleLists";
constexpr std::string_view kChat = "OnSendChat";

// A state hash on the wire: sixteen lowercase hexadecimal digits, as ParseHashText reads them.
std::string HashText(std::uint64_t hash) {
    return Platform::HexText(hash);
}

// Takes exactly sixteen lowercase digits, so uppercase, a prefix or a shortened number gives
// nothing. Each digit shifts the value four bits: "000000000000001f" ends as 1 * 16 + 15 = 31, and
// sixteen digits fill the 64 bits without overflow.
std::optional<std::uint64_t> ParseHashText(const std::string& text) {
    if (text.size() != 16) {
        return std::nullopt;
    }
    std::uint64_t hash = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        hash = (hash << 4) | static_cast<std::uint64_t>(digit);
    }
    return hash;
}

// A missing argument and one of another type both give null, so one null test covers a list that
// is too short and a wrong kind. An extra argument goes unnoticed here, which is why the callers
// also compare the argument count.
template <class T>
const T* ArgumentAt(const WireCall& call, std::size_t k) {
    return k < call.mArguments.size() ? std::get_if<T>(&call.mArguments[k]) : nullptr;
}

// Pieces that ParseCallInt does not accept are skipped rather than failing the whole list, so "3 x
// 5" gives 3 and 5. An empty text gives an empty list, which SpacedText writes back as an empty
// text.
std::vector<int> SpacedNumbers(std::string_view text) {
    std::vector<int> numbers;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        if (const std::optional<int> number = ParseCallInt(text.substr(0, space))) {
            numbers.push_back(*number);
        }
        // Without another space the piece just read was the last one, and the empty view ends the
        // loop.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return numbers;
}

std::string SpacedText(const std::vector<int>& numbers) {
    std::string text;
    for (int number : numbers) {
        text += (text.empty() ? "" : " ") + std::to_string(number);
    }
    return text;
}

}  // namespace

std::optional<WireCall> CallQueue::ToWire(const std::string& callText) {
    const CallFields fields(callText);
    WireCall call{std::string(fields.Name()), {}};
    if (fields.Name() == kShuffleLists) {
        // The name counts as field 0, so two lists make three fields.
        if (fields.Count() != 3) {
            return std::nullopt;
        }
        call.mArguments = {SpacedNumbers(fields.Text(1)), SpacedNumbers(fields.Text(2))};
        return call;
    }
    const CallDefinition* definition = FindQueuedCall(fields.Name());
    if (definition == nullptr || !IsWellFormed(*definition, fields)) {
        return std::nullopt;
    }
    // Field k holds argument k - 1, as the name stands first. Indexing the kinds this way relies
    // on IsWellFormed having matched the fields to the definition.
    for (std::size_t k = 1; k < fields.Count(); ++k) {
        const char kind = WireKind(definition->mKinds[k - 1]);
        if (kind == 'i') {
            call.mArguments.emplace_back(fields.Int(k));
        } else if (kind == 'b') {
            call.mArguments.emplace_back(fields.Bool(k));
        } else {
            call.mArguments.emplace_back(std::string(fields.Text(k)));
        }
    }
    return call;
}

// Joins the name and the arguments with commas, so a call with the arguments 3 and true ends in
// ",3,True". An argument whose type is not the one its kind asks for refuses the whole call.
std::optional<std::string> CallQueue::FromWire(const WireCall& call) {
    const CallDefinition* definition = FindQueuedCall(call.mName);
    const bool shuffle = call.mName == kShuffleLists;
    if (!shuffle && (definition == nullptr || definition->mKinds.size() != call.mArguments.size())) {
        return std::nullopt;
    }
    std::string text = call.mName;
    for (std::size_t k = 0; k < call.mArguments.size(); ++k) {
        const WireArgument& argument = call.mArguments[k];
        // The deck order has no use for a table definition, so the pointer may be null there and
        // is read only for other calls.
        const char kind = shuffle ? 'a' : WireKind(definition->mKinds[k]);
        text += ',';
        if (kind == 'i' && std::holds_alternative<int>(argument)) {
            text += std::to_string(std::get<int>(argument));
        } else if (kind == 'b' && std::holds_alternative<bool>(argument)) {
            text += std::get<bool>(argument) ? "True" : "False";
        } else if (kind == 's' && std::holds_alternative<std::string>(argument)) {
            text += std::get<std::string>(argument);
        } else if (kind == 'a' && std::holds_alternative<std::vector<int>>(argument)) {
            text += SpacedText(std::get<std::vector<int>>(argument));
        } else {
            return std::nullopt;
        }
    }
    // A text that reads back as another call (a deck order of other than two lists, a text argument
    // holding a comma) would reach the queue as something the sender never sent.
    if (ToWire(text) != call) {
        return std::nullopt;
    }
    return text;
}

// The call must be one the table knows, as the lookup is dereferenced unchecked; Post makes sure
// of that before it comes here. While replaying the call is logged and left out, because the
// record supplies it.
void CallQueue::SendTyped(const TypedCall& typed) {
    const CallDefinition& call = *FindQueuedCall(typed);
    if (mReplaying) {
        DebugLog::Write(LogCategory::CallQueue,
                        "replaying a saved match; not sent: " + CallTextOf(call, typed));
        return;
    }
    if (mTransport == nullptr) {
        // Offline the call goes into the queue as it is, without a text on the way.
        Enqueue(Entry{typed, &call, {}, std::nullopt, LocalStamp()});
        return;
    }
    DebugLog::Write(LogCategory::Network, "send " + CallTextOf(call, typed));
    // Counted before the transport gets the call: should the call come back within SendCall,
    // OnCallReceived must already find it in the count.
    ++mCallsOnTheirWay;
    mTransport->SendCall(WireCall{std::string(call.mName), call.mToWire(typed)}, false);
}

// Ok means the call was handed on, not that it will run. When nothing is pending, a refusal is
// known here and returned to the caller; otherwise the call goes out unchecked and may still be
// dropped when its turn comes.
Status CallQueue::Post(const TypedCall& typed) {
    const CallDefinition* call = FindQueuedCall(typed);
    if (call == nullptr) {
        return Status::Error("no call of the table is posted this way");
    }
    if (mTransport != nullptr && !mTransport->CarriesCalls()) {
        return Status::Error("this device is on its way back to its room; nothing is sent meanwhile");
    }
    // A call waiting or on its way may change what this one finds: the queue checks it in its turn.
    const bool settled = !mReplaying && !mHeld && mQueuedCount == 0 && mCallsOnTheirWay == 0;
    // Same order as in Admit: the rule check sees only arguments that have passed the range check.
    if (settled) {
        Status verdict = call->mCheckRanges(*mGame, typed);
        if (verdict) {
            verdict = call->mCheck(*mGame, typed);
        }
        if (!verdict) {
            DebugLog::Write(LogCategory::CallQueue,
                            "not sent " + CallTextOf(*call, typed) + ": " + verdict.Message());
            return verdict;
        }
    }
    SendTyped(typed);
    return Status::Ok();
}

// The text counterpart of Post. It returns nothing and does not check the rules, so a call that
// cannot be sent shows up only in the debug log, and one the rules refuse is dropped by the queue.
void CallQueue::Send(const std::string& callText) {
    if (mReplaying) {
        DebugLog::Write(LogCategory::CallQueue, "replaying a saved match; not sent: " + callText);
        return;
    }
    if (mTransport == nullptr) {
        // The deck order is this device's own offline; there is nobody to deal it to.
        if (!callText.starts_with(kShuffleLists)) {
            OnNetworkCallQueue(callText, std::nullopt, LocalStamp());
        }
        return;
    }
    if (!mTransport->CarriesCalls()) {
        DebugLog::Write(LogCategory::Network, "on the way back to the room; not sent: " + callText);
        return;
    }
    const std::optional<WireCall> call = ToWire(callText);
    if (!call) {
        DebugLog::Write(LogCategory::Network, "not a call of the catalogue; not sent: " + callText);
        return;
    }
    DebugLog::Write(LogCategory::Network, "send " + callText);
    if (call->mName == kShuffleLists) {
        // The master's own copy has to be kept here, because its deck order goes to the others
        // only and does not come back through OnCallReceived. A desync report needs it. Reading
        // both arguments as lists holds because ToWire builds them so.
        mChestOrder = std::get<std::vector<int>>(call->mArguments[0]);
        mChanceOrder = std::get<std::vector<int>>(call->mArguments[1]);
    }
    // The deck order does not return to its sender. Counting it would leave the count above zero,
    // and Post would then stop checking calls before sending them.
    if (call->mName != kShuffleLists) {
        ++mCallsOnTheirWay;
    }
    // The others rebuild their decks from the master's order; the master keeps its own.
    mTransport->SendCall(*call, call->mName == kShuffleLists);
}

// The limit is in bytes, not characters, and a text of exactly that size still passes. Chat is
// left out of the count of calls on their way, since OnCallReceived returns for a chat line before
// it lowers that count.
Platform::Status CallQueue::SendChat(int seat, const std::string& text) {
    if (mTransport == nullptr) {
        DebugLog::Write(LogCategory::Network, "not connected; chat not sent");
        return Platform::Status::Error("there is no connection to the room");
    }
    // The room would refuse it, and say so only to the debug log.
    if (text.size() > Platform::kMaxRoomStringBytes) {
        return Platform::Status::Error("the message is longer than the room takes");
    }
    mTransport->SendCall(WireCall{std::string(kChat), {seat, text}}, false);
    return Platform::Status::Ok();
}

// Without a scheduler there is no stamp, and Admit then skips the time-out check.
std::optional<double> CallQueue::LocalStamp() const {
    return mGame->mScheduler != nullptr ? std::optional<double>(mGame->mScheduler->Now()) : std::nullopt;
}

// Deck orders, state hashes and chat are dealt with first and return early, before the count of
// calls on their way is touched; they were not counted when sent. What remains is queued, typed if
// it converts and as text if not.
void CallQueue::OnCallReceived(const WireCall& call, std::optional<int> sender, std::optional<double> stamp) {
    const auto drop = [this, &call](const std::string& why) { Drop(LogCategory::Network, call.mName, why); };
    if (call.mName == kShuffleLists) {
        const auto* chest = ArgumentAt<std::vector<int>>(call, 0);
        const auto* chance = ArgumentAt<std::vector<int>>(call, 1);
        if (chest == nullptr || chance == nullptr || call.mArguments.size() != 2) {
            drop("the deck orders are not two lists of numbers");
        } else if (sender && *sender != mReceivedMasterSeat) {
            drop("only the master client deals the decks");
        } else {
            mChestOrder = *chest;
            mChanceOrder = *chance;
            mGame->SendShuffleLists(*chest, *chance);
        }
        return;
    }
    if (call.mName == kStateHashCall) {
        OnStateHash(call, sender);
        return;
    }
    if (call.mName == kChat) {
        const int* seat = ArgumentAt<int>(call, 0);
        const std::string* text = ArgumentAt<std::string>(call, 1);
        if (seat == nullptr || text == nullptr || call.mArguments.size() != 2) {
            drop("a chat line is a seat and a text");
        } else if (sender && *sender != *seat) {
            drop("the device of seat " + std::to_string(*sender) + " may not chat for seat " +
                 std::to_string(*seat));
        } else {
            mGame->OnSendChat(*seat, *text);
        }
        return;
    }
    // A room of this device alone names no sender.
    if ((!sender || *sender == mGame->GetLocalID()) && mCallsOnTheirWay > 0) {
        // The test for a count above zero matters after ForgetCallsOnTheirWay: a call that still
        // came back would otherwise push the count below zero, and Post would not see it as
        // settled.
        --mCallsOnTheirWay;
    }
    // A turn's start and its time-out have to be stamped by the same clock to be comparable, so a
    // device on its own uses its scheduler for both.
    const bool offline = mTransport == nullptr || mTransport->IsOffline();
    const std::optional<double> queuedStamp = offline ? LocalStamp() : stamp;
    // Converted once, straight to the procedure's arguments.
    if (const CallDefinition* definition = FindQueuedCall(call.mName); definition != nullptr) {
        if (std::optional<TypedCall> typed = definition->mFromWire(call.mArguments)) {
            Enqueue(Entry{*typed, definition, {}, sender, queuedStamp});
            return;
        }
    }
    // A call that does not convert exactly still reaches the queue as text, which drops it in its turn and
    // says why.
    OnNetworkCallQueue(FromWire(call).value_or(call.mName), sender, queuedStamp);
}

// A stored profile wins even if its name is empty; the transport is asked only for seats without
// one.
std::optional<std::string> CallQueue::MemberName(int seat) const {
    if (auto profile = mSeatProfiles.find(seat); profile != mSeatProfiles.end()) {
        return profile->second.first;
    }
    return mTransport != nullptr ? mTransport->MemberName(seat) : std::nullopt;
}

std::optional<std::string> CallQueue::MemberPicture(int seat) const {
    if (auto profile = mSeatProfiles.find(seat); profile != mSeatProfiles.end()) {
        return profile->second.second;
    }
    return mTransport != nullptr ? mTransport->MemberPicture(seat) : std::nullopt;
}

void CallQueue::SetSeatProfile(int seat, const std::string& name, const std::string& picture) {
    mSeatProfiles[seat] = {name, picture};
}

// Runs after a call's procedure has completed and before its entry leaves the queue. The count
// starts at 1 and rises only while a hasher is set; with an interval of 10 the first nine calls
// are counted but not hashed, unless every call is asked for.
void CallQueue::RecordStateHash() {
    if (!mHasher) {
        return;
    }
    const std::size_t count = ++mHashedCallCount;
    if (!mHashEveryCall && count % kHashInterval != 0) {
        return;
    }
    const std::uint64_t hash = mHasher();
    // Stored before the comparison below, since CompareHash looks this device's hash up by its
    // count.
    mStateHashes[count] = hash;
    // The master was ahead and its hash for this count is already here. It is taken out of the map
    // before the comparison, as erasing ends the iterator.
    if (auto pending = mPendingMasterHashes.find(count); pending != mPendingMasterHashes.end()) {
        const std::uint64_t masterHash = pending->second;
        mPendingMasterHashes.erase(pending);
        CompareHash(count, masterHash);
    }
    // The interval is tested again because hashing after every call also gets here at counts such
    // as 11 or 12. OnStateHash refuses those, so they stay on this device.
    if (count % kHashInterval == 0 && mTransport != nullptr && IsMasterClient()) {
        mTransport->SendCall(WireCall{kStateHashCall, {static_cast<int>(count), HashText(hash)}}, true);
    }
}

void CallQueue::OnStateHash(const WireCall& call, std::optional<int> sender) {
    const int* count = ArgumentAt<int>(call, 0);
    const std::string* text = ArgumentAt<std::string>(call, 1);
    const std::optional<std::uint64_t> hash = text != nullptr ? ParseHashText(*text) : std::nullopt;
    // The count must be a positive multiple of the interval: 20 passes, 25 does not. CompareHash
    // looks up this device's hash for that count, and only multiples of the interval are sure to
    // have one.
    if (count == nullptr || !hash || call.mArguments.size() != 2 || *count <= 0 ||
        *count % static_cast<int>(kHashInterval) != 0) {
        Drop(LogCategory::Network, call.mName, "a state hash is a call count and sixteen hex digits");
        return;
    }
    if (sender && *sender != mReceivedMasterSeat) {
        Drop(LogCategory::Network, call.mName, "only the master client sends its state hash");
        return;
    }
    if (!mHasher || mDesynced) {
        return;
    }
    const auto callCount = static_cast<std::size_t>(*count);
    // If the master reports call 30 while 27 have been counted here, the hash waits in the map
    // until RecordStateHash reaches 30. If 30 or more have been counted, this device's hash is
    // stored and both are compared now.
    if (callCount <= mHashedCallCount) {
        CompareHash(callCount, *hash);
    } else {
        mPendingMasterHashes[callCount] = *hash;
    }
}

// A hash for this count must already be stored, as the lookup throws otherwise. Both callers see
// to that.
void CallQueue::CompareHash(std::size_t callCount, std::uint64_t masterHash) {
    const std::uint64_t own = mStateHashes.at(callCount);
    if (own == masterHash || mDesynced) {
        return;
    }
    // Set before the handler runs, so that later differences, which follow from the first, are not
    // reported again.
    mDesynced = true;
    DebugLog::Write(LogCategory::Network, "desync after call " + std::to_string(callCount) +
                                              ": this device " + HashText(own) + ", the master " +
                                              HashText(masterHash));
    if (mOnDesync) {
        DesyncReport report;
        report.mCallCount = callCount;
        report.mOwnHash = own;
        report.mMasterHash = masterHash;
        // This list may run past the compared call. If the master's hash for call 20 arrives after
        // 23 calls have started here, the report counts 20 but lists 23.
        report.mExecutedCalls = ExecutedCalls();
        report.mChestOrder = mChestOrder;
        report.mChanceOrder = mChanceOrder;
        mOnDesync(report);
    }
}

// With an empty queue there is no earlier call to wait for, so the change applies at once.
void CallQueue::InQueueOrder(std::function<void()> change) {
    if (mQueuedCount == 0) {
        change();
        return;
    }
    // The sum is the number of entries queued so far. With 12 gone and 3 waiting, the change is
    // due at 15: after those three have left, and before the next call received, which will be
    // entry 15.
    mRoomChanges.push_back(RoomChange{mHeadEntry + mQueuedCount, std::move(change)});
}

// Looking at the front is enough, because the positions are stored in rising order.
void CallQueue::ApplyDueRoomChanges() {
    while (!mRoomChanges.empty() && mRoomChanges.front().mPosition <= mHeadEntry) {
        // Moved out and removed before it runs: a change may send a call, which can start the
        // queue and come back into this loop, where it must not find the same change again.
        const std::function<void()> change = std::move(mRoomChanges.front().mApply);
        mRoomChanges.pop_front();
        change();
    }
}

void CallQueue::SetSeatHasDevice(int seat, bool hasDevice) {
    InQueueOrder([this, seat, hasDevice] { ApplySeatHasDevice(seat, hasDevice); });
}

// The list grows on demand, with the seats in between marked as having no device: setting seat 3
// in an empty list makes it four long. A seat beyond its end counts as one without a device.
void CallQueue::ApplySeatHasDevice(int seat, bool hasDevice) {
    if (seat < 0) {
        return;
    }
    if (static_cast<std::size_t>(seat) >= mSeatHasDevice.size()) {
        mSeatHasDevice.resize(static_cast<std::size_t>(seat) + 1, false);
    }
    mSeatHasDevice[static_cast<std::size_t>(seat)] = hasDevice;
}

void CallQueue::OnMemberLeft(int seat) {
    InQueueOrder([this, seat] { ApplyMemberLeft(seat); });
}

void CallQueue::ApplyMemberLeft(int seat) {
    // Done before the range test, so the flag is cleared even when there is no removal to declare.
    // From here on the master acts for this seat.
    ApplySeatHasDevice(seat, false);
    // The departure of the master itself is declared by the member the role passes to.
    if (seat < 0 || seat >= mGame->mPlayerCount || !mGame->IsInGame()) {
        return;
    }
    if (mGame->IsMasterClient()) {
        SendTyped(DepartureCall(SeatNumber(seat)));
    } else {
        // Kept in case the role passes to this device; ApplyMasterSeat then declares what is still
        // open.
        mUndeclaredDepartures.push_back(seat);
    }
}

void CallQueue::OnOwnDeparture() {
    // Reporting the loss of the room twice must not queue a second departure.
    if (std::exchange(mOwnDepartureQueued, true)) {
        return;
    }
    const TypedCall departure = DepartureCall(SeatNumber(mGame->GetLocalID()));
    // Goes into the queue directly, since the room can no longer carry it. With neither sender nor
    // stamp, Admit skips the sender and time-out checks but still applies the ranges and rules.
    Enqueue(Entry{departure, FindQueuedCall(departure), {}, std::nullopt, std::nullopt});
}

void CallQueue::OnMasterSeatChanged(int seat) {
    // Takes effect at once for calls that bypass the queue, while mMasterSeat follows in queue
    // order for those in it.
    mReceivedMasterSeat = seat;
    InQueueOrder([this, seat] { ApplyMasterSeat(seat); });
}

// The seat is stored first because IsMasterClient compares it with this device's. A new master
// either hands the role on or declares the departures it has remembered.
void CallQueue::ApplyMasterSeat(int seat) {
    mMasterSeat = seat;
    if (mTransport != nullptr && IsMasterClient()) {
        if (mGame->IsMatchRunning() && mGame->PlayerAt(mGame->GetLocalID()).mIsBankrupt &&
            AnotherDeviceStillPlays()) {
            // The room gave the role to a device whose own game is over; one still in the match takes it.
            SetNewMasterClient();
        } else {
            // The list is emptied before anything is sent, so that a send which leads back here
            // cannot declare the same seat twice. A seat that is already bankrupt is skipped, as
            // it needs no removal.
            for (int departed : std::exchange(mUndeclaredDepartures, {})) {
                if (!mGame->PlayerAt(departed).mIsBankrupt && mGame->IsInGame()) {
                    SendTyped(DepartureCall(SeatNumber(departed)));
                }
            }
        }
    }
    // Here, where the previous master's calls before the change have all run, the new master takes up the
    // computer seats' decisions from the state they left.
    mGame->OnMasterClientSwitched();
}

bool CallQueue::IsMasterClient() const {
    return mTransport == nullptr || (mTransport->IsMasterClient() && mMasterSeat == mGame->GetLocalID());
}

bool CallQueue::AnotherDeviceStillPlays() const {
    for (int seat = 0; seat < mGame->mPlayerCount; ++seat) {
        const bool hasDevice = static_cast<std::size_t>(seat) < mSeatHasDevice.size() &&
                               mSeatHasDevice[static_cast<std::size_t>(seat)];
        if (seat != mGame->GetLocalID() && hasDevice && !mGame->PlayerAt(seat).mIsBankrupt) {
            return true;
        }
    }
    return false;
}

// Take seats 0 and 1 with devices, seat 2 without, and seat 0 as master. Device 0 may act for 0
// and 2 but not for 1, and device 1 only for itself. The master is the one at the queue's head,
// not the last one received.
bool CallQueue::ActsFor(int sender, int seat) const {
    const bool hasDevice = seat >= 0 && static_cast<std::size_t>(seat) < mSeatHasDevice.size() &&
                           mSeatHasDevice[static_cast<std::size_t>(seat)];
    return sender == seat || (!hasDevice && sender == mMasterSeat);
}

// Looks only at who sent the call. Whether a time-out has really been reached is left to
// CheckTimeOutStamp, so the rules for a countdown pass the master here whatever the time.
Status CallQueue::CheckSender(const CallDefinition& call, const TypedCall& typed, int sender) const {
    const auto refuse = [sender](const std::string& who) {
        return Status::Error("the device of seat " + std::to_string(sender) + " may not act for " + who);
    };
    switch (call.mSender) {
        case SenderRule::ActiveSeat:
            return ActsFor(sender, mGame->mActiveID)
                       ? Status::Ok()
                       : refuse("seat " + std::to_string(mGame->mActiveID) + ", whose turn it is");
        case SenderRule::NamedSeat:
        case SenderRule::NamedSeatOrMasterOnceBidTimeRanOut: {
            const int seat = call.mNumberAt(typed, call.mSeatArgument);
            // Lets the master fold even a seat that has a device of its own, which ActsFor alone
            // would refuse.
            const bool master =
                call.mSender == SenderRule::NamedSeatOrMasterOnceBidTimeRanOut && sender == mMasterSeat;
            return ActsFor(sender, seat) || master ? Status::Ok() : refuse("seat " + std::to_string(seat));
        }
        case SenderRule::Master:
        case SenderRule::MasterOnceTurnTimeRanOut:
            return sender == mMasterSeat ? Status::Ok() : refuse("the master client");
        case SenderRule::NamedSeatOrMasterForDeparture: {
            const int seat = call.mNumberAt(typed, call.mSeatArgument);
            // A value other than 0 in the argument after the seat marks a departure. Then not even
            // the seat's own device may send it, only the master.
            if (call.mNumberAt(typed, call.mSeatArgument + 1) != 0) {
                return sender == mMasterSeat ? Status::Ok()
                                             : refuse("the master client, which removes a departed device");
            }
            return ActsFor(sender, seat) ? Status::Ok() : refuse("seat " + std::to_string(seat));
        }
    }
    return Status::Ok();
}

Status CallQueue::CheckTimeOutStamp(const CallDefinition& call, const TypedCall& typed,
                                    std::optional<int> sender, double stamp) const {
    switch (call.mSender) {
        case SenderRule::MasterOnceTurnTimeRanOut:
            return mGame->CheckTurnTimeRanOut(stamp);
        case SenderRule::NamedSeatOrMasterOnceBidTimeRanOut: {
            // A seat folds itself, and the master folds a computer seat, at any time.
            const int seat = call.mNumberAt(typed, call.mSeatArgument);
            // The countdown is asked about only when the sender does not act for the seat, which
            // after CheckSender leaves the master folding a seat with a device.
            return sender && !ActsFor(*sender, seat) ? mGame->CheckBidTimeRanOut(seat, stamp) : Status::Ok();
        }
        default:
            return Status::Ok();
    }
}

void CallQueue::SetOfflineMode() {
    if (mTransport == nullptr) {
        return;
    }
    mTransport->SetOfflineMode();
    // What the room said and has not taken effect yet no longer applies to a device on its own.
    mRoomChanges.clear();
    // Entries already queued stay, and are checked against this new state when their turn comes.
    mSeatHasDevice.assign(mSeatHasDevice.size(), false);
    ApplySeatHasDevice(mGame->mLocalID, true);
    mMasterSeat = mGame->mLocalID;
    mReceivedMasterSeat = mMasterSeat;
}

void CallQueue::SetNewMasterClient() {
    if (mTransport != nullptr && mTransport->IsMasterClient()) {
        mTransport->HandMasterToNext();
    }
}

// The entry has neither typed call nor definition yet; Admit fills in both when it reaches the
// head.
void CallQueue::OnNetworkCallQueue(std::string call, std::optional<int> senderSeat,
                                   std::optional<double> stamp) {
    Enqueue(Entry{std::nullopt, nullptr, std::move(call), senderSeat, stamp});
}

// A full ring doubles and is laid out from index 0 in queue order. With 8 slots and the head at 6,
// slots 6, 7 and 0 to 5 move to 0 to 7, and the new entry lands in slot 8. References into the
// ring do not survive this.
void CallQueue::Enqueue(Entry entry) {
    if (mQueuedCount == mEntries.size()) {
        std::vector<Entry> grown(mEntries.size() * 2);
        for (std::size_t k = 0; k < mQueuedCount; ++k) {
            grown[k] = std::move(mEntries[(mEntryHead + k) % mEntries.size()]);
        }
        mEntries = std::move(grown);
        mEntryHead = 0;
    }
    mEntries[(mEntryHead + mQueuedCount) % mEntries.size()] = std::move(entry);
    // Only the step from empty to one entry starts the queue. With more waiting, the completion of
    // the running call or ReleaseCalls moves it on.
    if (++mQueuedCount == 1) {
        OnPlayNetworkCall();
    }
}

// Entries that arrived while calls were held were queued but not started, so the queue has to be
// set going here.
void CallQueue::ReleaseCalls() {
    mHeld = false;
    OnPlayNetworkCall();
}

// The order matters: the form and ranges come first, because the sender and time-out checks read
// the typed arguments, and the rules come last. A text entry keeps its converted call, which
// OnPlayNetworkCall then runs and records.
Status CallQueue::Admit(Entry& entry) {
    if (!entry.mCall) {
        const CallFields fields(entry.mText);
        const CallDefinition* call = FindQueuedCall(fields.Name());
        if (call == nullptr || !IsWellFormed(*call, fields)) {
            return Status::Error("no call of the table has this name and these kinds of arguments");
        }
        if (Status range = CheckArgumentRanges(*call, fields, *mGame); !range) {
            return range;
        }
        entry.mCall = call->mFromFields(fields);
        entry.mDefinition = call;
    } else if (Status range = entry.mDefinition->mCheckRanges(*mGame, *entry.mCall); !range) {
        return range;
    }
    const CallDefinition& call = *entry.mDefinition;
    if (Status from = entry.mSender ? CheckSender(call, *entry.mCall, *entry.mSender) : Status::Ok(); !from) {
        return from;
    }
    if (entry.mStamp) {
        if (Status early = CheckTimeOutStamp(call, *entry.mCall, entry.mSender, *entry.mStamp); !early) {
            return early;
        }
    }
    return call.mCheck(*mGame, *entry.mCall);
}

void CallQueue::OnPlayNetworkCall() {
    if (mHeld) {
        return;
    }
    // A refused entry is dropped and the queue moves on, so that one bad call never stops the game.
    for (ApplyDueRoomChanges(); mQueuedCount > 0; ApplyDueRoomChanges()) {
        Entry& head = Head();
        const Status verdict = Admit(head);
        if (verdict) {
            // Recorded before it runs, so the list of executed calls includes the one in progress.
            mExecuted.push_back(*head.mCall);
            // The turn or bid this call starts counts from its stamp.
            mGame->mCallStamp = head.mStamp;
            // The completion carries the entry's number instead of a reference, as the ring may
            // have grown or moved on by the time it is invoked.
            const std::uint64_t entry = mHeadEntry;
            // The procedure takes its own copy of the arguments: the ring may grow while it runs.
            head.mDefinition->mExecute(*mGame, *head.mCall, [this, entry] { OnNetworkCallComplete(entry); });
            // The loop ends with the call started; OnNetworkCallComplete comes back here for the
            // next one.
            return;
        }
        // An entry refused before its conversion has no typed call, so its text is reported as it
        // arrived. This has to come before FinishHead, which clears both.
        Drop(LogCategory::CallQueue, head.mCall ? CallTextOf(*head.mDefinition, *head.mCall) : head.mText,
             verdict.Message());
        FinishHead();
    }
}

// Writes only the texts still missing: with 5 written and 8 calls recorded, three are added. The
// order matches mExecuted.
const std::vector<std::string>& CallQueue::ExecutedCalls() const {
    for (std::size_t k = mExecutedTexts.size(); k < mExecuted.size(); ++k) {
        mExecutedTexts.push_back(CallTextOf(*FindQueuedCall(mExecuted[k]), mExecuted[k]));
    }
    return mExecutedTexts;
}

// Both lists grow together, so an index names a call and its reason.
void CallQueue::Drop(LogCategory category, const std::string& call, const std::string& why) {
    mDroppedCalls.push_back(call);
    mDropReasons.push_back(why);
    DebugLog::Write(category, "dropped " + call + ": " + why);
}

void CallQueue::FinishHead() {
    Entry& head = Head();
    head.mCall.reset();
    head.mText.clear();
    mEntryHead = (mEntryHead + 1) % mEntries.size();
    --mQueuedCount;
    // Counts the entries that have left, run or dropped. The positions of room changes and the
    // check for repeated completions both rest on it, so it must move together with the queue's
    // length.
    ++mHeadEntry;
    if (mOnCallFinished) {
        mOnCallFinished();
    }
}

void CallQueue::OnNetworkCallComplete(std::uint64_t entry) {
    if (mQueuedCount == 0 || entry != mHeadEntry) {
        DebugLog::Write(LogCategory::CallQueue, "a call's completion was invoked again and is ignored");
        return;
    }
    // The hash is taken while this entry is still the head, before a waiting room change or the
    // next call can alter the state. Otherwise devices with different queue lengths would hash
    // different moments.
    RecordStateHash();
    FinishHead();
    OnPlayNetworkCall();
}

}  // namespace Qel::Kestrav::Vantora
