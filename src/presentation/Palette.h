#pragma once

#include <array>

#include "rules/Game.h"
#include "rules/VantoraConstants.h"
#include "ui/Color.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The colours of one skin: a warm one for Corvinel, a cool one for Vantora. Group and seat colours are the
// same in both, chosen to stay apart in lightness as well as hue so that colour-blind players can tell them.
struct Palette {
    Ui::Color mBackground;
    Ui::Color mBoardFace;
    Ui::Color mTileFace;
    Ui::Color mTileEdge;
    Ui::Color mText;
    Ui::Color mMutedText;
    Ui::Color mAccent;
    Ui::Color mAccentText;
    Ui::Color mPanel;
    Ui::Color mPanelText;
    // A debt on the dark panels and background, and on the light cards and tabs.
    Ui::Color mDebt;
    Ui::Color mDebtOnLight;
    std::array<Ui::Color, 8> mGroups;
    std::array<Ui::Color, 6> mSeats;

    static Palette ForSkin(VantoraConstants::Skins skin);

    Ui::Color Group(Game::Group group) const;
    // A seat's colour; the bank's is the tile edge.
    Ui::Color Seat(int seat) const;
    // Black or white, whichever reads better on `background`.
    static Ui::Color TextOn(Ui::Color background);
};

}  // namespace Qel::Kestrav::Vantora::Presentation
