#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "headless/HeadlessView.h"
#include "platform/Scheduler.h"
#include "ports/BoardView.h"
#include "ports/GameView.h"
#include "ports/OptionsView.h"
#include "ports/TradeView.h"
#include "presentation/AuctionHouseWindow.h"
#include "presentation/BoardLayout.h"
#include "presentation/BoardWindows.h"
#include "presentation/CardPreview.h"
#include "presentation/ChatWindow.h"
#include "presentation/DeedCards.h"
#include "presentation/EventLogWindow.h"
#include "presentation/NotificationPopups.h"
#include "presentation/Palette.h"
#include "presentation/PassDeviceCard.h"
#include "presentation/PlayerCardList.h"
#include "presentation/PlayerTabs.h"
#include "presentation/PurchaseOffer.h"
#include "presentation/TileView.h"
#include "presentation/TipLine.h"
#include "presentation/TradeWindows.h"
#include "ui/Button.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora {
class GameManager;
}

namespace Qel::Kestrav::Vantora::Presentation {

// The board screen on the view tree: tiles, pieces, dice, the seat tabs, the tip line, the option controls
// and the event log. It is the rules' board, game and option view; what it does not draw yet (pop-ups,
// decision windows, cards, chat) goes on to the headless view, which keeps its record and its timing.
class BoardPresenter final : public BoardView, public GameView, public OptionsView, public TradeView {
public:
    // The loading lines of the reveal, in order, for the skin.
    static std::vector<std::string> LoadingLines(VantoraConstants::Skins skin);

    // Sounds go to `audio` when given, else to the fallback's record.
    BoardPresenter(Ui::Stage& stage, HeadlessView& fallback, VantoraConstants::Skins skin,
                   AudioPort* audio = nullptr);
    ~BoardPresenter() override;
    BoardPresenter(const BoardPresenter&) = delete;
    BoardPresenter& operator=(const BoardPresenter&) = delete;

    // The ports for a game scene: this presenter where it draws, the headless view elsewhere.
    Ports AsPorts();
    // The game it shows and its auction window; set before the game is launched.
    void Attach(GameManager& game, AuctionWindow& auction);

    void OnTileChanged(const Tile& tile) override;
    void PlayTileEffect(const Tile& tile, TileEffect effect, std::function<void()> onEnd) override;
    void ShowExtraBoardOverlay(bool shown) override;
    void OnCardChanged(const Card& card) override;
    void OnOptionChanged(const OptionControl& control) override;

    void StartGame(AnimateComplete opened) override;
    void OnGameEnded(bool won, bool causeOfDC) override;
    void SetPlayerName(int seat, const std::string& name, const std::string& picture) override;
    void SetMoneyStats(int seat, int from, int to, bool isInit, bool overrideAnimation) override;
    void PlayPanelEffect(int seat, PanelEffect effect) override;
    void ShowSeatOut(int seat, const std::string& cause) override;
    void ReflectTurnIndicatorChanges(int activeSeat, int seatCount) override;
    void PassDeviceTo(int seat) override;
    void SetTurnFill(int seat, float fill) override;
    void OnWindowChanged(Window window, bool open) override;
    void ShowTip(Tip tip) override;
    void ShowRefusal(const std::string& reason) override;
    void AddNotification(const NotificationDetails& details) override;
    void ShowDrawnCard(const Card& card) override;
    void PreviewCard(int tile) override;
    void HidePreviewCard() override;
    void OnDiceControlChanged(bool shown) override;
    void OnPlayerOptionsChanged(bool enabled) override;
    void OnTradeControlChanged(bool usable) override;
    void PlayScreenEffect(ScreenEffect effect) override;
    void PlayDiceRoll(int die1, int die2) override;
    void PlacePiece(const Piece& piece, PieceArea area) override;
    void JumpPiece(const Piece& piece, int tile, double halfSeconds, bool fast) override;
    void SetPieceShown(const Piece& piece, bool shown) override;
    void OnLogEntry(const std::string& text) override;
    void OnChatMessage(int seat, const std::string& name, const std::string& text, bool own) override;
    void OnTradeChanged(const TradeController& controller) override;
    void ShowInvalidTrade() override;
    void OnTradedMortgagesShown(const TradedMortgagesPrompt& prompt) override;

    const BoardGeometry& Geometry() const { return mGeometry; }
    const PlayerTabs& Tabs() const { return *mTabs; }
    const Ui::Label& TipLabel() const { return *mTipLabel; }
    const Ui::Label& LoadingLabel() const { return *mLoadingText; }
    const EventLogWindow& EventLog() const { return *mEventLog; }
    ChatWindow& Chat() { return *mChat; }
    AuctionHouseWindow& Auction() { return *mAuction; }
    const Ui::View& ChatMarker() const { return *mChatMarker; }
    const NotificationPopups& Popups() const { return *mPopups; }
    const BoardWindows& Windows() const { return *mWindows; }
    Ui::View& PieceView(int seat) const { return *mPieces[static_cast<std::size_t>(seat)]; }
    const DeedCards& Cards() const { return *mDeedCards; }
    const CardPreview& Preview() const { return *mPreview; }
    const PurchaseOffer& Offer() const { return *mOffer; }
    const PlayerCardList& CardList() const { return *mCardList; }
    const TradeWindows& Trades() const { return *mTrades; }
    const PassDeviceCard& PassCard() const { return *mPassCard; }

