#include "online/NetworkManager.h"

#include <charconv>

#include "platform/DebugLog.h"
#include "rules/BoardScreen.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::DebugLog;
using Platform::LogCategory;

constexpr double kDrawWaitSeconds = 1.0;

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

std::optional<int> Int(std::string_view field) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

bool Bool(std::string_view field) {
    return field == "True";
}

// The argument kinds of a call, one letter each: i a whole number, b a boolean, s a card-list text.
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

const std::vector<std::string_view>& NetworkManager::CallNames() {
    static const std::vector<std::string_view> kNames = {"OnRollDice",
                                                         "OnBuySite",
                                                         "OnBuyStation",
                                                         "OnBuyUtility",
                                                         "OnPayCC10Fine",
                                                         "OnTakeAChance",
                                                         "OnLoadTrade",
                                                         "OnAcceptTrade",
                                                         "OnDeclineTrade",
                                                         "OnBuildHousesAndHotel",
                                                         "OnSellHousesAndHotel",
                                                         "OnMortgageCard",
                                                         "OnRedeemCard",
                                                         "OnAuctionSite",
                                                         "OnBid",
                                                         "OnFold",
                                                         "OnAuctionWon",
                                                         "OnPayJail100Fine",
                                                         "OnUseJailFreeCard",
                                                         "OnRedeemAllMortgagedSites",
                                                         "OnKeepSitesMortgaged",
                                                         "OnDeclareBankruptcy",
                                                         "OnRepayDebt",
                                                         "OnEndTurn",
                                                         "OnTimeOut"};
    return kNames;
}

void NetworkManager::Send(const std::string& callText) {
    if (mTransport == nullptr) {
        DebugLog::Write(LogCategory::Network, "not connected; call not sent: " + callText);
        return;
    }
    DebugLog::Write(LogCategory::Network, "send " + callText);
    mTransport->SendToAll(callText);
}

std::optional<std::string> NetworkManager::MemberName(int seat) const {
    return mTransport != nullptr ? mTransport->MemberName(seat) : std::nullopt;
}

std::optional<std::string> NetworkManager::MemberPicture(int seat) const {
    return mTransport != nullptr ? mTransport->MemberPicture(seat) : std::nullopt;
}

void NetworkManager::OnNetworkCallQueue(std::string call) {
    mNetworkQueue.push_back(std::move(call));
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
        const std::uint64_t entry = mHeadEntry;
        if (Execute(SplitFields(head), [this, entry] { OnNetworkCallComplete(entry); })) {
            return;
        }
        mDroppedCalls.push_back(head);
        DebugLog::Write(LogCategory::CallQueue, "dropped a call that does not parse: " + head);
        mNetworkQueue.pop_front();
        ++mHeadEntry;
    }
}

void NetworkManager::OnNetworkCallComplete(std::uint64_t entry) {
    if (mNetworkQueue.empty() || entry != mHeadEntry) {
        DebugLog::Write(LogCategory::CallQueue, "a call's completion was invoked again and is ignored");
        return;
    }
    mNetworkQueue.pop_front();
    ++mHeadEntry;
    OnPlayNetworkCall();
}

