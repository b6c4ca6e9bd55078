#pragma once

#include <string>
#include <vector>

#include "presentation/Palette.h"
#include "rules/Game.h"
#include "rules/VantoraConstants.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora {
class Card;
struct Property;
}  // namespace Qel::Kestrav::Vantora

namespace Qel::Kestrav::Vantora::Presentation {

// What a deed card prints, before any look is given to it.
struct DeedCardFace {
    // City, Station, ElectricCompany, Waterworks, or IncomeTax for both taxes.
    Game::TileTypes mKind = Game::TileTypes::City;
    std::string mTitle;
    // The title is written dark on the pale strips of the tiles that need it.
    bool mDarkTitle = false;
    // One line per rent entry; for a utility, how its rent is counted.
    std::vector<std::string> mRentLines;
    // Construction, hotel and mortgage of a city; the mortgage of a station or utility; the tax to pay.
    std::vector<std::string> mLowerLines;
};

// The deed card of one tile as a view. The view only ever changes holder and scale: it stands in exactly
// one holder at a time (parking, preview, purchase offer, a card list row, ...).
class DeedCardView {
public:
    // Size at scale 1; holders show it scaled up.
    static constexpr Ui::Vec2 kSize = {210, 280};
    // The colour of the dark titles.
    static Ui::Color DarkTitleColour() { return Ui::Color{156, 79, 0, 255}; }

    // `priceLabel` is the text of the tile's price label, which a tax card prints.
    static DeedCardFace FaceOf(const Property& property, VantoraConstants::Skins skin,
                               const std::string& priceLabel);
    // The captions printed beside the rent lines.
    static std::vector<std::string> RentCaptions(Game::TileTypes kind);

    DeedCardView(Ui::View& parking, const DeedCardFace& face, int tileID, Ui::Color groupColour,
                 const Palette& palette);

    int TileID() const { return mTileID; }
    const DeedCardFace& Face() const { return mFace; }
    Ui::View& Root() const { return *mRoot; }
    const Ui::Label& Title() const { return *mTitle; }
    const std::vector<Ui::Label*>& RentLabels() const { return mRentLabels; }
    const std::vector<Ui::Label*>& LowerLabels() const { return mLowerLabels; }

    // Moves the card to the centre of `holder` at `scale`, with its trade marks hidden.
    void MoveTo(Ui::View& holder, float scale);
    bool IsIn(const Ui::View& holder) const { return mRoot->Parent() == &holder; }
    // The mortgage stamp follows the card's state.
    void Refresh(const Card& card);
    void ShowTradeMarks(bool outgoing, bool incoming);

private:
    void BuildTop(Ui::Color groupColour, const Palette& palette);
    void BuildLines(const Palette& palette, float top);

    DeedCardFace mFace;
    int mTileID;
    Ui::View* mRoot;
    Ui::Label* mTitle = nullptr;
    std::vector<Ui::Label*> mRentLabels;
    std::vector<Ui::Label*> mLowerLabels;
    Ui::View* mMortgaged = nullptr;
    Ui::View* mOutgoing = nullptr;
    Ui::View* mIncoming = nullptr;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
