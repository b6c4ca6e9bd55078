/*
 * Carries game calls between their text form, the typed wire form and the GameManager. Outgoing
 * text passes through Send and ToWire to the transport. Incoming calls enter at OnCallReceived:
 * deck orders and chat lines are handled at once, while the rest are turned back into text by
 * FromWire and queued. The queue runs one call at a time: OnPlayNetworkCall checks the head's form
 * and sender, Execute hands it to the game, and the next call starts when the game signals
 * completion. mMasterSeat and mSeatHasDevice decide which device may act for which seat.
 */
#include "online/NetworkManager.h"

#include <charconv>
#include <map>

#include "platform/DebugLog.h"
#include "rules/BoardScreen.h"
#include "rules/CallText.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::DebugLog;
using Platform::LogCategory;

// The pause between two looks at whether a card draw has ended.
constexpr double kDrawWaitSeconds = 1.0;

// The fields are views into the given text, which must outlive them. There is at least one field,
// even for an empty text, so callers may read fields[0] unchecked. Empty fields are kept: "a,,b"
// gives three.
std::vector<std::string_view> SplitFields(std::string_view call) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = call.find(',');
        fields.push_back(call.substr(0, comma));
        if (comma == std::string_view::npos) {
            return fields;
        }
        call.remove_prefix(comma + 1);
    }
}

// The number must fill the whole field: "-1" parses, while an empty field, "12x", "+5" and a value
// too large for int give nullopt.
std::optional<int> Int(std::string_view field) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

bool Bool(std::string_view field) {
    // Matches the exact spelling that FromWire writes for true; other text reads as false.
    return field == "True";
}

