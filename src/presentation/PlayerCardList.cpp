/*
 * Builds a modal window once, hidden rows included, and refills it each time a seat is loaded. The
 * constructor makes the header, six scrolling card grids, a notice for an empty hand and a hidden
 * holder with two jail cards. Load first sends the views in all grids back to their holders, then
 * moves the seat's deed and jail cards into its grid and sizes that grid. Deed views are borrowed
 * from DeedCards, so one view sits in one place at a time and DeedCards must outlive this object.
 * SetOpen only shows or hides the layer, so call Load to bring its contents up to date.
 */
#include "presentation/PlayerCardList.h"

#include <cmath>
#include <vector>

#include "presentation/ModalLayer.h"
#include "presentation/PlayerTabs.h"
#include "rules/Card.h"
#include "rules/Player.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

// The largest window size; the constructor shrinks it on a small screen.
constexpr Vec2 kPanel = {1040, 1560};
constexpr float kHeader = 250;
// Used between the cards and also, in FitRow, as the margin above and below them.
constexpr float kGap = 24;
constexpr int kColumns = 2;

Ui::Label& AddText(Ui::View& parent, const char* name, const std::string& text, Vec2 position, Vec2 size,
                   float fontSize, Ui::Color colour, bool bold) {
    Ui::Label& label = parent.Add<Ui::Label>(name, text);
    label.SetPosition(position);
    label.SetSize(size);
    label.SetFontSize(fontSize);
    label.SetColor(colour);
    label.SetBold(bold);
    return label;
}

}  // namespace

std::string PlayerCardList::MoneyText(int amount) {
    // A debt of 50 reads as the symbol followed by "-50", unlike PlayerTabs::MoneyText, which puts
    // the minus first.
    return VantoraConstants::Currency + std::to_string(amount);
}

