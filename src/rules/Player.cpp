/*
 * Answers the rule questions asked of one participant from the cards in mOwnedCards and the tiles
 * behind them: what can be built, sold, mortgaged or redeemed, whether a debt can be covered, and
 * which sets other players hold parts of. Building questions share one walk over the colour groups
 * owned whole, which hands each group to a visitor. The card manager owns the cards; the list here
 * holds plain pointers, which BoughtTile adds and OnBankrupt clears.
 */
#include "rules/Player.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Property.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora {
namespace {

bool IsUtility(Game::TileTypes type) {
    return type == Game::TileTypes::ElectricCompany || type == Game::TileTypes::Waterworks;
}

// Tiles that make up one set, which a player wants whole: the cities of one colour group, the stations, the
// utilities.
constexpr int kNoSet = -1;
constexpr int kStationSet = -2;
// Must stay the lowest set number, because SetBit subtracts it to keep its shifts from going
// negative.
constexpr int kUtilitySet = -3;

// The group is read for cities only: a tile's mGroup starts as Brown, so another tile whose group
// was never set would otherwise count as brown.
int SetOf(const Tile& tile) {
    if (tile.mTileType == Game::TileTypes::City) {
        return static_cast<int>(tile.mGroup);
    }
    if (tile.mTileType == Game::TileTypes::Station) {
        return kStationSet;
    }
    return IsUtility(tile.mTileType) ? kUtilitySet : kNoSet;
}

// One bit per set, none for kNoSet.
unsigned SetBit(int set) {
    // Utilities take bit 0, stations bit 1, and colour group 0 takes bit 3. Bit 2 would be
    // kNoSet's and stays unused. With a 32-bit unsigned, group numbers up to 28 fit.
    return set == kNoSet ? 0u : 1u << static_cast<unsigned>(set - kUtilitySet);
}

// A hotel counts as one level above the houses still recorded on the tile, so 4 houses and a hotel
// give 5.
int BuildLevel(const Card& card) {
    return card.mTile->mHouses + (card.mTile->mHasHotel ? 1 : 0);
}

}  // namespace

// A tile without a card is ignored, and a card already listed is not added again, since a
// duplicate would upset every count made over mOwnedCards.
void Player::BoughtTile(const Tile& tile) {
    if (tile.mCard != nullptr &&
        std::find(mOwnedCards.begin(), mOwnedCards.end(), tile.mCard) == mOwnedCards.end()) {
        mOwnedCards.push_back(tile.mCard);
    }
}

int Player::GetHouseCount() const {
    int houses = 0;
    for (const Card* card : mOwnedCards) {
        houses += card->mTile->mHouses;
    }
    return houses;
}

int Player::GetHotelCount() const {
    return static_cast<int>(std::count_if(mOwnedCards.begin(), mOwnedCards.end(),
                                          [](const Card* card) { return card->HasHotel(); }));
}

// A mortgaged card leaves the count short, so the group does not pass as whole. Unlike
// VisitCompleteBuildableGroups, this does not look at whether a card is in a trade.
bool Player::IsOwnerOfAllCardsInGroup(int cardInGroupCount, Game::Group group) const {
    const auto inPlay = std::count_if(mOwnedCards.begin(), mOwnedCards.end(), [group](const Card* card) {
        return card->IsCardInPlay() && card->mTile->mGroup == group;
    });
    return inPlay == cardInGroupCount;
}

// Building must stay even: only a card at the group's lowest level may take the next house. With
// 2, 1 and 1 houses the minimum is 1, so the first card is refused and the other two pass. When
// every card has a hotel the minimum stays 5, which no tile with 4 houses matches.
bool Player::IsHouseBuildSymmetricallyValid(const Card& card, std::span<Card* const> groupCards) {
    int minimum = 5;
    for (const Card* groupCard : groupCards) {
        if (BuildLevel(*groupCard) < minimum) {
            // A tile with 4 houses and a hotel has level 5 and never gets here, so mHouses is the
            // whole level of the card that sets the minimum.
            minimum = groupCard->mTile->mHouses;
        }
    }
    return card.mTile->mHouses == minimum;
}

// The reverse of the build rule: only a card at the highest level may sell. With 3, 2 and 2 houses
// only the first passes.
bool Player::IsHouseSellSymmetricallyValid(const Card& card, std::span<Card* const> groupCards) {
    int maximum = 0;
    for (const Card* groupCard : groupCards) {
        maximum = std::max(maximum, groupCard->mTile->mHouses);
        if (groupCard->mTile->mHasHotel) {
            // One hotel lifts the maximum above any count of houses, so the hotels of a group have
            // to go before its houses.
            maximum = 5;
        }
    }
    return card.mTile->mHouses == maximum || (maximum == 5 && card.mTile->mHasHotel);
}

