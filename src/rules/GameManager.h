#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Random.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "ports/Ports.h"
#include "rules/CallDefinition.h"
#include "rules/EventLog.h"
#include "rules/Game.h"
#include "rules/GameSpeed.h"
#include "rules/LocalSeats.h"
#include "rules/Player.h"
#include "rules/Property.h"

namespace Qel::Kestrav::Vantora {

class AuctionHouse;
class BidCountdown;
class Board;
class BoardScreen;
class CardManager;
class Dice;
class MovementManager;
class Piece;
class Tile;
class TimeController;
struct TimerLengths;

namespace Platform {
class Scheduler;
}

// The local person's identity, used for their seat.
struct PlayerProfile {
    std::string name = "Guest";
    std::string loginMode = "Guest";
    std::string id;
    std::string photo;
};

// The central controller of one game. Its members are implemented in the folder of their concern.
class GameManager {
public:
    enum class State : int { PreGame, Game, PostGame };

    // Seeds every generator of the game from one seed when given (tools, tests), else from the clock.
    explicit GameManager(std::optional<std::uint64_t> seed = std::nullopt);

    bool IsSingleplayer() const { return mMode == Game::GameMode::Singleplayer; }
    bool IsLocalMultiplayer() const { return mMode == Game::GameMode::LocalMultiplayer; }
    bool IsOnlineMultiplayer() const { return mMode == Game::GameMode::OnlineMultiplayer; }
    // This device alone plays every seat: against the computer, or passed from person to person.
    bool IsOffline() const { return IsSingleplayer() || IsLocalMultiplayer(); }
    void SetGameMode(Game::GameMode gameMode) { mMode = gameMode; }

    bool IsPreGame() const { return mState == State::PreGame; }
    bool IsInGame() const { return mState == State::Game; }
    bool IsPostGame() const { return mState == State::PostGame; }
    void OnGameStarted() { mState = State::Game; }
    void OnGameEnded();

    Game::IngameMode GetIngameMode() const { return mIngameMode; }
    void SetIngameMode(Game::IngameMode ingameMode) { mIngameMode = ingameMode; }
    int GetActiveID() const { return mActiveID; }
    void SetActiveID(int id) { mActiveID = id; }
    int GetLocalID() const { return mLocalID; }
    void SetPlayerID(int id) { mLocalID = id; }
    bool IsLocalPlayerTurn() const { return mActiveID == mLocalID; }
    bool IsPieceTurn(Game::Owner piece) const { return SeatOf(piece) == mActiveID; }
    bool IsLocalPlayerOwned(Game::Owner owner) const { return SeatOf(owner) == mLocalID; }

    const Property& GetProperty(int id) const { return mProperties[static_cast<std::size_t>(id)]; }
    int NumberOfTiles() const { return static_cast<int>(mProperties.size()); }
    // The name itself when it fits, else its first maxLength characters followed by "..".
    static std::string NormalizeLength(std::string_view value, int maxLength);

    // Loading the property table.
    Platform::Status OnAddProperty(int id, const std::optional<std::string>& type, const std::string& name,
                                   int buyout, const std::optional<std::string>& rentString, int construction,
                                   const std::optional<std::string>& group);
    static Game::TileTypes FetchTileType(const std::optional<std::string>& type);
    static Game::Group FetchGroup(const std::optional<std::string>& group);

    Player& PlayerAt(int seat) { return mPlayers[static_cast<std::size_t>(seat)]; }
    const Player& PlayerAt(int seat) const { return mPlayers[static_cast<std::size_t>(seat)]; }
    Player& ActivePlayer() { return PlayerAt(mActiveID); }

    // A generator for one purpose of this game: from the game's seed sequence, or from the clock.
    Platform::Random NewRandom();
    // Online, only the master client decides the deck order; every offline device shuffles its own.
    bool ShufflesDecks() const { return !IsOnlineMultiplayer() || IsMasterClient(); }
    // Offline, and in the disguised single-player match, this device decides what happens once.
    bool IsMasterClient() const;