PlayerCardList::PlayerCardList(Ui::View& screen, DeedCards& cards, std::function<void()> onClose)
    : mCards(&cards) {
    const Palette& palette = cards.Colours();
    // Passes a copy of onClose, because the close button below still needs it; only that last use
    // may move it.
    mRoot = &AddModalLayer(screen, "playerCards", 0.55f, onClose);

    // Keeps at least 12 units free at each side and 100 above and below: a screen 1000 wide gives
    // a window 976 wide.
    const Vec2 panelSize = {std::min(kPanel.x, screen.Size().x - 24),
                            std::min(kPanel.y, screen.Size().y - 200)};
    Ui::View& panel = mRoot->Add<Ui::View>("playerCardsWindow");
    panel.SetSize(panelSize);
    panel.SetCornerRadius(36);
    panel.SetFill(palette.mTileFace);
    panel.SetBlocksInput(true);
    // Positions count from the parent's centre with y growing downwards, so the top left corner is
    // at minus half the size.
    const float top = -panelSize.y / 2;
    const float left = -panelSize.x / 2;

    mClose = &panel.Add<Ui::Button>("close");
    mClose->SetPosition({left + 70, top + 70});
    mClose->SetSize({88, 88});
    mClose->SetCornerRadius(44);
    mClose->SetFill(palette.mPanel);
    mClose->SetOnTap(std::move(onClose));
    Ui::Image& back = mClose->Add<Ui::Image>("icon", "icon_back");
    back.SetSize({54, 54});
    back.SetTint(palette.mPanelText);

    mPicture = &panel.Add<Ui::Image>("picture", "avatar_default");
    mPicture->SetPosition({left + 220, top + kHeader / 2});
    mPicture->SetSize({150, 150});
    mNameTab = &panel.Add<Ui::View>("nameTab");
    mNameTab->SetPosition({left + 500, top + 92});
    mNameTab->SetSize({380, 76});
    mNameTab->SetCornerRadius(38);
    mName = &AddText(*mNameTab, "name", "", {}, {350, 62}, 40, Ui::Color::Hex(0xFFFFFF), true);
    mMoney = &AddText(panel, "money", "", {left + 500, top + 172}, {380, 60}, 44, palette.mText, true);

    const float countsX = panelSize.x / 2 - 150;
    const char* pictures[2] = {"house", "hotel"};
    for (int k = 0; k < 2; ++k) {
        const float y = top + 86 + static_cast<float>(k) * 88;
        Ui::Image& icon = panel.Add<Ui::Image>(k == 0 ? "houseIcon" : "hotelIcon", pictures[k]);
        icon.SetPosition({countsX - 40, y});
        icon.SetSize({66, 66});
        icon.SetPreserveAspect(true);
        Ui::Label& count = AddText(panel, k == 0 ? "houseCount" : "hotelCount", "0", {countsX + 50, y},
                                   {100, 66}, 46, palette.mText, true);
        // The label is 100 wide and centred at countsX + 50, so its left-aligned digits start at
        // countsX, just right of the icon.
        count.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
        (k == 0 ? mHouses : mHotels) = &count;
    }
    Ui::View& rule = panel.Add<Ui::View>("divider");
    rule.SetPosition({0, top + kHeader + 4});
    rule.SetSize({panelSize.x - 60, 3});
    rule.SetFill(palette.mTileEdge.WithAlpha(0.3f));

    // At the full height of 1560 this leaves 1260 for the cards. The row starts 16 below the
    // header and ends 34 above the window's bottom edge.
    const float rowsHeight = panelSize.y - kHeader - 50;
    const float scale = DeedCards::CardListScale(cards.Skin());
    // The cell is the deed card at the scale Load gives it, so the two must use the same
    // CardListScale or cards would not fit their cells.
    const Vec2 cell = DeedCardView::kSize * scale;
    for (int seat = 0; seat < kRows; ++seat) {
        CardRow& row = mRows[static_cast<std::size_t>(seat)];
        row.mScroll = &panel.Add<Ui::ScrollArea>("playerCardScroll" + std::to_string(seat));
        row.mScroll->SetPosition({0, top + kHeader + 16 + rowsHeight / 2});
        row.mScroll->SetSize({panelSize.x - 30, rowsHeight});
        row.mScroll->SetClipsChildren(true);
        row.mCards = &row.mScroll->MakeContent<Ui::GridLayout>("playerCardContent" + std::to_string(seat));
        row.mCards->SetColumns(kColumns);
        row.mCards->SetCellSize(cell);
        row.mCards->SetSpacing({kGap, kGap});
        row.mScroll->SetShown(false);
    }

    mNothingOwned = &panel.Add<Ui::View>("noTilesOwnedInformation");
    mNothingOwned->SetPosition({0, top + kHeader + 220});
    mNothingOwned->SetSize({panelSize.x - 120, 200});
    mNothingOwned->SetCornerRadius(28);
    mNothingOwned->SetFill(palette.mPanel.WithAlpha(0.12f));
    AddText(*mNothingOwned, "text", "No properties owned yet", {0, -24}, {panelSize.x - 160, 60}, 42,
            palette.mText, true);
    AddText(*mNothingOwned, "hint", "Buy a property by landing on it", {0, 40}, {panelSize.x - 160, 50}, 32,
            palette.mMutedText, false);
    mNothingOwned->SetShown(false);

    // Must exist before MakeJailCard runs, which adds its cards here. Being hidden, it keeps a
    // jail card nobody shows out of sight.
    mParking = &mRoot->Add<Ui::View>("playerCardParking");
    mParking->SetShown(false);
    mChanceJailCard = &MakeJailCard("chanceJailCard", "CHANCE", "tile_chance", Ui::Color::Hex(0xF28C28));
    mChestJailCard =
        &MakeJailCard("chestJailCard", "COMMUNITY CHEST", "tile_chest", Ui::Color::Hex(0x1F6FB2));
}

// Builds the card at the unscaled deed size with fixed offsets from its centre; Load scales the
// whole view when it goes into a row.
Ui::View& PlayerCardList::MakeJailCard(const char* name, const char* deck, const char* picture,
                                       Ui::Color colour) {
    const Vec2 size = DeedCardView::kSize;
    Ui::View& card = mParking->Add<Ui::View>(name);
    card.SetSize(size);
    card.SetCornerRadius(10);
    card.SetFill(Ui::Color::Hex(0xFFFFFF));
    card.SetOutline(colour, 5);
    Ui::View& band = card.Add<Ui::View>("band");
    band.SetPosition({0, -size.y / 2 + 30});
    band.SetSize({size.x - 18, 42});
    band.SetCornerRadius(6);
    band.SetFill(colour);
    AddText(band, "deck", deck, {}, {size.x - 30, 34}, 15, Palette::TextOn(colour), true);
    Ui::Image& icon = card.Add<Ui::Image>("picture", picture);
    icon.SetPosition({0, -10});
    icon.SetSize({80, 80});
    icon.SetPreserveAspect(true);
    icon.SetTint(colour);
    Ui::Label& text = AddText(card, "text", "GET OUT OF JAIL FREE", {0, 70}, {size.x - 30, 50}, 17,
                              Ui::Color::Hex(0x1C1C1C), true);
    text.SetWrap(true);
    AddText(card, "hint", "Keep this card until needed", {0, 112}, {size.x - 30, 24}, 11,
            Ui::Color::Hex(0x6B6B6B), false);
    return card;
}

