#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class Card;
class Piece;

// The decision and information windows of the board screen.
enum class Window {
    ForSale,
    InJail,
    BankruptcyOrRepay,
    PayOrTakeAChance,
    PlayerCards,
    TradeOffer,
    EventLog,
    Chat,
    Build,
    Sell,
    Mortgage,
    Redeem,
    InsufficientFund,
    Auction,
    TradeDecision,
    TradedMortgagedSites
};
inline constexpr int kWindowCount = static_cast<int>(Window::TradedMortgagedSites) + 1;

enum class Tip { None, RollDice, MakeADecision, TurnComplete, InDebt };

enum class NotificationType {
    BoughtSite,
    PaidRent,
    PaidOffDebt,
    Overspeeding,
    GoToJail,
    JustVisiting,
    PaidTax,
    Salary,
    TradeAccepted,
    TradeDeclined,
    ReachedJail,
    Paid100Fine,
    UseCard,
    DeclaredBankruptcy,
    Disconnected,
    TimedOut,
    KickedOut,
    LeftGame,
    Traded,
    // A seat's connection dropped during the match and it is on its way back; then it is back.
    Reconnecting,
    Back
};

// One queued pop-up; seats and tiles by number, -1 for none.
struct NotificationDetails {
    NotificationType type = NotificationType::BoughtSite;
    int player1 = -1;
    int player2 = -1;
    int card = -1;
    int cost = 0;
    std::string text;
    std::vector<int> additionalOpts;
};

// Where a piece stands: a tile's main holder (the cell, on the jail tile), the jail tile's visitors'
// area, or the layer above the tiles while it walks.
enum class PieceArea { Tile, Visitors, FreeRoam };

enum class PanelEffect { Earning, Spending };
enum class ScreenEffect { Salary, ReachedJail };

std::string_view NameOf(Window window);
std::string_view NameOf(Tip tip);
std::string_view NameOf(NotificationType type);

// Everything of the board screen that the rules drive apart from tiles, option controls and sounds.
// The rules keep the state they read back (open windows, the tip, the dice control); the view draws it.
class GameView {
public:
    virtual ~GameView() = default;

    // The board screen opens; `opened` is called once its opening animation has ended.
    virtual void StartGame(AnimateComplete opened) = 0;
    virtual void OnGameEnded(bool won, bool causeOfDC) = 0;
    virtual void SetPlayerName(int seat, const std::string& name, const std::string& picture) = 0;
    virtual void SetMoneyStats(int seat, int from, int to, bool isInit, bool overrideAnimation) = 0;
    virtual void PlayPanelEffect(int seat, PanelEffect effect) = 0;
    virtual void ShowSeatOut(int seat, const std::string& cause) = 0;
    virtual void ReflectTurnIndicatorChanges(int activeSeat, int seatCount) = 0;
    // Pass the device: the person at `seat` must take the device before anything of theirs is shown.
    virtual void PassDeviceTo(int seat) = 0;
    virtual void SetTurnFill(int seat, float fill) = 0;

    virtual void OnWindowChanged(Window window, bool open) = 0;
    virtual void ShowTip(Tip tip) = 0;
    // Why a call the person at this device sent with a control was refused; a view without a tip line
    // shows nothing.
    virtual void ShowRefusal(const std::string& /*reason*/) {}
    virtual void AddNotification(const NotificationDetails& details) = 0;
    // The Chance or Community Chest card pop-up, shown outside the notification queue.
    virtual void ShowDrawnCard(const Card& card) = 0;
    virtual void PreviewCard(int tile) = 0;
    virtual void HidePreviewCard() = 0;
    virtual void OnDiceControlChanged(bool shown) = 0;
    virtual void OnPlayerOptionsChanged(bool enabled) = 0;
    virtual void OnTradeControlChanged(bool usable) = 0;
    virtual void PlayScreenEffect(ScreenEffect effect) = 0;

    // The rules time the roll and the walk themselves; these only animate.
    virtual void PlayDiceRoll(int die1, int die2) = 0;
    virtual void PlacePiece(const Piece& piece, PieceArea area) = 0;
    virtual void JumpPiece(const Piece& piece, int tile, double halfSeconds, bool fast) = 0;
    virtual void SetPieceShown(const Piece& piece, bool shown) = 0;

    virtual void OnLogEntry(const std::string& text) = 0;
    // A view that shows no log entries now spares the rules composing their texts.
    virtual bool ShowsLogEntries() const { return true; }
    // A chat line arrived; `own` when this device's participant wrote it.
    virtual void OnChatMessage(int seat, const std::string& name, const std::string& text, bool own) = 0;
};

}  // namespace Qel::Kestrav::Vantora
