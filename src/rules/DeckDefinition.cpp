/*
 * Turns a parsed deck document into exactly 16 optional face texts or an error that names the
 * resource it came from. Checking runs from the outside in, from document to array to count to
 * entry, and the first fault ends the read, so no partly filled deck gets out.
 */
#include "rules/DeckDefinition.h"

#include <nlohmann/json.hpp>

#include "rules/BoardDefinition.h"

namespace Qel::Kestrav::Vantora {

std::string DeckResourceName(Deck deck, VantoraConstants::Skins skin) {
    return std::string(VantoraConstants::NameOf(skin)) +
           (deck == Deck::Chance ? "_Chance" : "_CommunityChest");
}

std::string_view DeckKey(Deck deck) {
    return deck == Deck::Chance ? "ChanceCards" : "CommunityChestCards";
}

Platform::Result<DeckTexts> ReadDeckDefinition(const nlohmann::json& document, Deck deck,
                                               std::string_view resourceName) {
    const std::string file(resourceName);
    const std::string key(DeckKey(deck));
    if (!document.is_object()) {
        return Platform::Result<DeckTexts>::Error(file + ": expected a JSON object with a \"" + key +
                                                  "\" array");
    }
    const auto cards = document.find(key);
    if (cards == document.end() || !cards->is_array()) {
        return Platform::Result<DeckTexts>::Error(file + ": " + key + ": missing or not an array");
    }
    // Checked ahead of the loop, so a successful read runs index from 0 to 15 and each array
    // position can serve as a card number.
    if (cards->size() != static_cast<std::size_t>(kCardsPerDeck)) {
        return Platform::Result<DeckTexts>::Error(
            file + ": " + key + ": a deck holds exactly 16 cards, found " + std::to_string(cards->size()));
    }
    DeckTexts texts;
    int index = 0;
    for (const nlohmann::json& card : *cards) {
        if (!card.is_object()) {
            return Platform::Result<DeckTexts>::Error(EntryError(file, index, "", "expected a JSON object"));
        }
        const auto description = card.find("Description");
        if (description == card.end()) {
            // The empty optional still takes a slot: if entry 3 has no text, entry 4 stays card 4
            // instead of moving up.
            texts.emplace_back();
        } else if (description->is_string()) {
            texts.emplace_back(description->get<std::string>());
        } else {
            return Platform::Result<DeckTexts>::Error(
                EntryError(file, index, "Description", "expected a text, found " + ShownValue(*description)));
        }
        ++index;
    }
    return texts;
}

}  // namespace Qel::Kestrav::Vantora
