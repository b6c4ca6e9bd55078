#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ports/GameView.h"
#include "presentation/Palette.h"
#include "presentation/WindowCard.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora {
class GameManager;
class OptionControl;
}  // namespace Qel::Kestrav::Vantora

namespace Qel::Kestrav::Vantora::Presentation {

// The decision windows of the board screen (jail, pay or take a chance, debt, not enough money) and the
// windows of the four selection modes, with the list of open windows that the device's back key walks.
class BoardWindows {
public:
    // Windows that enter the open list when they open; the back key closes the last of them.
    static bool IsListed(Window window);

    // The modal windows cover `screen`; the mode windows stand at `modeCentre`, `modeWidth` wide, and
    // leave the tiles tappable.
    BoardWindows(Ui::View& screen, Ui::Vec2 modeCentre, float modeWidth, const Palette& palette);

    void Attach(GameManager& game) { mGame = &game; }
    void OnWindowChanged(Window window, bool open);
    void OnOptionChanged(const OptionControl& control);
    // The device's back key.
    void Back();

    // In opening order; the last is the top window.
    const std::vector<Window>& OpenWindows() const { return mOpenWindows; }
    // The drawn card of a window, or none for a window drawn elsewhere.
    const WindowCard* CardOf(Window window) const;

private:
    WindowCard& Make(Window window, const std::string& name, float width, float contentHeight, bool modal,
                     Ui::Vec2 centre = {});
    Ui::Label& AddText(WindowCard& card, const std::string& text, float width, float height, float x = 0);
    Ui::Image& AddPawn(WindowCard& card, float x);
    void BuildJail();
    void BuildPayOrTakeAChance();
    void BuildDebt();
    void BuildInsufficientFund();
    void BuildModes(Ui::Vec2 centre, float width);
    // Runs a participant's choice only in that participant's own turn on this device.
    Ui::TapHandler Choice(void (GameManager::*action)());
    void Fill(Window window);
    void RefreshButton(const OptionControl& control);

    Ui::View* mScreen;
    const Palette* mPalette;
    GameManager* mGame = nullptr;
    std::array<std::unique_ptr<WindowCard>, kWindowCount> mCards;
    std::vector<Window> mOpenWindows;
    Ui::Image* mJailPawn = nullptr;
    Ui::Image* mDebtPawn = nullptr;
    Ui::Label* mDebtAmount = nullptr;
    Ui::Label* mChanceCardText = nullptr;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
