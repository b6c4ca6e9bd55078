#include "ScriptedPerson.h"

#include <algorithm>
#include <string>

#include "dealings/AuctionHouse.h"
#include "dealings/TradeController.h"
#include "online/CallQueue.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/Tile.h"
#include "ui/Button.h"
#include "ui/TapView.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

// Money the script keeps in hand before it builds or redeems.
constexpr int kBuildReserve = 250;
constexpr int kRedeemReserve = 500;
constexpr int kBidsPerAuction = 2;
constexpr double kTileTapSettleSeconds = 2.0;
// The trade waits until the seats hold cards, and offers up to this many times the card's price.
constexpr int kTradeFromTurn = 10;
constexpr int kTradePriceFactor = 2;
constexpr int kTradeReserve = 100;

}  // namespace

const Ui::View* ScriptedPerson::Shown(std::string_view window, std::string_view name) {
    std::string key = std::string(window) + "/" + std::string(name);
    auto found = mViews.find(key);
    if (found == mViews.end()) {
        // Windows and controls live as long as the screen, so one search of the tree each is enough.
        const Ui::View* scope =
            window.empty() ? &mGame->Screen().Root() : mGame->Screen().Root().Find(window);
        const Ui::View* view = scope != nullptr ? scope->Find(name) : nullptr;
        if (view == nullptr) {
            return nullptr;
        }
        found = mViews.emplace(std::move(key), view).first;
    }
    return found->second->IsShownInTree() ? found->second : nullptr;
}

int ScriptedPerson::TapsIn(std::string_view window) const {
    const auto found = mTaps.find(window);
    return found == mTaps.end() ? 0 : found->second;
}

bool ScriptedPerson::IsUsable(std::string_view window, std::string_view name) {
    const Ui::View* view = Shown(window, name);
    const auto* button = dynamic_cast<const Ui::Button*>(view);
    return view != nullptr && (button == nullptr || button->IsUsable());
}

bool ScriptedPerson::Tap(std::string_view window, std::string_view name) {
    const Ui::View* view = Shown(window, name);
    return view != nullptr && TapControl(window, *view);
}

bool ScriptedPerson::TapControl(std::string_view window, const Ui::View& view) {
    const auto* button = dynamic_cast<const Ui::Button*>(&view);
    if ((button != nullptr && !button->IsUsable()) || !Ui::IsTapReachable(mGame->Screen(), view) ||
        !mGame->TapCentre(view)) {
        return false;
    }
    ++mTaps[std::string(window.empty() ? "board" : window)];
    ++mTapCount;
    mLastTapped = window.empty() ? nullptr : mGame->Screen().Root().Find(window);
    return true;
}

bool ScriptedPerson::TapLitTile(std::string_view window) {
    GameManager& game = mGame->Game();
    const int money = game.PlayerAt(game.GetLocalID()).mMoney;
    // A lit tile whose tap changed nothing is not tapped again while the window stays open.
    const Platform::Scheduler& clock = mGame->Screen().Clock();
    if (mLastTileTap.mWindow != window) {
        mFruitlessTiles.clear();
    } else if (mLastTileTap.mMoney == money) {
        // The tap's call may still be on its way (a tile animates as it changes hands).
        if (!clock.IsIdle() && clock.Now() < mLastTileTap.mTime + kTileTapSettleSeconds) {
            return true;
        }
        mFruitlessTiles.insert(mLastTileTap.mTile);
    }
    mLastTileTap = {};
    const Ui::View* tiles = mGame->Screen().Root().Find("tiles");
    for (const Tile& tile : game.mBoard->mTiles) {
        if (tile.Appearance().mOverlayShown || tile.mIsAnimating || mFruitlessTiles.contains(tile.mTileID)) {
            continue;
        }
        const Ui::View* view = tiles->Find(std::to_string(tile.mTileID));
        if (view != nullptr && Ui::IsTapReachable(mGame->Screen(), *view) && mGame->TapCentre(*view)) {
            ++mTaps[std::string(window)];
            mLastTileTap = {std::string(window), tile.mTileID, money, clock.Now()};
            return true;
        }
    }
    return false;
}

