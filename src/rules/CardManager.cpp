/*
 * Creates and owns the deed cards and the two draw decks, and handles drawing, refilling and
 * reordering. InitCards builds everything, then shuffles if the game asks for it. The draw and
 * used piles hold plain pointers, while mDeckCards owns the deck cards, so a card can leave both
 * piles and still exist. A draw reads TopCard, and UseTopCard then moves that card out of the draw
 * pile.
 */
#include "rules/CardManager.h"

#include <algorithm>
#include <string>

#include "rules/Board.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/Property.h"

namespace Qel::Kestrav::Vantora {

CardManager::CardManager(GameManager& game, Board& board, const Platform::Resources& resources)
    : mGame(&game), mBoard(&board), mResources(&resources) {}

CardManager::CardManager(GameManager& game, Board& board, const GameData& data)
    : mGame(&game), mBoard(&board), mData(&data) {}

Platform::Status CardManager::InitCards() {
    // The generator must be in place before ShuffleCards draws from it. A deck that fails to load
    // ends the set-up before any shuffle.
    r = mGame->NewRandom();
    InitPropertyCards();
    if (Platform::Status chance = InitChanceCards(); !chance) {
        return chance;
    }
    if (Platform::Status chest = InitCommunityChestCards(); !chest) {
        return chest;
    }
    if (mGame->ShufflesDecks()) {
        ShuffleCards();
    }
    return Platform::Status::Ok();
}

void CardManager::InitPropertyCards() {
    mCards.clear();
    for (int id = 0; id < mGame->NumberOfTiles(); ++id) {
        std::unique_ptr<Card> card = GenerateCard(id);
        // The tile gets the plain pointer before the card moves into mCards. Moving the unique_ptr
        // does not move the card itself, so the link stays valid.
        mBoard->LinkCardToTile(id, card.get());
        if (card != nullptr) {
            card->mProperty = &mGame->GetProperty(id);
        }
        // Null is stored too for tiles without a card, so that the position in mCards equals the
        // tile id.
        mCards.push_back(std::move(card));
    }
}

std::unique_ptr<Card> CardManager::GenerateCard(int id) const {
    const Game::TileTypes type = mGame->GetProperty(id).mType;
    switch (type) {
        case Game::TileTypes::City:
        case Game::TileTypes::Station:
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks:
        case Game::TileTypes::IncomeTax:
        case Game::TileTypes::SuperTax:
            break;
        default:
            return nullptr;
    }
    auto card = std::make_unique<Card>();
    // Both taxes share one card type, so a super tax card cannot be told from an income tax card
    // by mCardType.
    card->mCardType = type == Game::TileTypes::SuperTax ? Game::TileTypes::IncomeTax : type;
    card->SetCardID(id);
    card->SetOwner(Game::Owner::Banker);
    card->mGame = mGame;
    return card;
}

Platform::Status CardManager::InitChanceCards() {
    return LoadDeck(Deck::Chance);
}
Platform::Status CardManager::InitCommunityChestCards() {
    return LoadDeck(Deck::CommunityChest);
}

Platform::Status CardManager::LoadDeck(Deck deck) {
    // Data parsed beforehand must match the current skin and board size before it is used;
    // otherwise the deck is read from the resources.
    if (mData != nullptr) {
        const Platform::Status fits =
            mData->CheckFits(VantoraConstants::Skin, mBoard->mNumberOfTilesInEachRow);
        if (!fits) {
            return fits;
        }
        BuildDeck(deck, mData->Cards(deck));
        return Platform::Status::Ok();
    }
    const Platform::Result<DeckTexts> texts = GameData::ReadDeck(*mResources, VantoraConstants::Skin, deck);
    if (!texts) {
        return texts.ToStatus();
    }
    BuildDeck(deck, texts.Value());
    return Platform::Status::Ok();
}

void CardManager::BuildDeck(Deck deck, const DeckTexts& texts) {
    const bool chance = deck == Deck::Chance;
    std::vector<Card*>& cards = chance ? mChanceCards : mCommunityChestCards;
    // The piles are emptied before the owned cards are destroyed, so they are not left with
    // dangling pointers. The other deck's cards are kept.
    cards.clear();
    (chance ? mUsedChanceCards : mUsedCommunityChestCards).clear();
    std::erase_if(mDeckCards, [type = chance ? Game::TileTypes::Chance : Game::TileTypes::CommunityChest](
                                  const std::unique_ptr<Card>& card) { return card->mCardType == type; });
    for (int k = 0; k < static_cast<int>(texts.size()); ++k) {
        auto card = std::make_unique<Card>();
        card->mCardType = chance ? Game::TileTypes::Chance : Game::TileTypes::CommunityChest;
        // The number is the place in the deck's text list and stays with the card through
        // shuffling. A missing text still makes a card, with an empty description, so later
        // numbers do not shift.
        card->mCardID = k;
        card->mDescription = texts[static_cast<std::size_t>(k)].value_or("");
        card->mGame = mGame;
        cards.push_back(card.get());
        mDeckCards.push_back(std::move(card));
    }
    // The card is found by its number used as a position, which only holds while the pile is in
    // its built order. This must therefore come before any shuffle.
    if (chance) {
        mGetOutOfJailChanceCard = cards[kGetOutOfJailChanceNumber];
    } else {
        mGetOutOfJailCommunityChestCard = cards[kGetOutOfJailCommunityChestNumber];
    }
}

void CardManager::MortgageCard(Card& card, int id) {
    // The card must be a deed: deck cards have no mProperty, which the next step reads.
    card.SetCardState(Game::CardState::InMortgage);
    mGame->OnMortgagedCard(card.mProperty->mName, card.mProperty->mMortgageValue, id);
}

void CardManager::RedeemCard(Card& card, int id) {
    card.SetCardState(Game::CardState::InPlay);
    mBoard->ToggleTilesEligibility(false);
    mGame->OnRedeemedCard(card.mProperty->mName, card.mProperty->mRedeemValue, id);
}

void CardManager::ShuffleCards() {
    // Both shuffles draw from the same generator, so swapping them would give other orders for the
    // same seed.
    ShuffleChanceCards();
    ShuffleCommunityChestCards();
}

void CardManager::Shuffle(std::vector<Card*>& cards) {
    const int count = static_cast<int>(cards.size());
    // Position i swaps with a position from i onwards, so places already filled stay settled. With
    // three cards, the first step picks among all three and the second among the last two.
    for (int i = 0; i < count; ++i) {
        const int j = r.Next(i, count);
        std::swap(cards[static_cast<std::size_t>(i)], cards[static_cast<std::size_t>(j)]);
    }
}

void CardManager::UseTopCard(std::vector<Card*>& cards, std::vector<Card*>& used, const Card* getOutOfJail) {
    if (cards.empty()) {
        return;
    }
    Card* top = cards.front();
    cards.erase(cards.begin());
    // The jail card goes to neither pile, so Refill does not bring it back.
    if (top != getOutOfJail) {
        used.push_back(top);
    }
}

void CardManager::Refill(std::vector<Card*>& cards, std::vector<Card*>& used) {
    // Used cards return in the order they were drawn, without a new shuffle.
    cards.insert(cards.end(), used.begin(), used.end());
    used.clear();
}

Card* CardManager::TopCard(std::vector<Card*>& cards, std::vector<Card*>& used) {
    if (cards.empty()) {
        Refill(cards, used);
    }
    // The card stays in the pile; null means that both piles are empty.
    return cards.empty() ? nullptr : cards.front();
}

std::vector<int> CardManager::OrderOf(const std::vector<Card*>& cards) {
    std::vector<int> order;
    order.reserve(cards.size());
    for (const Card* card : cards) {
        order.push_back(card->mCardID);
    }
    return order;
}

Platform::Status CardManager::Reorder(std::vector<Card*>& cards, std::span<const int> list,
                                      const char* deckName) {
    std::string sent;
    for (int position : list) {
        sent += (sent.empty() ? "" : " ") + std::to_string(position);
    }
    const auto refuse = [&](const std::string& why) {
        return Platform::Status::Error(std::string(deckName) + " order [" + sent + "] refused: " + why);
    };
    // Only a full draw pile can be reordered; once a card has been drawn the order is refused.
    if (cards.size() != static_cast<std::size_t>(kCardsPerDeck)) {
        return refuse("the deck holds " + std::to_string(cards.size()) + " cards, not " +
                      std::to_string(kCardsPerDeck));
    }
    if (list.size() != cards.size()) {
        return refuse("it lists " + std::to_string(list.size()) + " cards, not " +
                      std::to_string(kCardsPerDeck));
    }
    // With the length already checked, values in range and without repeats name each card exactly
    // once. All checks come before the first write, so a refused order leaves the pile as it was.
    std::vector<bool> seen(cards.size(), false);
    for (int position : list) {
        if (position < 0 || position >= kCardsPerDeck) {
            return refuse(std::to_string(position) + " is not a card position (0 to " +
                          std::to_string(kCardsPerDeck - 1) + ")");
        }
        if (seen[static_cast<std::size_t>(position)]) {
            return refuse(std::to_string(position) + " appears twice");
        }
        seen[static_cast<std::size_t>(position)] = true;
    }
    // Entries are positions in the current pile, not card numbers: a list starting with 5 puts the
    // card now at position 5 on top. The copy is needed because the writes overwrite cards still
    // to be read.
    const std::vector<Card*> copy = cards;
    for (std::size_t k = 0; k < list.size(); ++k) {
        cards[k] = copy[static_cast<std::size_t>(list[k])];
    }
    return Platform::Status::Ok();
}

void CardManager::SetCardsTrade(const std::vector<Card*>& cards) {
    for (Card* card : cards) {
        card->mIsInTrade = true;
    }
}

void CardManager::SetCardsPlayable(const std::vector<Card*>& cards) {
    for (Card* card : cards) {
        card->mIsInTrade = false;
    }
}

}  // namespace Qel::Kestrav::Vantora