    // Set-up.
    Platform::Status LaunchSingleplayerGame(int count);
    Platform::Status LaunchLocalMultiplayerGame(int count);
    void InitPlayers();
    // Pass the device: the person at `seat` is about to act; when someone else holds the device, the view
    // asks for it to be handed over first. Computer seats and the other modes need no hand-over.
    void HandDeviceTo(int seat);
    int DeviceHolder() const { return mDeviceHolder; }
    // Starts the online game once the room is complete; later start signals are ignored.
    Platform::Status OnlineMatchFound();
    // Computer seats of an online match (online/GameManagerBots.cpp): the seats beyond the room's members
    // are played by the master client's computer opponent, and follow the master when it changes. A person
    // alone in the room plays on without the service against computer seats of this device.
    void HandleFakePlayers(int memberCount, int maxMembers);
    void OnMasterClientSwitched();
    // The decisions this device's computer opponent owes for its seats, taken up where another device, or a
    // replay, left them: a turn not yet rolled starts again, a finished move ends its turn, an offered
    // purchase is decided, a move under way is this device's to finish, and an awaited bid is given.
    void TakeUpComputerDecisions();
    // A saved match has just been replayed here, while nothing was sent: what its last calls would have made
    // this device send by itself goes out now (an auction's result, the end of a finished turn), and its
    // computer seats take up their decisions.
    void ContinueAfterReplay();

    // Chat of an online room (online/GameManagerChat.cpp); a local game has none.
    // An error says why the line was not sent.
    Platform::Status SendChat(const std::string& text);
    void OnSendChat(int ID, const std::string& chatText);

    // The turn cycle.
    void OnCurrentTurn();
    void UpdateRollButton();
    void OnRollDice();
    // The roll action with the dice already drawn (the computer, tests and tools give them).
    void PlayRoll(int die1, int die2);
    void OnRolledDice();
    void OnRollComplete(JobQueueComplete onJobComplete);
    bool IsDoubles() const { return mRollOnDice1 == mRollOnDice2 && !mJailSkipDouble; }
    bool IsAValidMove();
    void AutomateMove(JobQueueComplete onJobComplete);
    void OnPiecePlayed(JobQueueComplete onJobComplete);
    void OnMovementComplete(Piece& piece, bool collectSalary, JobQueueComplete onJobComplete);
    void OnCompletedMove(Piece& piece, bool isAutomatedMove, bool turnNotComplete, Game::Owner currentTurn,
                         JobQueueComplete onJobComplete);
    void OnTurnComplete();
    void EndTurn(bool isAfk);
    void AIEndTurn(bool isAfk);
    void HandleTurns();
    void SetCurrentTileID(int id) { mCurrentTileID = id; }
    void ResetMode();
    void CloseOtherWindows();
    // The walk stepped from the last tile onto Go.
    void OnPassedGo();
    void TogglePlayerOptionButtons(bool flag);
    // Hides each group of decision controls whose window is not open.
    void HideTileOptions();
    void HidePreviewCard() const { mPorts.mGameView->HidePreviewCard(); }
    void HandlePlayerOptions();
    void ShowPawns();

    // Payments and landing on property.
    void DeductMoney(int id, int cost, bool overrideAnimation);
    void CreditMoney(int id, int cost, bool overrideAnimation);
    void PaidOffDebts(int id);
    void OnShowPossibleOptions(Piece& piece);
    void BuySite();
    void BuyStation();
    void BuyUtility();
    void OnPayRent(Piece& piece);
    void PayCityRent(const Tile& tile, int rentValue, int tileID);
    void PayStationRent(int rentValue, int id);
    void PayECWWRent(int rentValue, int id);
    int GetTypeCount(int index, Game::TileTypes type) const;
    void OweBankActivity();
    void RepayDebt();

    // Jail.
    void GoToJail(Game::LogType log, JobQueueComplete onJobComplete);
    void PutInJail();
    void InJailActivity();
    void PayJail100Fine();
    // The roll-for-double control: closes the jail window so that the seat rolls with its dice control.
    void RollForDouble();
    void UseJailFreeCard();
    // The first tile of kind Jail.
    int JailTileID() const;