bool ScriptedPerson::CloseMode(std::string_view window) {
    mLastTileTap = {};
    return Tap(window, "close");
}

// Where the drawn trade decision window will take this tap; until it is on screen, the decision controller
// is answered as the window's decline control would.
bool ScriptedPerson::AnswerTradeOffer() {
    return Tap("tradeDecisionWindow", "decline");
}

bool ScriptedPerson::PlayAuction() {
    GameManager& game = mGame->Game();
    const AuctionHouse& auction = *game.mAuctionHouse;
    if (!auction.IsAwaitingBid() || auction.mCurrentBidSessionID != game.GetLocalID()) {
        return false;
    }
    const int price = auction.mCurrentTile != nullptr && auction.mCurrentTile->mCard != nullptr &&
                              auction.mCurrentTile->mCard->mProperty != nullptr
                          ? auction.mCurrentTile->mCard->mProperty->mBuyout
                          : 0;
    int& bids = mBidsInAuction[auction.mCurrentTile];
    // The purchase offer's auction control shares the window's name, so the window's controls are asked for.
    Presentation::AuctionHouseWindow& window = mGame->Presenter().Auction();
    const int highest = auction.GetHighestAmount();
    if (bids < kBidsPerAuction && highest < price * 3 / 5 &&
        game.PlayerAt(game.GetLocalID()).mMoney > highest + kBuildReserve &&
        TapControl("auction", window.BidButton())) {
        ++bids;
        return true;
    }
    return TapControl("auction", window.FoldButton());
}

bool ScriptedPerson::LookAround() {
    switch (mLookStep) {
        case 0:
            // Once there is something to read.
            if (mGame->Game().mTurnCount < 8) {
                return false;
            }
            return Tap("", "optionLog") && ++mLookStep;
        case 1:
            // The log slides in and ignores a close while it slides, so the close is tapped until it is gone.
            if (Shown("", "eventLog") == nullptr) {
                ++mLookStep;
                return false;
            }
            return Tap("eventLog", "close");
        case 2:
            // Chat is only there when others may read it.
            if (Shown("", "optionChat") == nullptr) {
                mLookStep = 4;
                return false;
            }
            return Tap("", "optionChat") && ++mLookStep;
        case 3:
            return Tap("chat", "close") && ++mLookStep;
        case 4:
            for (int seat = 0; seat < mGame->Game().mPlayerCount; ++seat) {
                if (seat != mGame->Game().GetLocalID() && Tap("", "tab" + std::to_string(seat))) {
                    ++mLookStep;
                    return true;
                }
            }
            ++mLookStep;
            return false;
        case 5:
            return Tap("playerCardsWindow", "close") && ++mLookStep;
        default:
            return false;
    }
}