    // A seat tab's tap: the seat's cards, unless the list is open already or the seat is out.
    void OpenPlayerCardList(int seat);

    // The screens around the board: the menu control's tap, and the end of the match for this device.
    void SetOnMenu(Ui::TapHandler onMenu);
    void SetOnGameEnded(std::function<void(bool won, bool causeOfDC)> onEnded);
    // The device's back key on the board: closes the top window or leaves a selection mode; false when
    // there was nothing of the board's to close.
    bool Back();

private:
    void BuildScreen();
    void BuildBoard();
    void BuildCentre();
    void BuildBand();
    // The active seat's banner in the `room` above the board, shown when it fits there.
    void BuildTurnBanner(float room);
    void ShowTurnBanner(int seat);
    void SetTurnClock(int seat, float fill);
    void BuildControls();
    void RevealTile(int tile, int tileCount);
    void Countdown(int tileCount, int step);
    // Ends the opening at once, everything at its full size, and starts play.
    void FinishOpening();
    // Seconds from now to the reveal's step after `tiles` tiles and `waits` count-down waits.
    double UntilRevealStep(int tiles, int waits) const;
    void PopInControls();
    void OpenLog(bool open);
    void OpenChat(bool open);
    void BuildCardWindows();
    // The card views are made once the game has linked its deed cards to the tiles.
    void EnsureCards();
    void ShowForSale(bool open);
    void RefreshTradeControl();
    int SeatOf(const Piece& piece) const;
    // Scheduled work of this presenter, dropped if the presenter is gone by then.
    std::function<void()> Guard(std::function<void()> action) const;

    Ui::Stage* mStage;
    HeadlessView* mFallback;
    AudioPort* mAudio;
    VantoraConstants::Skins mSkin;
    Palette mPalette;
    GameManager* mGame = nullptr;

    BoardGeometry mGeometry;
    Ui::View* mScreen = nullptr;
    Ui::View* mBoard = nullptr;
    Ui::View* mSurface = nullptr;
    Ui::View* mPieceLayer = nullptr;
    Ui::View* mBoardOverlay = nullptr;
    std::vector<std::unique_ptr<TileView>> mTiles;
    std::array<Ui::View*, 6> mPieces{};
    std::unique_ptr<PlayerTabs> mTabs;
    std::array<Ui::Image*, 2> mDice{};
    std::array<Ui::View*, 2> mDecks{};
    Ui::Button* mRollControl = nullptr;
    Ui::Label* mTipLabel = nullptr;
    std::unique_ptr<TipLine> mTip;
    // Menu, build, sell, mortgage, redeem, trade, log, chat.
    std::array<Ui::Button*, 8> mOptions{};
    Ui::Button* mDone = nullptr;
    std::unique_ptr<EventLogWindow> mEventLog;
    std::unique_ptr<ChatWindow> mChat;
    std::unique_ptr<AuctionHouseWindow> mAuction;
    Ui::View* mChatMarker = nullptr;
    std::unique_ptr<NotificationPopups> mPopups;
    std::unique_ptr<DeedCards> mDeedCards;
    std::unique_ptr<CardPreview> mPreview;
    std::unique_ptr<PurchaseOffer> mOffer;
    std::unique_ptr<PlayerCardList> mCardList;
    std::unique_ptr<TradeWindows> mTrades;
    // The rules' own wish for the centre overlay, which the purchase offer shows as well.
    bool mExtraOverlayShown = false;
    bool mTilesTappable = true;
    std::unique_ptr<BoardWindows> mWindows;
    // The newest event-log line, in the band under the board.
    Ui::Label* mLatestEvent = nullptr;
    Ui::View* mTurnBanner = nullptr;
    Ui::Label* mTurnName = nullptr;
    Ui::View* mTurnClock = nullptr;
    bool mBannerFits = false;
    int mTurnSeat = -1;
    Ui::View* mStartScreen = nullptr;
    double mRevealStart = 0.0;
    // Play starts with it once the opening is over; empty before and after.
    AnimateComplete mOpened;
    Platform::CallHandle mRevealStep;
    Platform::CallHandle mTabsPopping;
    Platform::CallHandle mControlsPopping;
    Ui::Label* mLoadingText = nullptr;
    Ui::View* mEndBanner = nullptr;
    Ui::Label* mEndText = nullptr;
    std::unique_ptr<PassDeviceCard> mPassCard;
    Platform::CallHandle mDiceRolling;
    std::function<void(bool, bool)> mOnGameEnded;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Qel::Kestrav::Vantora::Presentation