// Field 0 is the name, so argument i stands in field i + 1. Only whole numbers can fail by their
// content; booleans and texts are accepted as they come.
bool FieldsFit(const std::vector<std::string_view>& fields, std::string_view kinds) {
    if (fields.size() != kinds.size() + 1) {
        return false;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 'i' && !Int(fields[i + 1])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The argument kinds of each queued call, one letter each: i a whole number, b a boolean, s a card-list text.
const std::map<std::string_view, std::string_view>& NetworkManager::CallKinds() {
    // The letters follow the order of the fields, so "OnRollDice,3,4,False" matches "iib". Execute
    // and MaySend read the same fields by fixed index, so a change to an entry must be made there
    // as well. Deck orders and chat lines are absent because they do not pass through the queue.
    static const std::map<std::string_view, std::string_view> kKinds = {{"OnRollDice", "iib"},
                                                                        {"OnBuySite", "i"},
                                                                        {"OnBuyStation", "i"},
                                                                        {"OnBuyUtility", "i"},
                                                                        {"OnPayCC10Fine", "i"},
                                                                        {"OnTakeAChance", "i"},
                                                                        {"OnLoadTrade", "isiisi"},
                                                                        {"OnAcceptTrade", "siisii"},
                                                                        {"OnDeclineTrade", "ssii"},
                                                                        {"OnBuildHousesAndHotel", "iiiibi"},
                                                                        {"OnSellHousesAndHotel", "iiiibi"},
                                                                        {"OnMortgageCard", "ii"},
                                                                        {"OnRedeemCard", "ii"},
                                                                        {"OnAuctionSite", "ii"},
                                                                        {"OnBid", "ii"},
                                                                        {"OnFold", "i"},
                                                                        {"OnAuctionWon", "ii"},
                                                                        {"OnPayJail100Fine", "i"},
                                                                        {"OnUseJailFreeCard", "i"},
                                                                        {"OnRedeemAllMortgagedSites", "iis"},
                                                                        {"OnKeepSitesMortgaged", "iis"},
                                                                        {"OnDeclareBankruptcy", "ib"},
                                                                        {"OnRepayDebt", "i"},
                                                                        {"OnEndTurn", "bb"},
                                                                        {"OnTimeOut", "bbi"}};
    return kKinds;
}

namespace {

constexpr std::string_view kShuffleLists = "SendShuffleLists";
constexpr std::string_view kChat = "OnSendChat";

// Null when the argument is absent or holds another type, so one null test covers both. The
// pointer points into the call and lives no longer than it.
template <class T>
const T* ArgumentAt(const WireCall& call, std::size_t k) {
    return k < call.mArguments.size() ? std::get_if<T>(&call.mArguments[k]) : nullptr;
}

// Words that are not whole numbers are skipped, and so are the empty ones between doubled spaces:
// "4  7 x" gives 4 and 7.
std::vector<int> SpacedNumbers(std::string_view text) {
    std::vector<int> numbers;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        if (const std::optional<int> number = Int(text.substr(0, space))) {
            numbers.push_back(*number);
        }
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

// Gives nullopt for a name that is not in CallKinds or for fields that do not fit it. Deck orders
// are the exception and take their own path: "SendShuffleLists,3 1 2,0 4" becomes the two lists 3
// 1 2 and 0 4.
std::optional<WireCall> NetworkManager::ToWire(const std::string& callText) {
    const std::vector<std::string_view> fields = SplitFields(callText);
    WireCall call{std::string(fields[0]), {}};
    if (fields[0] == kShuffleLists) {
        if (fields.size() != 3) {
            return std::nullopt;
        }
        call.mArguments = {SpacedNumbers(fields[1]), SpacedNumbers(fields[2])};
        return call;
    }
    if (!IsWellFormed(fields)) {
        return std::nullopt;
    }
    // The lookup cannot miss, because IsWellFormed has just found the name.
    const std::string_view kinds = CallKinds().at(fields[0]);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const std::string_view field = fields[k + 1];
        if (kinds[k] == 'i') {
            call.mArguments.emplace_back(*Int(field));
        } else if (kinds[k] == 'b') {
            call.mArguments.emplace_back(Bool(field));
        } else {
            call.mArguments.emplace_back(std::string(field));
        }
    }
    return call;
}

// The reverse of ToWire, but stricter on types: each argument must hold exactly the type its kind
// letter asks for, or the whole call is refused. The text is split at commas again later, so a
// comma inside a string argument yields one field too many and the queue drops the call.
std::optional<std::string> NetworkManager::FromWire(const WireCall& call) {
    const auto kinds = CallKinds().find(call.mName);
    const bool shuffle = call.mName == kShuffleLists;
    if (!shuffle && (kinds == CallKinds().end() || kinds->second.size() != call.mArguments.size())) {
        return std::nullopt;
    }
    std::string text = call.mName;
    for (std::size_t k = 0; k < call.mArguments.size(); ++k) {
        const WireArgument& argument = call.mArguments[k];
        // The letter 'a' exists only here and stands for a list of numbers. It also keeps kinds
        // from being read for a deck order, which has no entry in the table.
        const char kind = shuffle ? 'a' : kinds->second[k];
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
    return text;
}

void NetworkManager::Send(const std::string& callText) {
    if (mTransport == nullptr) {
        DebugLog::Write(LogCategory::Network, "not connected; call not sent: " + callText);
        return;
    }
    const std::optional<WireCall> call = ToWire(callText);
    if (!call) {
        DebugLog::Write(LogCategory::Network, "not a call of the catalogue; not sent: " + callText);
        return;
    }
    DebugLog::Write(LogCategory::Network, "send " + callText);
    // The others rebuild their decks from the master's order; the master keeps its own.
    mTransport->SendCall(*call, call->mName == kShuffleLists);
}

void NetworkManager::SendChat(int seat, const std::string& text) {
    if (mTransport == nullptr) {
        DebugLog::Write(LogCategory::Network, "not connected; chat not sent");
        return;
    }
    // The line travels as a typed argument and does not go through ToWire, so commas in it do no
    // harm.
    mTransport->SendCall(WireCall{std::string(kChat), {seat, text}}, false);
}

void NetworkManager::OnCallReceived(const WireCall& call, std::optional<int> sender) {
    const auto drop = [this, &call](const std::string& why) {
        mDroppedCalls.push_back(call.mName);
        DebugLog::Write(LogCategory::Network, "dropped " + call.mName + ": " + why);
    };
    // Deck orders and chat lines do not wait behind a call that is still running; they reach the
    // game from here directly.
    if (call.mName == kShuffleLists) {
        const auto* chest = ArgumentAt<std::vector<int>>(call, 0);
        const auto* chance = ArgumentAt<std::vector<int>>(call, 1);
        if (chest == nullptr || chance == nullptr || call.mArguments.size() != 2) {
            drop("the deck orders are not two lists of numbers");
        } else if (sender && *sender != mMasterSeat) {
            drop("only the master client deals the decks");
        } else {
            mGame->SendShuffleLists(*chest, *chance);
        }
        return;
    }
    if (call.mName == kChat) {
        const int* seat = ArgumentAt<int>(call, 0);
        const std::string* text = ArgumentAt<std::string>(call, 1);
        if (seat == nullptr || text == nullptr || call.mArguments.size() != 2) {
            // The sender must be the very seat named. ActsFor is not asked, so the master cannot
            // chat for a seat without a device, although it may play for it.
            drop("a chat line is a seat and a text");
        } else if (sender && *sender != *seat) {
            drop("the device of seat " + std::to_string(*sender) + " may not chat for seat " +
                 std::to_string(*seat));
        } else {
            mGame->OnSendChat(*seat, *text);
        }
        return;
    }
    // A call that does not convert still reaches the queue, which drops and reports it in its turn.
    const std::optional<std::string> text = FromWire(call);
    OnNetworkCallQueue(text.value_or(call.mName), sender);
}

std::optional<std::string> NetworkManager::MemberName(int seat) const {
    return mTransport != nullptr ? mTransport->MemberName(seat) : std::nullopt;
}

std::optional<std::string> NetworkManager::MemberPicture(int seat) const {
    return mTransport != nullptr ? mTransport->MemberPicture(seat) : std::nullopt;
}

void NetworkManager::SetSeatHasDevice(int seat, bool hasDevice) {
    if (seat < 0) {
        return;
    }
    // Grows the list up to the seat. Setting seat 4 in a list of two makes it five long, with
    // seats 2 and 3 marked as having no device.
    if (static_cast<std::size_t>(seat) >= mSeatHasDevice.size()) {
        mSeatHasDevice.resize(static_cast<std::size_t>(seat) + 1, false);
    }
    mSeatHasDevice[static_cast<std::size_t>(seat)] = hasDevice;
}

// The device is cleared first, so from then on ActsFor lets the master act for the seat. Outside a
// running game nothing more happens. In a game the master alone sends the bankruptcy, so that it
// does not go out once per remaining device; the true marks it as a removal, which MaySend accepts
// from the master only.
void NetworkManager::OnMemberLeft(int seat) {
    SetSeatHasDevice(seat, false);
    if (mGame->IsInGame() && mGame->IsMasterClient()) {
        Send(CallText("OnDeclareBankruptcy", seat, true));
    }
}

// A seat with a device is played by that device alone; a seat without one is played by the master.
// With the master on seat 0 and no device on seat 3, sender 0 may act for seat 3 and sender 1 may
// not. A seat outside the list counts as having no device.
bool NetworkManager::ActsFor(int sender, int seat) const {
    const bool hasDevice = seat >= 0 && static_cast<std::size_t>(seat) < mSeatHasDevice.size() &&
                           mSeatHasDevice[static_cast<std::size_t>(seat)];
    return sender == seat || (!hasDevice && sender == mMasterSeat);
}

// Needs fields that passed IsWellFormed, because the seat numbers are read without a test. The
// answer depends on the game as it stands now, mActiveID above all, so it has to be asked when the
// call reaches the head of the queue: calls ahead of it may still pass the turn on.
bool NetworkManager::MaySend(const std::vector<std::string_view>& f, int sender) const {
    const std::string_view name = f[0];
    const auto seatAt = [&f](std::size_t k) { return *Int(f[k]); };
    const int active = mGame->mActiveID;
    if (name == "OnTimeOut" || name == "OnAuctionWon") {
        return sender == mMasterSeat;
    }
    if (name == "OnBid" || name == "OnFold") {
        // OnBid carries the amount before the seat, while OnFold carries just the seat.
        const int bidder = seatAt(name == "OnBid" ? 2 : 1);
        // The master folds a bidder whose bid time ran out.
        return ActsFor(sender, bidder) || (name == "OnFold" && sender == mMasterSeat);
    }
    if (name == "OnLoadTrade") {
        return ActsFor(sender, seatAt(1));
    }
    if (name == "OnAcceptTrade" || name == "OnDeclineTrade") {
        // The seat that answers the trade is the last field of both calls, the sixth of
        // OnAcceptTrade and the fourth of OnDeclineTrade.
        return ActsFor(sender, seatAt(name == "OnAcceptTrade" ? 6 : 4));
    }
    if (name == "OnRedeemAllMortgagedSites" || name == "OnKeepSitesMortgaged") {
        return ActsFor(sender, seatAt(1));
    }
    if (name == "OnDeclareBankruptcy") {
        // Only the master removes the seat of a device that left.
        return Bool(f[2]) ? sender == mMasterSeat : ActsFor(sender, seatAt(1));
    }
    // Every other call is an action of the seat whose turn it is.
    return ActsFor(sender, active);
}

void NetworkManager::SetOfflineMode() {
    if (mTransport == nullptr) {
        return;
    }
    mTransport->SetOfflineMode();
    // The local seat becomes both the only one with a device and the master. ActsFor then accepts
    // this device for every seat, so it can play the computer seats too. The list is cleared
    // before the local seat is set, or that mark would be lost.
    mSeatHasDevice.assign(mSeatHasDevice.size(), false);
    SetSeatHasDevice(mGame->mLocalID, true);
    mMasterSeat = mGame->mLocalID;
}

void NetworkManager::SetNewMasterClient() {
    // Only the current master can hand the role on; on other devices this does nothing.
    // mMasterSeat is not changed here.
    if (mTransport != nullptr && mTransport->IsMasterClient()) {
        mTransport->HandMasterToNext();
    }
}

void NetworkManager::OnNetworkCallQueue(std::string call, std::optional<int> senderSeat) {
    mNetworkQueue.push_back(std::move(call));
    mSenders.push_back(senderSeat);
    // Only an entry that lands in an empty queue starts the run. With others ahead of it, it waits
    // until they have finished and is then picked up as the new head.
    if (mNetworkQueue.size() == 1) {
        OnPlayNetworkCall();
    }
}

void NetworkManager::OnPlayNetworkCall() {
    // A malformed entry is dropped and the queue moves on, so that one bad call never stops the game.
    while (!mNetworkQueue.empty()) {
        const std::string& head = mNetworkQueue.front();
        mExecutedQueueList.push_back(head);
        DebugLog::Write(LogCategory::CallQueue, "run " + head);
        // The number is captured by value, so the completion still names this entry after the
        // queue has moved on. OnNetworkCallComplete uses it to tell a first signal from a repeated
        // one.
        const std::uint64_t entry = mHeadEntry;
        const std::vector<std::string_view> fields = SplitFields(head);
        const std::optional<int> sender = mSenders.front();
        // The order of the tests matters: MaySend reads numbers that only a well-formed call is
        // sure to have. A malformed call falls through to Execute, which refuses it. An entry
        // without a sender skips the permission test.
        if (sender && IsWellFormed(fields) && !MaySend(fields, *sender)) {
            mDroppedCalls.push_back(head);
            DebugLog::Write(LogCategory::CallQueue, "dropped a call the device of seat " +
                                                        std::to_string(*sender) + " may not send: " + head);
        } else if (Execute(fields, [this, entry] { OnNetworkCallComplete(entry); })) {
            // The call now belongs to the game, and its completion moves the queue on. That may
            // already have happened inside Execute, in which case the entry is gone and head and
            // fields refer to freed text, so nothing here may touch them any more.
            return;
        } else {
            mDroppedCalls.push_back(head);
            DebugLog::Write(LogCategory::CallQueue, "dropped a call that does not parse: " + head);
        }
        FinishHead();
    }
}

// The two queues run in step, entry for entry, so they must be popped together. The number goes up
// for dropped calls as well as for completed ones, and the listener is told only once the head is
// gone.
void NetworkManager::FinishHead() {
    mNetworkQueue.pop_front();
    mSenders.pop_front();
    ++mHeadEntry;
    if (mOnCallFinished) {
        mOnCallFinished();
    }
}

void NetworkManager::OnNetworkCallComplete(std::uint64_t entry) {
    // If entry 7 completes, mHeadEntry becomes 8, and a second signal for 7 stops here. Without
    // this test it would remove a call that is still running or has not yet run.
    if (mNetworkQueue.empty() || entry != mHeadEntry) {
        DebugLog::Write(LogCategory::CallQueue, "a call's completion was invoked again and is ignored");
        return;
    }
    FinishHead();
    OnPlayNetworkCall();
}

bool NetworkManager::IsWellFormed(const std::vector<std::string_view>& fields) {
    const auto kinds = CallKinds().find(fields[0]);
    return kinds != CallKinds().end() && FieldsFit(fields, kinds->second);
}

// Returns true once the call has been handed over, not when it is done; cb signals that. On false,
// cb is not invoked and the caller must finish the entry itself.
bool NetworkManager::Execute(const std::vector<std::string_view>& f, JobQueueComplete cb) {
    if (!IsWellFormed(f)) {
        return false;
    }
    GameManager& game = *mGame;
    const std::string_view name = f[0];
    // Reading without a test is allowed because IsWellFormed has passed. Argument numbers start at
    // 1, since field 0 is the name.
    const auto i = [&f](std::size_t k) { return *Int(f[k]); };
    const auto b = [&f](std::size_t k) { return Bool(f[k]); };
    const auto cards = [&f, &game](std::size_t k) { return game.RetrieveCardList(f[k]); };

    if (name == "OnRollDice") {
        game.OnRollDisplay(i(1), i(2), b(3), std::move(cb));
    } else if (name == "OnBuySite" || name == "OnBuyStation" || name == "OnBuyUtility") {
        // The tile reaches the game this way, and must do so before the purchase, because the buy
        // calls below are given only the constant -1 for both their numbers.
        game.SetCurrentTileID(i(1));
        if (name == "OnBuySite") {
            game.OnBuySite(-1, -1, std::move(cb));
        } else if (name == "OnBuyStation") {
            game.OnBuyStation(-1, -1, std::move(cb));
        } else {
            game.OnBuyUtility(-1, -1, std::move(cb));
        }
    } else if (name == "OnPayCC10Fine") {
        game.OnPayCC10Fine(i(1), std::move(cb));
    } else if (name == "OnTakeAChance") {
        game.OnTakeAChance(i(1), std::move(cb));
    } else if (name == "OnLoadTrade") {
        RouteTrade(f, std::move(cb));
    } else if (name == "OnAcceptTrade") {
        game.OnAcceptTrade(cards(1), i(2), i(3), cards(4), i(5), i(6), std::move(cb));
    } else if (name == "OnDeclineTrade") {
        game.OnDeclineTrade(cards(1), cards(2), i(3), i(4), std::move(cb));
    } else if (name == "OnBuildHousesAndHotel") {
        game.OnBuildHousesAndHotel(i(1), i(2), i(3), i(4), b(5), i(6), std::move(cb));
    } else if (name == "OnSellHousesAndHotel") {
        game.OnSellHousesAndHotel(i(1), i(2), i(3), i(4), b(5), i(6), std::move(cb));
    } else if (name == "OnMortgageCard") {
        game.OnMortgageCard(i(1), i(2), std::move(cb));
    } else if (name == "OnRedeemCard") {
        game.OnRedeemCard(i(1), i(2), std::move(cb));
    } else if (name == "OnAuctionSite") {
        game.OnAuctionSite(i(1), i(2), std::move(cb));
    } else if (name == "OnBid") {
        game.OnBid(i(1), i(2), std::move(cb));
    } else if (name == "OnFold") {
        game.OnFold(i(1), std::move(cb));
    } else if (name == "OnAuctionWon") {
        game.OnAuctionWon(i(1), i(2), std::move(cb));
    } else if (name == "OnPayJail100Fine") {
        game.OnPayJail100Fine(i(1), std::move(cb));
    } else if (name == "OnUseJailFreeCard") {
        game.OnUseJailFreeCard(i(1), std::move(cb));
    } else if (name == "OnRedeemAllMortgagedSites") {
        game.OnRedeemAllMortgagedSites(i(1), i(2), cards(3), std::move(cb));
    } else if (name == "OnKeepSitesMortgaged") {
        game.OnKeepSitesMortgaged(i(1), i(2), cards(3), std::move(cb));
    } else if (name == "OnDeclareBankruptcy") {
        game.OnDeclareBankruptcy(i(1), b(2), std::move(cb));
    } else if (name == "OnRepayDebt") {
        game.OnRepayDebt(i(1), std::move(cb));
    } else if (name == "OnEndTurn") {
        game.OnEndTurn(b(1), b(2), std::move(cb));
    } else if (name == "OnTimeOut") {
        RouteTimeOut(b(1), b(2), i(3), std::move(cb));
    } else {
        // Reached when a name stands in CallKinds but has no branch above. The queue then drops
        // the call, so a new kind of call needs both.
        return false;
    }
    return true;
}

// The same call takes a different path on each device. The decider's own device loads the trade
// with the card texts as received, the master lets the computer answer for a computer seat, and
// the remaining devices only put the cards in the trade. cb is passed on exactly once on each
// path.
void NetworkManager::RouteTrade(const std::vector<std::string_view>& f, JobQueueComplete cb) {
    GameManager& game = *mGame;
    const int initiator = *Int(f[1]);
    const int initiatorMoney = *Int(f[3]);
    const int decider = *Int(f[4]);
    const int deciderMoney = *Int(f[6]);
    if (decider == game.mLocalID) {
        game.OnLoadTrade(initiator, std::string(f[2]), initiatorMoney, decider, std::string(f[5]),
                         deciderMoney, std::move(cb));
        return;
    }
    const std::vector<Card*> deciderCards = game.RetrieveCardList(f[2]);
    const std::vector<Card*> initiatorCards = game.RetrieveCardList(f[5]);
    // The seat number comes from the call, so its range is tested before PlayerAt is asked.
    const bool computerDecides = decider >= 0 && decider < game.mPlayerCount && game.PlayerAt(decider).IsAI();
    if (computerDecides && game.IsMasterClient() && game.mPorts.mComputer != nullptr) {
        // Given an empty completion, because the real one goes to DecideOnTrade below; passing it
        // here too would signal the same entry twice.
        game.OnPutCardsInTrade(deciderCards, initiatorCards, {});
        // The queue waits for the computer's answer, which goes out from this device.
        game.mPorts.mComputer->DecideOnTrade(initiator, deciderCards, initiatorMoney, decider, initiatorCards,
                                             deciderMoney, std::move(cb));
        return;
    }
    game.OnPutCardsInTrade(deciderCards, initiatorCards, std::move(cb));
}

// Outside a card draw the timeout goes straight to the game. During a draw there are two cases: an
// open pay-or-take-a-chance decision is cancelled and the turn times out now, while a draw that
// ends by itself is waited for.
void NetworkManager::RouteTimeOut(bool skipDouble, bool isAfk, int seat, JobQueueComplete cb) {
    GameManager& game = *mGame;
    if (!game.mIsDrawingCard) {
        game.OnTimeOut(skipDouble, isAfk, seat, std::move(cb));
        return;
    }
    // No draw will finish a decision that waits for a person, so it lapses and the turn ends now.
    if (game.mIsPayOrTakeAChancePending) {
        // Both flags are cleared before OnTimeOut, so the game no longer counts as drawing when
        // the timeout is handled.
        game.mIsDrawingCard = false;
        game.mIsPayOrTakeAChancePending = false;
        if (game.mScreen->IsOpen(Window::PayOrTakeAChance)) {
            game.mScreen->CloseWindow(Window::PayOrTakeAChance);
        }
        game.OnTimeOut(skipDouble, isAfk, seat, std::move(cb));
        return;
    }
    // Marked before the wait, so the game can see the timeout while the draw is still going on.
    game.mTimedOut = true;
    WaitForDrawCardToEnd(skipDouble, std::move(cb));
}

void NetworkManager::WaitForDrawCardToEnd(bool skipDouble, JobQueueComplete cb) {
    mGame->mJailSkipDouble = skipDouble;
    if (!mGame->mIsDrawingCard) {
        Signal(cb);
        return;
    }
    // The timer's function owns cb between two looks and passes a copy to the next one, so the
    // completion survives however many rounds it takes.
    mGame->After(kDrawWaitSeconds,
                 [this, skipDouble, cb = std::move(cb)] { WaitForDrawCardToEnd(skipDouble, cb); });
}

}  // namespace Qel::Kestrav::Vantora