    // Chance and Community Chest.
    // The landing on a Chance or Community Chest tile: log, card shown, then the draw sequence.
    void OnLandedOnCardTile(Piece& piece, bool chance, JobQueueComplete onJobComplete);
    void DrawChest(Piece& piece, bool isAutomatedMove, bool turnNotComplete, Game::Owner currentTurn,
                   JobQueueComplete onJobComplete);
    void DrawChance(Piece& piece, bool isAutomatedMove, bool turnNotComplete, Game::Owner currentTurn,
                    JobQueueComplete onJobComplete);
    bool OnCommunityChestDraw(Piece& piece, JobQueueComplete onJobComplete);
    bool OnChanceDraw(Piece& piece, JobQueueComplete onJobComplete);
    void PayCC10Fine();
    void TakeAChance();
    void SendShuffleListsSyntax();
    void SendShuffleLists(const std::vector<int>& communityChestList, const std::vector<int>& chanceList);

    // Leaving the game.
    void DeclareBankruptcy();
    void AIDeclareBankruptcy();
    bool IsOnlyPlayerIngame() const;
    // The game has started and at least two seats still play. Unlike the device's own state, which ends
    // when its own participant is out, every device agrees on this.
    bool IsMatchRunning() const;
    int GetOnlyPlayerIngame() const;
    // A seat's place in the standings from mKOOrder (1 = winner); none while it is still playing.
    std::optional<int> PlaceOf(int seat) const;
    void OnWonGame();
    void OnEndGame(bool causeOfDC);
    void CallEndScreen();
    void DisconnectFromGame();

    // Building, selling, mortgaging and redeeming, with the tile-selection modes
    // (dealings/GameManagerBuilding.cpp).
    void BuildMode();
    void SellMode();
    void MortgageMode();
    // From a purchase offer the cash does not cover: the offer steps aside for the mortgage mode and comes
    // back, judged against the cash then held, when that mode is left.
    void MortgageForOffer();
    void RedeemMode();
    void CloseBuildMode();
    void CloseSellMode();
    void CloseMortgageMode();
    void CloseRedeemMode();
    void HidePawns();
    void CloseInsufficientFundBoard();
    // After an action on this device, the mode's eligible tiles are worked out again.
    void ReloadEligibleTiles(Game::IngameMode mode);
    // A tap on an uncovered tile that is not animating, routed by the selection mode.
    void OnTileClick(Tile& tile);
    void BuildHousesAndHotel(Tile& tile);
    void BuildHousesAndHotel(int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel);
    void SellHousesAndHotel(Tile& tile);
    void SellHousesAndHotel(int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel);
    void MortgageCard(Tile& tile);
    void RedeemCard(Tile& tile);
    void OnMortgagedCard(const std::string& text, int cost, int id);
    void OnRedeemedCard(const std::string& text, int cost, int id);
    void OnConstructionVFXComplete();

    // Auctions: the entry points, bids, folds and the purchase at the end (dealings/GameManagerAuction.cpp).
    void AuctionSite();
    // The bid and fold controls of the local participant; they do nothing while their control is unusable.
    void Bid();
    void AIBid(int id, int money);
    void Fold();
    void AIFold(int id);
    void AuctionWon(int money, int id);
    void OnAuctionClosed(JobQueueComplete onJobComplete, int id, int money);
    void AuctionCancelled();
    // An auction has opened and not closed yet (bids, the result or the closing still to come).
    bool IsAuctionOpen() const;
    // Stops the bid countdown, leaves the auction mode and closes the window.
    void CloseAuction();
    // Local multiplayer: the device passes to the next seat still bidding.
    void HandleLocalPlayerInAuction();
    // The bid countdown of a timed game: a full one for each bid turn; an expired one folds the bidder.
    void StartBidCountdown();
    void ReflectAuctionTimeChanges(float currentTime, float fullTime);
    void HandleBidTimeOuts();
    AuctionHouse* mAuctionHouse = nullptr;
    BidCountdown* mBidCountdown = nullptr;

