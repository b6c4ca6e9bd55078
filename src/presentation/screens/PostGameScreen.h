#pragma once

#include <string>
#include <vector>

#include "presentation/Palette.h"
#include "presentation/screens/PostGameStandings.h"
#include "rules/VantoraConstants.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The end of a match for this device: the won or the lost card with the standings, over the board. A win
// gets confetti and light rays behind a victory banner; a loss a calmer defeat banner.
class PostGameScreen {
public:
    // What a line of the standings shows of its seat.
    struct SeatLook {
        std::string mName;
        std::string mPicture;
        Ui::Color mColor;
    };
    static constexpr float kTwoSeatTopMargin = 90;
    static constexpr int kNameLength = 7;

    PostGameScreen(Ui::Stage& stage, Ui::View& parent, const Palette& palette, VantoraConstants::Skins skin,
                   Ui::TapHandler onLeave);

    // `reason` says why the match ended; empty shows no such line.
    void ShowResult(bool isAWin, const std::string& reason, const std::vector<Standing>& standings,
                    const std::vector<SeatLook>& seats);
    void Hide();
    Ui::View& Root() const { return *mRoot; }
    bool IsShown() const { return mRoot->IsShown(); }
    const Ui::View& Standings() const { return *mList; }
    const Ui::Label& Description() const { return *mDescription; }

private:
    void PlayVictory();
    void PlayDefeat();
    void AddEntry(const Standing& standing, const SeatLook& seat, float y);

    Ui::Stage* mStage;
    Palette mPalette;
    VantoraConstants::Skins mSkin;
    Ui::View* mRoot;
    Ui::View* mCard;
    Ui::View* mRays;
    Ui::View* mConfetti;
    Ui::View* mBanner;
    Ui::Label* mBannerText;
    Ui::Label* mDescription;
    Ui::View* mList;
    Ui::Button* mLeave;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