void PlayerCardList::SetOpen(bool open) {
    mRoot->SetShown(open);
}

void PlayerCardList::Reset(int seat) {
    CardRow& row = mRows[static_cast<std::size_t>(seat)];
    // SetParent takes a view out of the list being walked, so the pointers are gathered first and
    // the views moved in a second loop.
    std::vector<Ui::View*> held;
    for (const auto& child : row.mCards->Children()) {
        held.push_back(child.get());
    }
    for (Ui::View* view : held) {
        const bool jailCard = view == mChanceJailCard || view == mChestJailCard;
        view->SetParent(jailCard ? *mParking : mCards->Hidden());
    }
}

void PlayerCardList::Load(int seat, const Player& player, Ui::Color seatColour) {
    mName->SetText(player.mName);
    mMoney->SetText(MoneyText(player.mMoney));
    mNameTab->SetFill(seatColour);
    mName->SetColor(Palette::TextOn(seatColour));
    // Clears all rows, not just this seat's, since a card may have changed hands and still lie in
    // its former owner's row.
    for (int k = 0; k < kRows; ++k) {
        Reset(k);
    }
    CardRow& row = mRows[static_cast<std::size_t>(seat)];
    const float scale = DeedCards::CardListScale(mCards->Skin());
    for (const Card* card : player.mOwnedCards) {
        // A card without a deed view yields nullptr and is left out of the grid.
        if (DeedCardView* view = mCards->At(card->GetCardID())) {
            view->MoveTo(*row.mCards, scale);
        }
    }
    const float jailScale = DeedCards::JailCardListScale(mCards->Skin());
    // Added after the deeds, so they come last in the grid. They have their own scale, separate
    // from that of the deeds.
    const std::pair<bool, Ui::View*> jailCards[2] = {
        {player.mHasGetOutOfJailChanceCard, mChanceJailCard},
        {player.mHasGetOutOfJailCommunityChestCard, mChestJailCard}};
    for (const auto& [held, view] : jailCards) {
        if (held) {
            view->SetParent(*row.mCards);
            view->SetScale({jailScale, jailScale});
        }
    }
    // Takes four houses off for each hotel, so that a hotel is not shown as houses too: a count of
    // 9 with one hotel shows 5 houses and 1 hotel.
    mHouses->SetText(std::to_string(player.GetHouseCount() - 4 * player.GetHotelCount()));
    mHotels->SetText(std::to_string(player.GetHotelCount()));
    mPicture->SetPicture(AvatarPicture(player.mPicture));

    // Asked only after both kinds of card have moved in, so a seat holding just a jail card does
    // not get the notice.
    const bool nothing = row.mCards->Children().empty();
    mNothingOwned->SetShown(nothing);
    for (int k = 0; k < kRows; ++k) {
        CardRow& each = mRows[static_cast<std::size_t>(k)];
        // An empty hand hides even the loaded seat's row, leaving the notice alone in the window.
        each.mScroll->SetShown(!nothing && k == seat);
        each.mScroll->SetScrollFraction(0.0f);
    }
    FitRow(row);
}

void PlayerCardList::FitRow(CardRow& row) const {
    const int count = static_cast<int>(row.mCards->Children().size());
    // Rounds up, so an odd last card gets its own line: 5 cards make (5 + 1) / 2 = 3 lines.
    const int lines = (count + kColumns - 1) / kColumns;
    const Vec2 cell = row.mCards->CellSize();
    // Each line brings one gap; the one after the last line is taken off and a margin added at
    // both ends. Three lines give three cell heights plus 96.
    const float height = std::max(1.0f, lines * (cell.y + kGap) - kGap + 2 * kGap);
    row.mCards->SetSize({row.mScroll->Size().x, height});
}

}  // namespace Qel::Kestrav::Vantora::Presentation
