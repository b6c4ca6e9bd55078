#pragma once

#include <array>

#include "ports/GameView.h"

namespace Qel::Kestrav::Vantora {

// The rule side of the board screen: the state the rules read back, drawn by the game view.
class BoardScreen {
public:
    explicit BoardScreen(GameView& view) : mView(&view) {}

    void OpenWindow(Window window) { SetWindow(window, true); }
    void CloseWindow(Window window) { SetWindow(window, false); }
    bool IsOpen(Window window) const { return mOpen[static_cast<std::size_t>(window)]; }

    void ShowTip(Tip tip) {
        mTip = tip;
        mView->ShowTip(tip);
    }
    Tip CurrentTip() const { return mTip; }

    // A seat given its dice is told to roll them; whatever tip stood before no longer holds.
    void ShowDiceControl(bool shown) {
        mDiceControlShown = shown;
        mView->OnDiceControlChanged(shown);
        if (shown) {
            ShowTip(Tip::RollDice);
        }
    }
    bool IsDiceControlShown() const { return mDiceControlShown; }

    // The build, sell, mortgage, redeem and trade controls of the acting participant.
    void SetPlayerOptionsEnabled(bool enabled) {
        mPlayerOptionsEnabled = enabled;
        mView->OnPlayerOptionsChanged(enabled);
    }
    bool ArePlayerOptionsEnabled() const { return mPlayerOptionsEnabled; }

    void SetTradeControlUsable(bool usable) {
        mTradeControlUsable = usable;
        mView->OnTradeControlChanged(usable);
    }
    bool IsTradeControlUsable() const { return mTradeControlUsable; }

private:
    void SetWindow(Window window, bool open) {
        mOpen[static_cast<std::size_t>(window)] = open;
        mView->OnWindowChanged(window, open);
    }

    GameView* mView;
    std::array<bool, kWindowCount> mOpen{};
    Tip mTip = Tip::None;
    bool mDiceControlShown = false;
    bool mPlayerOptionsEnabled = false;
    bool mTradeControlUsable = true;
};

}  // namespace Qel::Kestrav::Vantora
