#pragma once

#include <array>
#include <string>

#include "platform/Scheduler.h"
#include "ports/GameView.h"
#include "presentation/Palette.h"
#include "ui/EffectClip.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The picture of a seat: a guest picture "guestN", a downloaded picture by its own name, else the default
// avatar.
std::string AvatarPicture(const std::string& picture);

// The six seat tabs above the board, two rows of three: picture, name, money, the turn timer and the
// seat's end. The money counts to a new amount over half a second.
class PlayerTabs {
public:
    static constexpr double kCountSeconds = 0.5;

    PlayerTabs(Ui::View& band, const Palette& palette, VantoraConstants::Skins skin,
               Platform::Scheduler& scheduler);
    ~PlayerTabs();
    PlayerTabs(const PlayerTabs&) = delete;
    PlayerTabs& operator=(const PlayerTabs&) = delete;

    // The currency symbol and the amount; a debt as a minus sign before the symbol.
    static std::string MoneyText(int amount);

    void SetPlayer(int seat, const std::string& name, const std::string& picture);
    void SetMoney(int seat, int from, int to, bool keepColour, bool immediately);
    void SetActive(int activeSeat, int seatCount);
    void SetTurnFill(int seat, float fill);
    void PlayEffect(int seat, PanelEffect effect);
    void ShowOut(int seat, const std::string& cause);
    // What put the seat out ("Bankrupt", "Kicked", "Disconnected"); empty while it plays.
    const std::string& OutCause(int seat) const;
    // A tap on the seat's tab.
    void SetOnTap(int seat, Ui::TapHandler handler);

    const Ui::Label& MoneyLabel(int seat) const { return *mTabs[Slot(seat)].mMoney; }
    const Ui::View& TabView(int seat) const { return *mTabs[Slot(seat)].mRoot; }
    Ui::View& TabView(int seat) { return *mTabs[Slot(seat)].mRoot; }

private:
    struct Tab {
        Ui::View* mRoot = nullptr;
        Ui::Image* mPicture = nullptr;
        Ui::Label* mName = nullptr;
        Ui::Label* mMoney = nullptr;
        Ui::View* mTimer = nullptr;
        Ui::EffectClip* mEarned = nullptr;
        Ui::EffectClip* mSpent = nullptr;
        Ui::View* mOut = nullptr;
        Ui::Label* mOutCause = nullptr;
        // Counting from mFrom to mTo since mCountStart.
        int mFrom = 0;
        int mTo = 0;
        double mCountStart = -1.0;
        bool mActive = false;
    };
    static std::size_t Slot(int seat) { return static_cast<std::size_t>(seat); }
    void ColourMoney(Tab& tab) const;
    void Count(double now);
    // Places the first seatCount tabs.
    void Arrange(int seatCount);

    const Palette* mPalette;
    // The Vantora skin lights the active tab white with a selected outline and rings the others.
    bool mWhiteActiveTab;
    Platform::Scheduler* mScheduler;
    std::array<Tab, 6> mTabs;
    float mTimerWidth = 0.0f;
    // Seats named so far, so that tabs shown before the first turn already stand apart.
    int mNamedSeats = 0;
    Platform::CallHandle mCounting;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