    // Trades: offering, deciding and settling (dealings/GameManagerTrade.cpp).
    // The trade control: opens the offer window for the local participant.
    void OnOfferTrade();
    void OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                    int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney);
    // The card-list text of a call: tile numbers separated by single spaces, empty for no card.
    static std::string RetrieveSyntax(const std::vector<Card*>& cards);
    // Pieces that do not name a tile with a deed card are skipped.
    std::vector<Card*> RetrieveCardList(std::string_view syntax) const;
    void OnPutCardsInTrade(const std::vector<Card*>& incomingCardList,
                           const std::vector<Card*>& outgoingCardList, JobQueueComplete onJobComplete);
    void InvalidTrade();
    void OnCancelTrade();
    // "incoming" goes from the decider to the initiator, "outgoing" from the initiator to the decider; the
    // initiator pays initiatorTransferAmount and the decider deciderTransferAmount.
    void AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID,
                     const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID);
    void DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID,
                      int deciderID);
    // The receiver of traded mortgaged cards redeems them all, or keeps them mortgaged for a fee.
    void RedeemAllMortgagedSites();
    void KeepSitesMortgaged();
    void AIKeepSitesMortgaged(int id);
    // The cards are no longer waiting for seat `id` to settle them.
    void SettleTradedMortgages(int id, const std::vector<Card*>& cards);
    // A tenth of each card's mortgage value, each truncated on its own.
    static int GetMortgagedValue(const std::vector<Card*>& cards);
    static int GetRedeemValue(const std::vector<Card*>& cards);
    // Where the mortgaged cards one participant received are decided on; from here they await that seat's
    // settlement. Slot 1 is the decider's, 2 the initiator's.
    void RouteTradedMortgagedTiles(const std::vector<Card*>& cards, int receiver, int slot);
    void OnTradedMortgagedTiles(const std::vector<Card*>& cards);
    // Local multiplayer hands the device to each receiver in turn, the decider first.
    void OnTradedMortgagedInLocalMultiplayer();

    TradeController* mTrade = nullptr;
    TradeController* mTradeDecision = nullptr;
    // The offer that was made and is not answered yet; an answer must match it.
    struct TradeOffer {
        int mInitiatorID = -1;
        int mDeciderID = -1;
        std::string mDeciderCards;
        std::string mInitiatorCards;
        int mInitiatorMoney = 0;
        int mDeciderMoney = 0;
    };
    std::optional<TradeOffer> mPendingTrade;
    // An offer lives until its answer, the next turn start, or the departure of one of its seats: the cards
    // on it are released and the decision window closes, on every device alike.
    void WithdrawPendingTrade();
    // While the acting seat's own offer awaits its answer, its roll, Done and option controls take no taps:
    // nothing the seat does may come between the offer and the answer in the queue, where it could change
    // what the answer is checked against.
    void BeginTradeWait(int initiatorID);
    void EndTradeWait();
    struct TradeWait {
        int mTurn = -1;
        bool mRollShown = false;
    };
    std::optional<TradeWait> mTradeWait;
    // Per seat, the tile numbers of the mortgaged cards it received in trades and has neither redeemed nor
    // kept yet: only these may be settled by the redeem-all and keep calls.
    std::array<std::vector<int>, Game::kMaxSeats> mMortgagesToSettle;
    std::vector<Card*> mTradedMortgagedTile;
    std::string mTradeMortgageSyntax;
    int mRedeemAllCost = 0;
    int mKeepMortgagedCost = 0;
    TradedMortgagesPrompt mTradedMortgagesPrompt;
    // Pending lists of local multiplayer; empty once asked about.
    std::vector<Card*> cardListA;
    std::vector<Card*> cardListB;
    int mPlayer1InTrade = -1;
    int mPlayer2InTrade = -1;
    // The seat that holds the device again once every receiver has answered.
    int mPostTradeLocalID = -1;

    // Parts of what the rules ask of a queued call before it runs, on every device alike, that others ask
    // too (a control that offers the call, the queue's time-out rule): Ok, or why the call is refused, in
    // words for the log. The arguments are known to lie in their ranges.
    Platform::Status CheckRollDice() const;
    Platform::Status CheckEndTurn() const;
    // A time-out stamped `stamp` (the room service's clock, or offline this device's) comes at least the
    // countdown's length after the stamp of the call that started the turn, or the awaited bid of `seat`.
    Platform::Status CheckTurnTimeRanOut(double stamp) const;
    Platform::Status CheckBidTimeRanOut(int seat, double stamp) const;
    // The active seat stands on the bank's tile `tileID`, which is offered to it.
    Platform::Status CheckPurchaseOffer(int tileID) const;
    // An acceptance names the offer's money; a refusal does not.
    Platform::Status CheckTradeAnswer(std::string_view incoming, std::optional<int> initiatorTransferAmount,
                                      int initiatorID, std::string_view outgoing,
                                      std::optional<int> deciderTransferAmount, int deciderID) const;

    void WaitForDrawCardToEnd(JobQueueComplete onJobComplete);

    // The event log.
    void LogEvent(Game::LogType logType, Game::Owner player, const std::string& text, int cost);

    // Timers: the turn countdown (rules/GameManagerTimers.cpp); the bid countdown is with the auctions.
    bool HasTimers() const {
        return mTimersEnabled && (IsOnlineMultiplayer() || (IsSingleplayer() && IsFakeMultiplayer));
    }
    // The lengths of this game's turn and bid countdowns in seconds; a match takes those of its room.
    float TurnLength() const;
    float BidLength() const;
    void SetTimerLengths(const TimerLengths& lengths);
    void ReflectRoundTimeChanges(float currentTime, float fullTime);
    void HandleRoundTimeOuts();
    void TimeOut(bool isAfk);

    // The scheduler outlives the scene, so work the game schedules is dropped once the game is gone. The
    // action is taken as it comes, not as a std::function, so that the scheduler keeps both without
    // allocating.
    template <typename Action>
    auto Guard(Action action) const {
        return [alive = std::weak_ptr<const bool>(mAlive), action = std::move(action)]() mutable {
            if (!alive.expired()) {
                action();
            }
        };
    }
    template <typename Action>
    void After(double seconds, Action action) const {
        mScheduler->After(seconds, Guard(std::move(action)));
    }
    // A wait of the computer or of a walk that lasts `normalSeconds` at normal speed.
    double Paced(double normalSeconds) const { return normalSeconds * PaceOf(mGameSpeed); }

    void PlaySound(Sound sound) const;
    void AddNotification(NotificationType type, int player1, int player2 = -1, int card = -1, int cost = 0,
                         std::string text = {});
    // The call texts of every action this device has run, in order: what a replay feeds back in.
    const std::vector<std::string>& RecordedCalls() const;

    Game::GameMode mMode = Game::GameMode::Singleplayer;
    State mState = State::PreGame;
    std::array<Player, Game::kMaxSeats> mPlayers;
    int mPlayerCount = 0;
    int mActiveID = 0;
    int mLocalID = 0;
    int mCurrentTileID = 0;
    Platform::Random mRandom;
    int mRoll = 0;
    int mRollOnDice1 = 0;
    int mRollOnDice2 = 1;
    int mDoublesCount = 0;
    // The active seat has rolled in this turn (a double starts a new one).
    bool mHasRolled = false;
    // The active seat's move has ended: what it landed on is settled and only ending the turn is left.
    bool mIsMoveComplete = false;
    // The active seat stands on the bank's property mCurrentTileID and may buy or auction it.
    bool mIsPurchaseOffered = false;
    // The purchase offer waits under the mortgage mode opened from it.
    bool mOfferAwaitsMortgage = false;
    bool mIsLocalPlayerMove = false;
    bool mFastForward = false;
    bool mIsDrawingCard = false;
    // The pay-or-take-a-chance card has been applied and its decision has not been executed yet.
    bool mIsPayOrTakeAChancePending = false;
    // Replays and tools that feed recorded calls run without turn and bid countdowns.
    bool mTimersEnabled = true;
    bool mIsKickedOut = false;
    bool mGameStarted = false;
    bool IsFakeMultiplayer = false;
    // This device's pace; a match takes its room's.
    GameSpeed mGameSpeed = GameSpeed::Normal;
    // A single-player game that this device only watches: every seat is a computer seat and mLocalID is -1.
    bool mComputerPlaysEverySeat = false;
    bool mHandleTimeOutFlag = false;
    bool mHandleBidTimeOutFlag = false;
    // Seconds by the clock that stamps the calls: the stamp of the call now running, and of the calls
    // that started the turn and the awaited bid (the first turn counts from the match's start). None
    // where the calls carry no stamp.
    std::optional<double> mCallStamp;
    std::optional<double> mTurnStartStamp;
    std::optional<double> mBidStartStamp;
    // A trade decision window was hidden by an auction and must come back when it ends.
    bool HasTradeOfferOpen = false;
    // Kept per game controller rather than per process: several devices may share one process.
    bool mJailSkipDouble = false;
    bool mTimedOut = false;
    Game::IngameMode mIngameMode = Game::IngameMode::None;
    PlayerProfile mPlayerProfile;
    // The seats of a pass-the-device game as set up before the launch; without them it takes the defaults.
    std::vector<LocalSeat> mLocalSeats;
    // The seat of the person holding the device in a pass-the-device game; the first seat starts it.
    int mDeviceHolder = 0;
    std::vector<Property> mProperties;
    std::vector<int> mKOOrder;
    std::vector<int> mFakePlayerIDs;
    // Counted for balance statistics: turns started, and how often each tile ended a walk.
    int mTurnCount = 0;
    std::vector<int> mLandingCounts;
    EventLog mEventLog;

    Board* mBoard = nullptr;
    CardManager* mCardManager = nullptr;
    MovementManager* mMovement = nullptr;
    Dice* mDice = nullptr;
    TimeController* mTimeController = nullptr;
    BoardScreen* mScreen = nullptr;
    Platform::Scheduler* mScheduler = nullptr;
    Ports mPorts;

    // Every action takes one road: the call goes to the call queue, online through the room and offline
    // straight back to this device, and only the queue executes it. The arguments are exactly the
    // procedure's; the call is checked here first, and the error says why it was not sent.
    template <auto Procedure, class... Arguments>
    requires CallArgumentsOf<Procedure, Arguments...> Platform::Status Post(const Arguments&... arguments) {
        return PostTyped(TypedCall::Of<Procedure>(arguments...));
    }

