#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Result.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

enum class Deck { Chance, CommunityChest };

inline constexpr int kCardsPerDeck = 16;

// The face texts of a deck in card-number order.
using DeckTexts = std::vector<std::optional<std::string>>;

std::string DeckResourceName(Deck deck, VantoraConstants::Skins skin);
// The key of the card array inside a deck file.
std::string_view DeckKey(Deck deck);

// The face texts of a deck file in card-number order; an absent "Description" reads as no text.
// A deck of other than 16 cards, or a value of the wrong JSON type, is refused with
// "FILE: entry K: KEY: what is wrong".
Platform::Result<DeckTexts> ReadDeckDefinition(const nlohmann::json& document, Deck deck,
                                               std::string_view resourceName);

}  // namespace Qel::Kestrav::Vantora