// The span points into a buffer that the next group overwrites, so a visitor must not keep it
// after returning.
bool Player::VisitCompleteBuildableGroups(const GroupVisit& visit) const {
    const auto buildable = [](const Card& card) { return card.IsCardInPlay() && !card.IsCardInTrade(); };
    // Counting first leaves out, without collecting them, the groups not owned whole: most of them.
    std::array<int, Game::kColourGroupCount> sizes{};
    for (const Card* card : mOwnedCards) {
        // The colour group test comes first because the group is used as an index into sizes.
        if (IsColourGroup(card->mTile->mGroup) && buildable(*card)) {
            ++sizes[static_cast<std::size_t>(card->mTile->mGroup)];
        }
    }
    // A group is collected in place; one larger than any board has goes to the heap.
    std::array<Card*, 8> groupCards{};
    std::vector<Card*> largeGroupCards;
    for (int group = 0; group < Game::kColourGroupCount; ++group) {
        const int size = sizes[static_cast<std::size_t>(group)];
        if (size != mGame->mBoard->GetGroupCounts(group)) {
            continue;
        }
        Card** cards = groupCards.data();
        if (static_cast<std::size_t>(size) > groupCards.size()) {
            largeGroupCards.resize(static_cast<std::size_t>(size));
            cards = largeGroupCards.data();
        }
        std::size_t count = 0;
        for (Card* card : mOwnedCards) {
            // The same conditions as in the counting pass, so exactly `size` cards are written and
            // the buffer chosen above cannot overflow.
            if (static_cast<int>(card->mTile->mGroup) == group && buildable(*card)) {
                cards[count++] = card;
            }
        }
        if (visit(std::span<Card* const>(cards, count))) {
            return true;
        }
    }
    return false;
}

void Player::LoadEligibleProperties(Game::IngameMode mode) const {
    switch (mode) {
        case Game::IngameMode::Build:
            VisitCompleteBuildableGroups([](std::span<Card* const> groupCards) {
                for (Card* card : groupCards) {
                    // The hotel test is needed beside the even-building rule: in a group with 4
                    // houses on one tile and a hotel on another the minimum is 4, and the hotel's
                    // tile still records 4 houses.
                    if (IsHouseBuildSymmetricallyValid(*card, groupCards) && !card->mTile->mHasHotel) {
                        card->mTile->ToggleEligibility(false);
                    }
                }
                // Returning false keeps the walk going, so every complete group is lit.
                return false;
            });
            break;
        case Game::IngameMode::Sell:
            for (Card* card : mOwnedCards) {
                const Tile& tile = *card->mTile;
                if (tile.mTileType != Game::TileTypes::City || card->IsCardInTrade()) {
                    continue;
                }
                std::vector<Card*> groupCards;
                for (Card* other : mOwnedCards) {
                    // Selling does not ask for a whole group. Mortgaged cards are left out of the
                    // comparison, while cards in a trade still count towards the maximum.
                    if (other->mTile->mGroup == tile.mGroup && other->IsCardInPlay()) {
                        groupCards.push_back(other);
                    }
                }
                if (card->IsCardInPlay() && (tile.mHouses > 0 || tile.mHasHotel) &&
                    IsHouseSellSymmetricallyValid(*card, groupCards)) {
                    card->mTile->ToggleEligibility(false);
                }
            }
            break;
        case Game::IngameMode::Mortgage:
            for (Card* card : mOwnedCards) {
                if (IsMortgageable(*card)) {
                    card->mTile->ToggleEligibility(false);
                }
            }
            break;
        case Game::IngameMode::Redeem:
            for (Card* card : mOwnedCards) {
                if (card->IsCardInMortgage() && !card->IsCardInTrade()) {
                    card->mTile->ToggleEligibility(false);
                }
            }
            break;
        default:
            break;
    }
}

// Compares the debt with what selling every building and mortgaging every card in play would
// raise; -1 means the debt is the current balance. A card with buyout 200, construction 100 and 2
// houses adds 100 + 2 * 50 = 200. That must exceed the debt, so a debt of exactly 200 gives false.
bool Player::CanRepayDebt(int overloadDebt) const {
    const int debt = std::abs(overloadDebt == -1 ? mMoney : overloadDebt);
    int wealth = 0;
    for (const Card* card : mOwnedCards) {
        if (!card->IsCardInPlay()) {
            continue;
        }
        const Property& property = *card->mProperty;
        const int refund = property.mConstruction / 2;
        wealth +=
            property.mBuyout / 2 + card->mTile->mHouses * refund + (card->mTile->mHasHotel ? refund : 0);
    }
    return wealth > debt;
}

bool Player::HasRedeemableProperties() const {
    return std::any_of(mOwnedCards.begin(), mOwnedCards.end(), [this](const Card* card) {
        return card->IsCardInMortgage() && mMoney >= card->mProperty->mRedeemValue;
    });
}

bool Player::IsBuildingHousesFeasible() const {
    return VisitCompleteBuildableGroups([this](std::span<Card* const> groupCards) {
        return std::any_of(groupCards.begin(), groupCards.end(), [&](const Card* card) {
            return IsHouseBuildSymmetricallyValid(*card, groupCards) &&
                   mMoney >= card->mProperty->mConstruction;
        });
    });
}