private:
    // The procedures of the queued calls, which alone share these steps with the rules' own flow.
    friend struct TurnProcedures;
    friend struct PaymentProcedures;
    friend struct BankruptcyProcedures;
    friend struct AuctionProcedures;

    Platform::Status Launch(Game::GameMode mode, int count);
    // Leaves a selection mode: no mode, every tile uncovered, the mode's window closed.
    void LeaveMode(Window window);
    void OpenMode(Game::IngameMode mode, Window window);
    void OpenInsufficientFundBoard(Window modeWindow);
    // The tile of an executed call, or none when the number names no tile with a card.
    Tile* CardTile(int tileIndex);
    Platform::Status PostTyped(const TypedCall& call);
    // A call refused before it was sent: the person at this device who acts for `seat` sees why at once;
    // a computer's is only in the log.
    void ShowRefusal(int seat, const Platform::Status& sent);
    // The turn passes to the next seat still playing, unless a double keeps it (the rules' own flag, never
    // a sender's).
    void PassTurn(bool isAfk, JobQueueComplete onJobComplete);
    // The seat leaves the game, bankrupt or, with `causeOfDC`, removed; a seat already out stays as it is.
    void RemoveSeat(int id, bool causeOfDC, JobQueueComplete onJobComplete);
    // What the removal of a seat leaves to do once its bid, if it had one, is folded: the end of its turn and
    // this device's end of game.
    void FinishRemoval(int id, bool causeOfDC, const JobQueueComplete& onJobComplete);
    // The seat leaves the running auction (dealings/GameManagerAuction.cpp).
    void FoldBidder(int id, JobQueueComplete onJobComplete);
    // The active seat, or `activeID`, buys the tile it stands on at its price, or at `auctionCost`.
    void BuyCurrentTile(int activeID, int auctionCost, JobQueueComplete onJobComplete);
    // A move made by a card or a jump to jail: fast mode, then the walk.
    void WalkTo(Piece& piece, int destination, bool forward, JobQueueComplete onJobComplete);

    std::optional<Platform::Random> mSeedSequence;
    std::shared_ptr<const bool> mAlive = std::make_shared<const bool>(true);
};

}  // namespace Qel::Kestrav::Vantora