// Asks another seat for one of its cards, a mortgaged one first, for money typed into the amount field.
bool ScriptedPerson::OfferTrade() {
    using Step = TradeOffer::Step;
    GameManager& game = mGame->Game();
    const int seat = game.GetLocalID();
    if (Shown("", "tradeOfferWindow") == nullptr) {
        if (mTrade.mStep != Step::NotYet || game.mTurnCount < kTradeFromTurn || !Tap("", "optionTrade")) {
            return false;
        }
        mTrade = {Step::Opened, 0, 0};
        return true;
    }
    switch (mTrade.mStep) {
        case Step::Opened: {
            const int money = game.PlayerAt(seat).mMoney;
            const TradeController& trade = *game.mTrade;
            const Card* wanted = nullptr;
            for (const Card* card : game.PlayerAt(trade.mDeciderPlayerID).mOwnedCards) {
                if (card->mProperty == nullptr || card->mTile == nullptr) {
                    continue;
                }
                if (card->mProperty->mBuyout <= money - kTradeReserve &&
                    (wanted == nullptr || (card->IsCardInMortgage() && !wanted->IsCardInMortgage()))) {
                    wanted = card;
                }
            }
            const Ui::View* cell =
                wanted != nullptr
                    ? mGame->Presenter().Trades().Offer().DeciderCards().CellOf(wanted->mTile->mTileID)
                    : nullptr;
            if (cell != nullptr && TapControl("tradeOfferWindow", *cell)) {
                mTrade.mStep = Step::CardChosen;
                mTrade.mAmount =
                    std::min(wanted->mProperty->mBuyout * kTradePriceFactor, money - kTradeReserve);
                return true;
            }
            // Nothing this counterpart holds is affordable: the next one, until each was seen once.
            if (++mTrade.mCounterpartsSeen < game.mPlayerCount &&
                Tap("tradeOfferWindow", "nextCounterpart")) {
                return true;
            }
            mTrade.mStep = Step::Sent;
            return Tap("tradeOfferWindow", "cancel");
        }
        case Step::CardChosen:
            mTrade.mStep = Step::FieldFocused;
            return Tap("tradeOfferWindow", "field");
        case Step::FieldFocused:
            mGame->Screen().TextInput(std::to_string(mTrade.mAmount));
            mGame->Screen().Enter();
            mTrade.mStep = Step::AmountTyped;
            return true;
        case Step::AmountTyped:
            mTrade.mStep = Step::Sent;
            return Tap("tradeOfferWindow", "send");
        default:
            return Tap("tradeOfferWindow", "cancel");
    }
}

// Mortgaged cards received in a trade: redeemed when the money is there, else kept.
bool ScriptedPerson::SettleTradedMortgages() {
    return Tap("tradedMortgagesWindow", "redeemAll") || Tap("tradedMortgagesWindow", "keepMortgaged");
}

// A mode window the seat opened of its own will: tap lit tiles up to the limit, then close it.
bool ScriptedPerson::UseMode(std::string_view window, std::string_view option, Turn& turn) {
    if (Shown("", window) == nullptr) {
        if (turn.mOpened || !Tap("", option)) {
            return false;
        }
        turn.mOpened = true;
        return true;
    }
    if (turn.mUsed < turn.mLimit && TapLitTile(window)) {
        ++turn.mUsed;
        return true;
    }
    return CloseMode(window);
}

// In debt: sells buildings while there are any, else mortgages, one lit tile a step.
bool ScriptedPerson::RaiseMoney() {
    GameManager& game = mGame->Game();
    for (const char* window : {"sellWindow", "mortgageWindow"}) {
        if (Shown("", window) != nullptr) {
            return TapLitTile(window) || CloseMode(window);
        }
    }
    for (const char* window : {"buildWindow", "redeemWindow"}) {
        if (Shown("", window) != nullptr) {
            return CloseMode(window);
        }
    }
    bool buildings = false;
    for (const Tile& tile : game.mBoard->mTiles) {
        const bool mine =
            static_cast<int>(tile.mTileOwner) - static_cast<int>(Game::Owner::Player1) == game.GetLocalID();
        buildings = buildings || (mine && (tile.mHouses > 0 || tile.mHasHotel));
    }
    // Each mode is opened once for as long as the debt stays the same; then there is nothing left to raise.
    const int money = game.PlayerAt(game.GetLocalID()).mMoney;
    if (money != mDebtTries.mMoney) {
        mDebtTries = {money, 0};
    }
    if (mDebtTries.mOpenings >= 2) {
        return false;
    }
    // Only a mode that opened counts: outside the seat's own turn the controls take no taps.
    const bool opened =
        (buildings && Tap("", "optionSell")) || Tap("", "optionMortgage") || Tap("", "optionSell");
    mDebtTries.mOpenings += opened ? 1 : 0;
    return opened;
}

