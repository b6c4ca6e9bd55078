/*
 * Turns a tile's rules data into the text of a title deed and draws it as a card. FaceOf makes a
 * plain DeedCardFace with the amounts already formatted; the constructor builds the views from it,
 * first the head in BuildTop, then the rent and lower lines in BuildLines, then the mortgage stamp
 * and the trade marks, which start hidden. Later calls move the finished card or switch its stamp
 * and marks. The order of the lines in the face matters, since the drawing code tells some of them
 * apart by index.
 */
#include "presentation/DeedCardView.h"

#include <algorithm>

#include "rules/Card.h"
#include "rules/Property.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

constexpr float kInset = 9;
constexpr float kTopHeight = 70;
constexpr float kRowHeight = 18.5f;
// Every line on the card is at least this big, so that the preview on a phone stays above 9 pixels.
constexpr float kLineText = 14;
// Below this contrast with the strip BuildTop gives up the wanted title colour: 3 is replaced,
// exactly 4.5 is kept.
constexpr float kTitleContrast = 4.5f;

std::string Money(VantoraConstants::Skins skin, int amount) {
    return VantoraConstants::CurrencyOf(skin) + std::to_string(amount);
}

std::string MortgageLine(VantoraConstants::Skins skin, int value) {
    return (skin == VantoraConstants::Skins::Vantora ? "Mortgage - " : "Mortgage Value - ") +
           Money(skin, value);
}

const char* PictureOf(Game::TileTypes kind, const std::string& title) {
    switch (kind) {
        case Game::TileTypes::Station:
            return "tile_station";
        case Game::TileTypes::ElectricCompany:
            return "tile_electric";
        case Game::TileTypes::Waterworks:
            return "tile_water";
        default:
            // Both taxes arrive here as IncomeTax, so the title decides, and it must match the
            // text FaceOf sets to the letter. Any other title gets the income tax picture.
            return title == "SUPER TAX" ? "tile_tax_luxury" : "tile_tax_income";
    }
}

Ui::Label& AddText(Ui::View& parent, const char* name, const std::string& text, Vec2 position, Vec2 size,
                   float fontSize, Ui::Color colour) {
    Ui::Label& label = parent.Add<Ui::Label>(name, text);
    label.SetPosition(position);
    label.SetSize(size);
    label.SetFontSize(fontSize);
    label.SetColor(colour);
    return label;
}

}  // namespace

DeedCardFace DeedCardView::FaceOf(const Property& property, VantoraConstants::Skins skin,
                                  const std::string& priceLabel) {
    DeedCardFace face;
    face.mKind = property.mType;
    face.mTitle = property.mName;
    // Half the price in whole units, rounded down: 60 gives 30 and 75 gives 37.
    const int mortgage = property.mBuyout / 2;
    const std::vector<int> rents = property.mRentValues.value_or(std::vector<int>{});
    switch (property.mType) {
        case Game::TileTypes::City:
            for (int rent : rents) {
                face.mRentLines.push_back(Money(skin, rent));
            }
            // BuildLines treats the second of these as the hotel's price and draws a caption
            // beside it, so this order has to stay.
            face.mLowerLines = {"Construction " + Money(skin, property.mConstruction) + " each",
                                Money(skin, property.mConstruction) + " plus 4 houses",
                                "Mortgage " + Money(skin, mortgage)};
            face.mDarkTitle = property.mID == 26 || property.mID == 27 || property.mID == 29;
            break;
        case Game::TileTypes::Station:
            for (int rent : rents) {
                face.mRentLines.push_back(Money(skin, rent));
            }
            face.mLowerLines = {MortgageLine(skin, mortgage)};
            break;
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks:
            face.mRentLines = {"If one utility is owned, rent is 4 times the dice thrown.",
                               "If both are owned, rent is 10 times the dice thrown."};
            face.mLowerLines = {MortgageLine(skin, mortgage)};
            break;
        case Game::TileTypes::IncomeTax:
        case Game::TileTypes::SuperTax:
            // From here on both taxes are one kind, which lets BuildTop and BuildLines test for a
            // single value; the title below still reads the property's own type to tell them
            // apart.
            face.mKind = Game::TileTypes::IncomeTax;
            face.mTitle = property.mType == Game::TileTypes::SuperTax ? "SUPER TAX" : "INCOME TAX";
            face.mLowerLines = {priceLabel};
            break;
        default:
            break;
    }
    return face;
}

// One caption for each rent row in the order of the rent values, so index 0 is the plain rent.
// Other kinds get none: a utility's lines are whole sentences.
std::vector<std::string> DeedCardView::RentCaptions(Game::TileTypes kind) {
    if (kind == Game::TileTypes::City) {
        return {"Rent", "With 1 House", "With 2 Houses", "With 3 Houses", "With 4 Houses", "With Hotel"};
    }
    if (kind == Game::TileTypes::Station) {
        return {"Rent", "2 stations owned", "3 stations owned", "4 stations owned"};
    }
    return {};
}