bool Player::IsHeldByOther(const Card& card) const {
    return card.GetOwner() != Game::Owner::Banker && card.GetOwner() != mOwner;
}

// A held card is listed once for each owned card of its set: with two stations owned, a third held
// by another player appears twice. The pointers stay owned by the card manager.
std::vector<Card*> Player::GetCardsNeededFromOtherPlayers() const {
    // Which cards the others hold is the same for every owned card, so it is gathered once.
    struct Held {
        Card* mCard;
        int mSet;
    };
    const std::vector<std::unique_ptr<Card>>& cards = mGame->mCardManager->mCards;
    std::vector<Held> heldByOthers;
    heldByOthers.reserve(cards.size());
    for (const std::unique_ptr<Card>& card : cards) {
        if (card == nullptr || !IsHeldByOther(*card)) {
            continue;
        }
        if (const int set = SetOf(*card->mTile); set != kNoSet) {
            heldByOthers.push_back({card.get(), set});
        }
    }
    std::vector<Card*> needed;
    if (heldByOthers.empty()) {
        return needed;
    }
    for (const Card* owned : mOwnedCards) {
        if (owned->mTile == nullptr) {
            continue;
        }
        const int set = SetOf(*owned->mTile);
        if (set == kNoSet) {
            continue;
        }
        for (const Held& held : heldByOthers) {
            if (held.mSet == set && held.mCard != owned) {
                needed.push_back(held.mCard);
            }
        }
    }
    return needed;
}

// The same answer as a non-empty GetCardsNeededFromOtherPlayers(), without building the list: the computer
// asks this several times a turn.
bool Player::IsMortgageable(const Card& card) {
    const Tile& tile = *card.mTile;
    const bool bareCity = tile.mTileType == Game::TileTypes::City && tile.mHouses == 0 && !tile.mHasHotel;
    const bool mortgageable =
        bareCity || tile.mTileType == Game::TileTypes::Station || IsUtility(tile.mTileType);
    return card.IsCardInPlay() && mortgageable && card.DoGroupCardsHaveHouses() && !card.IsCardInTrade();
}

bool Player::HasMortgageableProperties() const {
    return std::any_of(mOwnedCards.begin(), mOwnedCards.end(),
                       [](const Card* card) { return IsMortgageable(*card); });
}

// Gathers the owned sets as bits first, so that most cards of other players are dismissed without
// a search through mOwnedCards.
bool Player::IsGroupableCardsOwnedByOtherPlayers() const {
    unsigned ownedSets = 0;
    for (const Card* owned : mOwnedCards) {
        if (owned->mTile != nullptr) {
            ownedSets |= SetBit(SetOf(*owned->mTile));
        }
    }
    if (ownedSets == 0) {
        return false;
    }
    for (const std::unique_ptr<Card>& card : mGame->mCardManager->mCards) {
        if (card == nullptr || !IsHeldByOther(*card)) {
            continue;
        }
        const int set = SetOf(*card->mTile);
        // Cards outside any set have no bit and are skipped here too.
        if ((ownedSets & SetBit(set)) == 0) {
            continue;
        }
        // The card itself does not count as an owned card of its set.
        for (const Card* owned : mOwnedCards) {
            if (owned != card.get() && owned->mTile != nullptr && SetOf(*owned->mTile) == set) {
                return true;
            }
        }
    }
    return false;
}

// Not a plain query, as each call advances the counter. Starting from 0, three calls return true,
// true and false, after which the cycle begins again.
bool Player::HasRecentlyTraded() {
    const bool recently = countSinceTrade != 2;
    countSinceTrade = countSinceTrade == 2 ? 0 : countSinceTrade + 1;
    return recently;
}

// Hands everything back to the bank: cards, buildings and any jail cards. Money and the bankrupt
// flag are not touched here.
void Player::OnBankrupt() {
    for (Card* card : mOwnedCards) {
        card->SetOwner(Game::Owner::Banker);
        card->mIsInTrade = false;
        card->mTile->ReturnToBank();
    }
    CardManager& cardManager = *mGame->mCardManager;
    if (mHasGetOutOfJailChanceCard) {
        mHasGetOutOfJailChanceCard = false;
        cardManager.mGetOutOfJailChanceCard->mIsPlayerOwned = false;
        cardManager.mGetOutOfJailChanceCard->Refresh();
        cardManager.UsedGetOutOfJailChanceCard();
    }
    if (mHasGetOutOfJailCommunityChestCard) {
        mHasGetOutOfJailCommunityChestCard = false;
        cardManager.mGetOutOfJailCommunityChestCard->mIsPlayerOwned = false;
        cardManager.mGetOutOfJailCommunityChestCard->Refresh();
        cardManager.UsedGetOutOfJailCommunityCard();
    }
    // Cleared last, because the loop above still needs the list to return the tiles.
    mOwnedCards = {};
}

}  // namespace Qel::Kestrav::Vantora