bool ScriptedPerson::Act() {
    GameManager& game = mGame->Game();
    const int seat = game.GetLocalID();
    if (!game.IsInGame() || seat < 0 || seat >= game.mPlayerCount) {
        return false;
    }
    // A call on its way through the room may still change what the seat may do (a second tap on Done would
    // end the next turn's move before it began): the device runs it first.
    if (mGame->Scene().Network().CallsOnTheirWay() > 0) {
        return false;
    }
    // The person named takes the device first; nothing of theirs is in sight before.
    if (const Presentation::PassDeviceCard& card = mGame->Presenter().PassCard(); card.IsShown()) {
        return TapControl("passDeviceCard", card.Root());
    }
    const BoardScreen& screen = *game.mScreen;
    const Player& player = game.PlayerAt(seat);
    if (screen.IsOpen(Window::TradeDecision) && game.mTradeDecision != nullptr) {
        return AnswerTradeOffer();
    }
    if (screen.IsOpen(Window::Auction)) {
        return PlayAuction();
    }
    mBidsInAuction.clear();
    if (Shown("", "forSaleWindow") != nullptr) {
        return Tap("forSaleWindow", "buy") || Tap("forSaleWindow", "auction");
    }
    if (Tap("insufficientFundWindow", "ok") || Tap("invalidTradeWindow", "ok") || SettleTradedMortgages()) {
        return true;
    }
    // A window on its way out still stands on screen, but its buttons no longer take taps.
    if (Tap("bankruptcyOrRepayWindow", "repay") || Tap("bankruptcyOrRepayWindow", "bankruptcy")) {
        return true;
    }
    if (Shown("", "inJailWindow") != nullptr) {
        const char* first = mJailVisits % 2 == 0 ? "payFine" : "rollForDouble";
        const char* second = mJailVisits % 2 == 0 ? "rollForDouble" : "payFine";
        if (Tap("inJailWindow", "useCard") || Tap("inJailWindow", first) || Tap("inJailWindow", second)) {
            ++mJailVisits;
            return true;
        }
        return false;
    }
    if (Shown("", "payOrTakeAChanceWindow") != nullptr) {
        if (!mTookAChance && Tap("payOrTakeAChanceWindow", "takeChance")) {
            mTookAChance = true;
            return true;
        }
        return Tap("payOrTakeAChanceWindow", "payTen") || Tap("payOrTakeAChanceWindow", "takeChance");
    }
    if (player.mIsInDebt) {
        // With nothing left to raise, ending the turn puts the debt before the seat again.
        return RaiseMoney() || (game.CheckEndTurn() && Tap("", "done"));
    }
    for (const char* window : {"sellWindow", "mortgageWindow"}) {
        if (CloseMode(window)) {
            return true;
        }
    }
    // What the device would refuse is never sent, so that a refusal in its log means something.
    if (IsUsable("", "roll") && game.CheckRollDice()) {
        return LookAround() || Tap("", "roll");
    }
    if (!IsUsable("", "done") || !game.CheckEndTurn()) {
        return false;
    }
    if (OfferTrade()) {
        return true;
    }
    if ((Shown("", "buildWindow") != nullptr || player.mMoney > kBuildReserve) &&
        UseMode("buildWindow", "optionBuild", mBuild)) {
        return true;
    }
    if ((Shown("", "redeemWindow") != nullptr || player.mMoney > kRedeemReserve) &&
        UseMode("redeemWindow", "optionRedeem", mRedeem)) {
        return true;
    }
    for (const char* window : {"buildWindow", "redeemWindow"}) {
        if (CloseMode(window)) {
            return true;
        }
    }
    if (Tap("", "done")) {
        mBuild = {kBuildsPerTurn};
        mRedeem = {1};
        return true;
    }
    return false;
}

}  // namespace Qel::Kestrav::Vantora::App