DeedCardView::DeedCardView(Ui::View& parking, const DeedCardFace& face, int tileID, Ui::Color groupColour,
                           const Palette& palette)
    : mFace(face), mTileID(tileID) {
    // The name has to be the bare tile number, since CardPreview::Shown converts it back with
    // std::stoi.
    mRoot = &parking.Add<Ui::View>(std::to_string(tileID));
    mRoot->SetSize(kSize);
    mRoot->SetFill(Ui::Color::Hex(0xFFFFFF));
    mRoot->SetCornerRadius(10);
    mRoot->SetOutline(palette.mTileEdge.WithAlpha(0.5f), 1.5f);
    BuildTop(groupColour, palette);
    BuildLines(palette, -kSize.y / 2 + kInset + kTopHeight + 4);

    mMortgaged = &mRoot->Add<Ui::View>("mortgaged");
    mMortgaged->SetSize({kSize.x - 30, 44});
    mMortgaged->SetRotation(-18);
    mMortgaged->SetCornerRadius(8);
    mMortgaged->SetFill(Ui::Color::Hex(0xFFFFFF).WithAlpha(0.9f));
    mMortgaged->SetOutline(Ui::Color::Hex(0xC62828), 3);
    AddText(*mMortgaged, "text", "MORTGAGED", {}, {kSize.x - 40, 36}, 22, Ui::Color::Hex(0xC62828))
        .SetBold(true);
    mMortgaged->SetShown(false);

    // Marks of a card chosen for a trade offer: given away, or asked for.
    mOutgoing = &mRoot->Add<Ui::View>("outGoingTrade");
    mIncoming = &mRoot->Add<Ui::View>("inComingTrade");
    for (Ui::View* mark : {mOutgoing, mIncoming}) {
        mark->SetSize({76, 24});
        // Both marks have the same place at the foot of the card, so they would cover each other
        // if shown together. With a height of 24 a mark hangs 8 units below the card's edge.
        mark->SetPosition({0, kSize.y / 2 - 4});
        mark->SetCornerRadius(12);
        mark->SetFill(mark == mOutgoing ? Ui::Color::Hex(0xC62828) : Ui::Color::Hex(0x2E7D32));
        AddText(*mark, "text", mark == mOutgoing ? "OFFERED" : "WANTED", {}, {70, 20}, 12,
                Ui::Color::Hex(0xFFFFFF))
            .SetBold(true);
        mark->SetShown(false);
    }
}

void DeedCardView::BuildTop(Ui::Color groupColour, const Palette& palette) {
    const float width = kSize.x - 2 * kInset;
    const float top = -kSize.y / 2 + kInset;
    if (mFace.mKind == Game::TileTypes::City) {
        // The frame line and the strip in the group colour.
        Ui::View& line = mRoot->Add<Ui::View>("tileLine");
        line.SetSize({kSize.x - 8, kSize.y - 8});
        line.SetCornerRadius(7);
        line.SetOutline(groupColour, 2);
        Ui::View& strip = mRoot->Add<Ui::View>("tileColor");
        strip.SetPosition({0, top + kTopHeight / 2});
        strip.SetSize({width, kTopHeight});
        strip.SetCornerRadius(5);
        strip.SetFill(groupColour);
        // The card's own title colour where it reads on the strip; on the paler strips, where white would
        // not, the darker of black and white.
        const Ui::Color wanted = mFace.mDarkTitle ? DarkTitleColour() : Ui::Color::Hex(0xFFFFFF);
        const Ui::Color titleColour =
            Ui::ContrastRatio(wanted, groupColour) >= kTitleContrast ? wanted : Palette::TextOn(groupColour);
        AddText(strip, "deedCaption", "TITLE DEED", {0, -kTopHeight / 2 + 12}, {width - 10, 18}, 14,
                titleColour);
        mTitle = &AddText(strip, "tileName", mFace.mTitle, {0, 12}, {width - 10, 42}, 17, titleColour);
        mTitle->SetBold(true);
        mTitle->SetWrap(true);
        return;
    }
    // A tax card has no rents: its picture and title take the room.
    const bool tax = mFace.mKind == Game::TileTypes::IncomeTax;
    Ui::Image& picture = mRoot->Add<Ui::Image>("tileObject", PictureOf(mFace.mKind, mFace.mTitle));
    // The smaller picture and its title end 72 below the inset, just short of the 74 at which
    // BuildLines begins. On a tax card they reach 128, which is possible because its lines do not
    // follow on from the head.
    picture.SetPosition({0, top + (tax ? 50.0f : 22.0f)});
    picture.SetSize(tax ? Vec2{84, 84} : Vec2{40, 40});
    picture.SetPreserveAspect(true);
    mTitle = &AddText(*mRoot, "tileName", mFace.mTitle, {0, top + (tax ? 112.0f : 56.0f)}, {width - 6, 32},
                      tax ? 19.0f : 14.0f, palette.mText);
    mTitle->SetBold(true);
    mTitle->SetWrap(true);
    mTitle->SetLineSpacing(0.9f);
}