bool NetworkManager::Execute(const std::vector<std::string_view>& f, JobQueueComplete cb) {
    GameManager& game = *mGame;
    const std::string_view name = f[0];
    const auto i = [&f](std::size_t k) { return *Int(f[k]); };
    const auto b = [&f](std::size_t k) { return Bool(f[k]); };
    const auto cards = [&f, &game](std::size_t k) { return game.RetrieveCardList(f[k]); };
    const auto fits = [&f](std::string_view kinds) { return FieldsFit(f, kinds); };

    if (name == "OnRollDice" && fits("iib")) {
        game.OnRollDisplay(i(1), i(2), b(3), std::move(cb));
    } else if ((name == "OnBuySite" || name == "OnBuyStation" || name == "OnBuyUtility") && fits("i")) {
        game.SetCurrentTileID(i(1));
        if (name == "OnBuySite") {
            game.OnBuySite(-1, -1, std::move(cb));
        } else if (name == "OnBuyStation") {
            game.OnBuyStation(-1, -1, std::move(cb));
        } else {
            game.OnBuyUtility(-1, -1, std::move(cb));
        }
    } else if (name == "OnPayCC10Fine" && fits("i")) {
        game.OnPayCC10Fine(i(1), std::move(cb));
    } else if (name == "OnTakeAChance" && fits("i")) {
        game.OnTakeAChance(i(1), std::move(cb));
    } else if (name == "OnLoadTrade" && fits("isiisi")) {
        RouteTrade(f, std::move(cb));
    } else if (name == "OnAcceptTrade" && fits("siisii")) {
        game.OnAcceptTrade(cards(1), i(2), i(3), cards(4), i(5), i(6), std::move(cb));
    } else if (name == "OnDeclineTrade" && fits("ssii")) {
        game.OnDeclineTrade(cards(1), cards(2), i(3), i(4), std::move(cb));
    } else if (name == "OnBuildHousesAndHotel" && fits("iiiibi")) {
        game.OnBuildHousesAndHotel(i(1), i(2), i(3), i(4), b(5), i(6), std::move(cb));
    } else if (name == "OnSellHousesAndHotel" && fits("iiiibi")) {
        game.OnSellHousesAndHotel(i(1), i(2), i(3), i(4), b(5), i(6), std::move(cb));
    } else if (name == "OnMortgageCard" && fits("ii")) {
        game.OnMortgageCard(i(1), i(2), std::move(cb));
    } else if (name == "OnRedeemCard" && fits("ii")) {
        game.OnRedeemCard(i(1), i(2), std::move(cb));
    } else if (name == "OnAuctionSite" && fits("ii")) {
        game.OnAuctionSite(i(1), i(2), std::move(cb));
    } else if (name == "OnBid" && fits("ii")) {
        game.OnBid(i(1), i(2), std::move(cb));
    } else if (name == "OnFold" && fits("i")) {
        game.OnFold(i(1), std::move(cb));
    } else if (name == "OnAuctionWon" && fits("ii")) {
        game.OnAuctionWon(i(1), i(2), std::move(cb));
    } else if (name == "OnPayJail100Fine" && fits("i")) {
        game.OnPayJail100Fine(i(1), std::move(cb));
    } else if (name == "OnUseJailFreeCard" && fits("i")) {
        game.OnUseJailFreeCard(i(1), std::move(cb));
    } else if (name == "OnRedeemAllMortgagedSites" && fits("iis")) {
        game.OnRedeemAllMortgagedSites(i(1), i(2), cards(3), std::move(cb));
    } else if (name == "OnKeepSitesMortgaged" && fits("iis")) {
        game.OnKeepSitesMortgaged(i(1), i(2), cards(3), std::move(cb));
    } else if (name == "OnDeclareBankruptcy" && fits("ib")) {
        game.OnDeclareBankruptcy(i(1), b(2), std::move(cb));
    } else if (name == "OnRepayDebt" && fits("i")) {
        game.OnRepayDebt(i(1), std::move(cb));
    } else if (name == "OnEndTurn" && fits("bb")) {
        game.OnEndTurn(b(1), b(2), std::move(cb));
    } else if (name == "OnTimeOut" && fits("bbi")) {
        RouteTimeOut(b(1), b(2), i(3), std::move(cb));
    } else {
        return false;
    }
    return true;
}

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
    const bool computerDecides = decider >= 0 && decider < game.mPlayerCount && game.PlayerAt(decider).IsAI();
    if (computerDecides && game.IsMasterClient() && game.mPorts.mComputer != nullptr) {
        game.OnPutCardsInTrade(deciderCards, initiatorCards, {});
        // The queue waits for the computer's answer, which goes out from this device.
        game.mPorts.mComputer->DecideOnTrade(initiator, deciderCards, initiatorMoney, decider, initiatorCards,
                                             deciderMoney, std::move(cb));
        return;
    }
    game.OnPutCardsInTrade(deciderCards, initiatorCards, std::move(cb));
}

void NetworkManager::RouteTimeOut(bool skipDouble, bool isAfk, int seat, JobQueueComplete cb) {
    GameManager& game = *mGame;
    if (!game.mIsDrawingCard) {
        game.OnTimeOut(skipDouble, isAfk, seat, std::move(cb));
        return;
    }
    // No draw will finish a decision that waits for a person, so it lapses and the turn ends now.
    if (game.mIsPayOrTakeAChancePending) {
        game.mIsDrawingCard = false;
        game.mIsPayOrTakeAChancePending = false;
        if (game.mScreen->IsOpen(Window::PayOrTakeAChance)) {
            game.mScreen->CloseWindow(Window::PayOrTakeAChance);
        }
        game.OnTimeOut(skipDouble, isAfk, seat, std::move(cb));
        return;
    }
    game.mTimedOut = true;
    WaitForDrawCardToEnd(skipDouble, std::move(cb));
}

void NetworkManager::WaitForDrawCardToEnd(bool skipDouble, JobQueueComplete cb) {
    mGame->mJailSkipDouble = skipDouble;
    if (!mGame->mIsDrawingCard) {
        Signal(cb);
        return;
    }
    mGame->After(kDrawWaitSeconds,
                 [this, skipDouble, cb = std::move(cb)] { WaitForDrawCardToEnd(skipDouble, cb); });
}

}  // namespace Qel::Kestrav::Vantora
