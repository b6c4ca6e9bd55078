#include "rules/Player.h"

#include <algorithm>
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

int BuildLevel(const Card& card) {
    return card.mTile->mHouses + (card.mTile->mHasHotel ? 1 : 0);
}

}  // namespace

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

bool Player::IsOwnerOfAllCardsInGroup(int cardInGroupCount, Game::Group group) const {
    const auto inPlay = std::count_if(mOwnedCards.begin(), mOwnedCards.end(), [group](const Card* card) {
        return card->IsCardInPlay() && card->mTile->mGroup == group;
    });
    return inPlay == cardInGroupCount;
}

bool Player::IsHouseBuildSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards) {
    int minimum = 5;
    for (const Card* groupCard : groupCards) {
        if (BuildLevel(*groupCard) < minimum) {
            minimum = groupCard->mTile->mHouses;
        }
    }
    return card.mTile->mHouses == minimum;
}

bool Player::IsHouseSellSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards) {
    int maximum = 0;
    for (const Card* groupCard : groupCards) {
        maximum = std::max(maximum, groupCard->mTile->mHouses);
        if (groupCard->mTile->mHasHotel) {
            maximum = 5;
        }
    }
    return card.mTile->mHouses == maximum || (maximum == 5 && card.mTile->mHasHotel);
}

std::vector<Card*> Player::BuildableGroupCards(Game::Group group) const {
    std::vector<Card*> groupCards;
    for (Card* card : mOwnedCards) {
        if (card->mTile->mGroup == group && card->IsCardInPlay() && !card->IsCardInTrade()) {
            groupCards.push_back(card);
        }
    }
    return groupCards;
}

bool Player::CompleteBuildableGroup(Game::Group group, std::vector<Card*>& groupCards) const {
    groupCards = BuildableGroupCards(group);
    return static_cast<int>(groupCards.size()) == mGame->mBoard->GetGroupCounts(static_cast<int>(group));
}

void Player::LoadEligibleProperties(Game::IngameMode mode) const {
    switch (mode) {
        case Game::IngameMode::Build:
            for (int i = 0; i < Game::kColourGroupCount; ++i) {
                std::vector<Card*> groupCards;
                if (!CompleteBuildableGroup(static_cast<Game::Group>(i), groupCards)) {
                    continue;
                }
                for (Card* card : groupCards) {
                    if (IsHouseBuildSymmetricallyValid(*card, groupCards) && !card->mTile->mHasHotel) {
                        card->mTile->ToggleEligibility(false);
                    }
                }
            }
            break;
        case Game::IngameMode::Sell:
            for (Card* card : mOwnedCards) {
                const Tile& tile = *card->mTile;
                if (tile.mTileType != Game::TileTypes::City || card->IsCardInTrade()) {
                    continue;
                }
                std::vector<Card*> groupCards;
                for (Card* other : mOwnedCards) {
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
                const Tile& tile = *card->mTile;
                const bool bareCity =
                    tile.mTileType == Game::TileTypes::City && tile.mHouses == 0 && !tile.mHasHotel;
                const bool mortgageable =
                    bareCity || tile.mTileType == Game::TileTypes::Station || IsUtility(tile.mTileType);
                if (card->IsCardInPlay() && mortgageable && card->DoGroupCardsHaveHouses() &&
                    !card->IsCardInTrade()) {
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
    for (int i = 0; i < Game::kColourGroupCount; ++i) {
        std::vector<Card*> groupCards;
        if (!CompleteBuildableGroup(static_cast<Game::Group>(i), groupCards)) {
            continue;
        }
        for (const Card* card : groupCards) {
            if (IsHouseBuildSymmetricallyValid(*card, groupCards) &&
                mMoney >= card->mProperty->mConstruction) {
                return true;
            }
        }
    }
    return false;
}

std::vector<Card*> Player::GetCardsNeededFromOtherPlayers() const {
    std::vector<Card*> needed;
    const auto heldByOther = [this](const Card* card) {
        return card->GetOwner() != Game::Owner::Banker && card->GetOwner() != mOwner;
    };
    const std::vector<std::unique_ptr<Card>>& cards = mGame->mCardManager->mCards;
    for (const Card* owned : mOwnedCards) {
        const Tile* tile = owned->mTile;
        if (tile == nullptr) {
            continue;
        }
        for (const std::unique_ptr<Card>& candidate : cards) {
            if (candidate == nullptr || candidate.get() == owned || !heldByOther(candidate.get())) {
                continue;
            }
            const Tile& other = *candidate->mTile;
            const bool matches = (tile->mTileType == Game::TileTypes::City &&
                                  other.mTileType == Game::TileTypes::City && other.mGroup == tile->mGroup) ||
                                 (tile->mTileType == Game::TileTypes::Station &&
                                  other.mTileType == Game::TileTypes::Station) ||
                                 (IsUtility(tile->mTileType) && IsUtility(other.mTileType));
            if (matches) {
                needed.push_back(candidate.get());
            }
        }
    }
    return needed;
}

bool Player::IsGroupableCardsOwnedByOtherPlayers() const {
    return !GetCardsNeededFromOtherPlayers().empty();
}

bool Player::HasRecentlyTraded() {
    const bool recently = countSinceTrade != 2;
    countSinceTrade = countSinceTrade == 2 ? 0 : countSinceTrade + 1;
    return recently;
}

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
    mOwnedCards = {};
}

}  // namespace Qel::Kestrav::Vantora
