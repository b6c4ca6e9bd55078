#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/Ports.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Scheduler;
}

// The view of tools, tests and the server: it draws nothing, ends every effect when the rules expect it
// to, and keeps a record of what a person would have seen and heard. Windows, the tip and the controls are
// kept by the rules themselves (BoardScreen, Options) and the auction window by its model (AuctionWindow);
// this records what passes by.
class HeadlessView final : public BoardView,
                           public OptionsView,
                           public AudioPort,
                           public GameView,
                           public TradeView {
public:
    static constexpr double kTileEffectSeconds = 0.5;

    struct EndScreen {
        bool mWon = false;
        bool mCauseOfDC = false;
    };
    struct ChatLine {
        int mSeat = 0;
        std::string mText;
        bool mOwn = false;
    };
    struct Jump {
        int mSeat = 0;
        int mTile = 0;
        bool mFast = false;
    };

    explicit HeadlessView(Platform::Scheduler& scheduler) : mScheduler(&scheduler) {}

    Ports AsPorts() {
        Ports ports;
        ports.mBoardView = this;
        ports.mOptionsView = this;
        ports.mAudio = this;
        ports.mGameView = this;
        ports.mTradeView = this;
        return ports;
    }

    // Tiles, cards and controls keep what they show themselves, so there is nothing to copy.
    void OnTileChanged(const Tile&) override {}
    void OnCardChanged(const Card&) override {}
    void OnOptionChanged(const OptionControl&) override {}
    void PlayTileEffect(const Tile& tile, TileEffect effect, std::function<void()> onEnd) override;
    void ShowExtraBoardOverlay(bool shown) override { mExtraBoardOverlayShown = shown; }
    void Play(Sound sound) override { mSoundsPlayed.push_back(sound); }

    void StartGame(AnimateComplete opened) override;
    void OnGameEnded(bool won, bool causeOfDC) override { mEndScreen = EndScreen{won, causeOfDC}; }
    void SetPlayerName(int seat, const std::string& name, const std::string& picture) override;
    void SetMoneyStats(int seat, int from, int to, bool isInit, bool overrideAnimation) override;
    void PlayPanelEffect(int, PanelEffect) override {}
    void ShowSeatOut(int seat, const std::string& cause) override { mSeatOutCause[Slot(seat)] = cause; }
    void ReflectTurnIndicatorChanges(int activeSeat, int) override { mTurnIndicator = activeSeat; }
    void PassDeviceTo(int seat) override { mDeviceHandOvers.push_back(seat); }
    void SetTurnFill(int seat, float fill) override { mTurnFill[Slot(seat)] = fill; }
    void OnWindowChanged(Window, bool) override {}
    void ShowTip(Tip) override {}
    void AddNotification(const NotificationDetails& details) override { mNotifications.push_back(details); }
    void ShowDrawnCard(const Card& card) override;
    void PreviewCard(int tile) override { mPreviewedCard = tile; }
    void HidePreviewCard() override { mPreviewedCard.reset(); }
    void OnDiceControlChanged(bool) override {}
    void OnPlayerOptionsChanged(bool) override {}
    void OnTradeControlChanged(bool) override {}
    void PlayScreenEffect(ScreenEffect effect) override { mScreenEffects.push_back(effect); }
    void PlayDiceRoll(int die1, int die2) override { mDiceRolls.emplace_back(die1, die2); }
    void PlacePiece(const Piece&, PieceArea) override {}
    void JumpPiece(const Piece& piece, int tile, double halfSeconds, bool fast) override;
    void SetPieceShown(const Piece&, bool) override {}
    void OnLogEntry(const std::string& text) override {
        if (mLogListener) {
            mLogListener(text);
        }
    }
    bool ShowsLogEntries() const override { return static_cast<bool>(mLogListener); }
    void OnChatMessage(int seat, const std::string&, const std::string& text, bool own) override {
        mChatLines.push_back(ChatLine{seat, text, own});
    }
    // Tools that show the log as it is written listen here.
    void SetLogListener(std::function<void(const std::string&)> listener) {
        mLogListener = std::move(listener);
    }
    // Trade windows.
    // The controllers keep what the offer and decision windows show; the two windows that pass by are kept.
    void OnTradeChanged(const TradeController&) override {}
    void ShowInvalidTrade() override { ++mInvalidTradesShown; }
    void OnTradedMortgagesShown(const TradedMortgagesPrompt& prompt) override {
        mTradedMortgagesPrompts.push_back(prompt);
    }

private:
    int mInvalidTradesShown = 0;
    std::vector<TradedMortgagesPrompt> mTradedMortgagesPrompts;

public:
    int InvalidTradesShown() const { return mInvalidTradesShown; }
    // In the order shown: local multiplayer hands the device to each receiver in turn.
    const std::vector<TradedMortgagesPrompt>& TradedMortgagesPrompts() const {
        return mTradedMortgagesPrompts;
    }

    const std::vector<Sound>& SoundsPlayed() const { return mSoundsPlayed; }
    const std::vector<std::pair<int, TileEffect>>& EffectsPlayed() const { return mEffectsPlayed; }
    bool IsExtraBoardOverlayShown() const { return mExtraBoardOverlayShown; }
    const std::vector<NotificationDetails>& Notifications() const { return mNotifications; }
    const std::vector<std::pair<int, int>>& DiceRolls() const { return mDiceRolls; }
    const std::vector<Jump>& Jumps() const { return mJumps; }
    const std::vector<ScreenEffect>& ScreenEffects() const { return mScreenEffects; }
    // The Chance and Community Chest cards shown, as (is Chance, card number).
    const std::vector<std::pair<bool, int>>& DrawnCards() const { return mDrawnCards; }
    const std::optional<EndScreen>& EndScreenShown() const { return mEndScreen; }
    const std::string& SeatName(int seat) const { return mSeatNames[Slot(seat)]; }
    const std::string& SeatPicture(int seat) const { return mSeatPictures[Slot(seat)]; }
    int ShownMoney(int seat) const { return mShownMoney[Slot(seat)]; }
    const std::string& SeatOutCause(int seat) const { return mSeatOutCause[Slot(seat)]; }
    float TurnFill(int seat) const { return mTurnFill[Slot(seat)]; }
    int TurnIndicator() const { return mTurnIndicator; }
    // The seats the device was asked to be passed to, in order.
    const std::vector<int>& DeviceHandOvers() const { return mDeviceHandOvers; }
    const std::optional<int>& PreviewedCard() const { return mPreviewedCard; }
    bool IsGameStarted() const { return mGameStarted; }
    const std::vector<ChatLine>& ChatLines() const { return mChatLines; }

private:
    static std::size_t Slot(int seat) { return static_cast<std::size_t>(seat); }

    Platform::Scheduler* mScheduler;
    std::vector<Sound> mSoundsPlayed;
    std::vector<ChatLine> mChatLines;
    std::vector<std::pair<int, TileEffect>> mEffectsPlayed;
    bool mExtraBoardOverlayShown = false;
    std::vector<NotificationDetails> mNotifications;
    std::vector<std::pair<int, int>> mDiceRolls;
    std::vector<Jump> mJumps;
    std::vector<ScreenEffect> mScreenEffects;
    std::vector<std::pair<bool, int>> mDrawnCards;
    std::optional<EndScreen> mEndScreen;
    std::array<std::string, 6> mSeatNames;
    std::array<std::string, 6> mSeatPictures;
    std::array<int, 6> mShownMoney{};
    std::array<std::string, 6> mSeatOutCause;
    std::array<float, 6> mTurnFill{};
    int mTurnIndicator = -1;
    std::vector<int> mDeviceHandOvers;
    std::optional<int> mPreviewedCard;
    bool mGameStarted = false;
    std::function<void(const std::string&)> mLogListener;
};

}  // namespace Qel::Kestrav::Vantora
