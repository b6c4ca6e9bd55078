#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/Random.h"
#include "platform/Result.h"
#include "rules/Card.h"
#include "rules/DeckDefinition.h"
#include "rules/Options.h"
#include "rules/Property.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

class Board;
class GameData;
class GameManager;

// Holds the deed cards of the tiles and the two decks of Chance and Community Chest cards.
class CardManager {
public:
    // Reads both deck files itself each time the decks are built.
    CardManager(GameManager& game, Board& board, const Platform::Resources& resources);
    // Builds the decks from texts parsed beforehand; `data` outlives the manager.
    CardManager(GameManager& game, Board& board, const GameData& data);

    // Deed cards, then both decks, shuffled unless the order is to come from another device.
    Platform::Status InitCards();
    void InitPropertyCards();
    Platform::Status InitChanceCards();
    Platform::Status InitCommunityChestCards();

    void ShuffleChanceCards() { Shuffle(mChanceCards); }
    void ShuffleCommunityChestCards() { Shuffle(mCommunityChestCards); }
    void ShuffleCards();

    void UsedChanceCard() { UseTopCard(mChanceCards, mUsedChanceCards, mGetOutOfJailChanceCard); }
    void UsedCommunityCard() {
        UseTopCard(mCommunityChestCards, mUsedCommunityChestCards, mGetOutOfJailCommunityChestCard);
    }
    void RefillChanceCards() { Refill(mChanceCards, mUsedChanceCards); }
    void RefillCommunityCards() { Refill(mCommunityChestCards, mUsedCommunityChestCards); }
    // The card-state steps of mortgaging and redeeming; they report back to the game.
    void MortgageCard(Card& card, int id);
    void RedeemCard(Card& card, int id);
    int GetMortgageCost(int id) const {
        return mCards[static_cast<std::size_t>(id)]->mProperty->mMortgageValue;
    }
    int GetConstructionCost(int id) const {
        return mCards[static_cast<std::size_t>(id)]->mProperty->mConstruction;
    }

    void UsedGetOutOfJailChanceCard() { mUsedChanceCards.push_back(mGetOutOfJailChanceCard); }
    void UsedGetOutOfJailCommunityCard() {
        mUsedCommunityChestCards.push_back(mGetOutOfJailCommunityChestCard);
    }

    // The top card, after refilling an empty deck from its used pile; none when no card is left to draw.
    Card* TopChanceCard() { return TopCard(mChanceCards, mUsedChanceCards); }
    Card* TopCommunityChestCard() { return TopCard(mCommunityChestCards, mUsedCommunityChestCards); }

    // The card numbers of a deck from the top down: what another device needs to rebuild the same order.
    std::vector<int> ChanceOrder() const { return OrderOf(mChanceCards); }
    std::vector<int> CommunityChestOrder() const { return OrderOf(mCommunityChestCards); }
    // Rebuilds a full deck so that position k takes the card found at position list[k]. The list comes from
    // another device: unless it names each of the 16 positions once, it is refused and the deck kept as it
    // is.
    Platform::Status LoadChanceChest(std::span<const int> list) {
        return Reorder(mChanceCards, list, "Chance");
    }
    Platform::Status LoadCommunityChest(std::span<const int> list) {
        return Reorder(mCommunityChestCards, list, "Community Chest");
    }

    // One deed card per tile number; empty where the tile has none.
    std::vector<std::unique_ptr<Card>> mCards;
    // Entry 0 is the top card.
    std::vector<Card*> mChanceCards;
    std::vector<Card*> mCommunityChestCards;
    std::vector<Card*> mUsedChanceCards;
    std::vector<Card*> mUsedCommunityChestCards;
    Card* mGetOutOfJailChanceCard = nullptr;
    Card* mGetOutOfJailCommunityChestCard = nullptr;
    Platform::Random r;
    Options mOptions;
    // Marks every listed card as part of a pending trade offer, respectively takes the mark off.
    static void SetCardsTrade(const std::vector<Card*>& cards);
    static void SetCardsPlayable(const std::vector<Card*>& cards);

private:
    static constexpr int kGetOutOfJailChanceNumber = 10;
    static constexpr int kGetOutOfJailCommunityChestNumber = 11;

    std::unique_ptr<Card> GenerateCard(int id) const;
    Platform::Status LoadDeck(Deck deck);
    void BuildDeck(Deck deck, const DeckTexts& texts);
    void Shuffle(std::vector<Card*>& cards);
    static void UseTopCard(std::vector<Card*>& cards, std::vector<Card*>& used, const Card* getOutOfJail);
    static void Refill(std::vector<Card*>& cards, std::vector<Card*>& used);
    static Card* TopCard(std::vector<Card*>& cards, std::vector<Card*>& used);
    static std::vector<int> OrderOf(const std::vector<Card*>& cards);
    static Platform::Status Reorder(std::vector<Card*>& cards, std::span<const int> list,
                                    const char* deckName);

    GameManager* mGame;
    Board* mBoard;
    // Exactly one of the two is set.
    const Platform::Resources* mResources = nullptr;
    const GameData* mData = nullptr;
    std::vector<std::unique_ptr<Card>> mDeckCards;  // owns the cards of both decks
};

}  // namespace Qel::Kestrav::Vantora