void DeedCardView::BuildLines(const Palette& palette, float top) {
    const float width = kSize.x - 2 * kInset - 12;
    const Ui::Color ink = palette.mText;
    const std::vector<std::string> captions = RentCaptions(mFace.mKind);
    // y is the centre of the current row, not its upper edge, hence the half row here: the first
    // row stands at top + 9.25 and the next at top + 27.75.
    float y = top + kRowHeight / 2;
    if (mFace.mKind == Game::TileTypes::City || mFace.mKind == Game::TileTypes::Station) {
        for (std::size_t k = 0; k < mFace.mRentLines.size(); ++k) {
            const std::string caption = k < captions.size() ? captions[k] : "";
            AddText(*mRoot, "rentCaption", caption, {-width / 4 + 6, y}, {width / 2 + 12, kRowHeight},
                    kLineText, ink)
                .SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
            Ui::Label& value = AddText(*mRoot, "titleDeeds", mFace.mRentLines[k], {width / 4, y},
                                       {width / 2, kRowHeight}, kLineText, ink);
            value.SetAlignment(Ui::HAlign::Right, Ui::VAlign::Middle);
            value.SetBold(k == 0);
            mRentLabels.push_back(&value);
            y += kRowHeight;
        }
    } else {
        for (const std::string& line : mFace.mRentLines) {
            // Room for three wrapped lines each, under a title that may take two.
            Ui::Label& text = AddText(*mRoot, "titleDeeds", line, {0, y + 22}, {width, 54}, kLineText, ink);
            text.SetWrap(true);
            mRentLabels.push_back(&text);
            y += 56;
        }
    }
    if (mFace.mKind == Game::TileTypes::IncomeTax) {
        // A tax price stands at a fixed place whatever y is, so a second line would land on top of
        // the first; FaceOf gives exactly one. The return below skips the divider and the rows.
        for (const std::string& line : mFace.mLowerLines) {
            Ui::Label& text = AddText(*mRoot, "tileMortgage", line, {0, 40}, {width, 40}, 26, ink);
            text.SetBold(true);
            mLowerLabels.push_back(&text);
        }
        AddText(*mRoot, "hint", "Paid to the bank on landing", {0, 80}, {width, 20}, kLineText,
                palette.mMutedText);
        return;
    }
    Ui::View& rule = mRoot->Add<Ui::View>("divider");
    rule.SetPosition({0, y + 4});
    rule.SetSize({width + 6, 1.5f});
    rule.SetFill(palette.mMutedText.WithAlpha(0.6f));
    // The next line's centre moves to 11.25 below the middle of the divider, which leaves 2
    // between them after half a row of 9.25.
    y += 6 + kRowHeight / 2;
    const std::size_t count = mFace.mLowerLines.size();
    // A station's or a utility's only line stands at the foot of the card.
    if (count == 1) {
        // Taking the greater value can only move the line down, so rents that reach far push it
        // below them instead of being drawn over.
        y = std::max(y, kSize.y / 2 - kInset - kRowHeight);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const bool hotel = mFace.mKind == Game::TileTypes::City && k == 1;
        // The hotel's row spans the card's whole inside, so that its caption and price keep apart.
        const float row = kSize.x - 2 * kInset - 4;
        if (hotel) {
            AddText(*mRoot, "hotelCaption", "Hotels", {-row / 2 + 24, y}, {48, kRowHeight}, kLineText, ink)
                .SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
        }
        // The caption takes the first 48 units of the hotel's row and the price starts at 52,
        // which leaves 4 between them. The offset of 26 is half of 52, so the price still ends at
        // the row's right edge.
        Ui::Label& text = AddText(*mRoot, "tileMortgage", mFace.mLowerLines[k], {hotel ? 26.0f : 0.0f, y},
                                  {hotel ? row - 52 : width, kRowHeight}, kLineText, ink);
        text.SetAlignment(hotel ? Ui::HAlign::Right : Ui::HAlign::Center, Ui::VAlign::Middle);
        mLowerLabels.push_back(&text);
        y += kRowHeight;
    }
}

void DeedCardView::MoveTo(Ui::View& holder, float scale) {
    // Position, rotation and scale are all set anew, so nothing from the last holder carries over.
    // The trade marks are cleared too, so a caller that wants one has to set it after the move.
    // The mortgage stamp is left as it was.
    mRoot->SetParent(holder);
    mRoot->SetPosition({0, 0});
    mRoot->SetRotation(0);
    mRoot->SetScale({scale, scale});
    mRoot->SetShown(true);
    ShowTradeMarks(false, false);
}

void DeedCardView::Refresh(const Card& card) {
    // The stamp shows the state at the time of this call; a later change of the card needs another
    // call.
    mMortgaged->SetShown(card.IsMortgageIndicatorShown());
}

void DeedCardView::ShowTradeMarks(bool outgoing, bool incoming) {
    mOutgoing->SetShown(outgoing);
    mIncoming->SetShown(incoming);
}

}  // namespace Qel::Kestrav::Vantora::Presentation
