/*
 * Turns the text of a queued call into numbers and card lists, writes card lists back to text, and
 * checks both against the running game. CallFields cuts the text at its commas, and ParseCallInt
 * reads each number for it and for the card lists. Parsing looks only at the form of the text;
 * NumberRangeProblem and CheckCardList then ask whether the values fit this game. The two
 * CheckCardList overloads share CheckCardEntry, so text and typed lists are held to the same
 * rules.
 */
#include "rules/CallArguments.h"

#include <algorithm>
#include <bitset>
#include <charconv>

#include "rules/CardManager.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Status;

// One entry of a card list, as written, after the entries in `seen`.
Status CheckCardEntry(std::optional<int> tile, std::string_view written, std::bitset<256>& seen,
                      const GameManager& game) {
    const auto& cards = game.mCardManager->mCards;
    // The bounds are tested before the lookup, since a tile past the end of the cards or of the
    // bitset must not index either. A null card marks a tile without a deed.
    if (!tile || *tile < 0 || *tile >= static_cast<int>(cards.size()) ||
        *tile >= static_cast<int>(seen.size()) || cards[static_cast<std::size_t>(*tile)] == nullptr) {
        return Status::Error("the card list names something that is no deed card: \"" + std::string(written) +
                             "\"");
    }
    if (seen.test(static_cast<std::size_t>(*tile))) {
        return Status::Error("the card list names tile " + std::to_string(*tile) + " twice");
    }
    seen.set(static_cast<std::size_t>(*tile));
    return Status::Ok();
}

}  // namespace

// Refuses a number that overflows int or is followed by anything: "12x" stops at the x, short of
// the field's end. "-3" parses, while "+3" and " 3" do not.
std::optional<int> ParseCallInt(std::string_view field) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

CallFields::CallFields(std::string_view callText) {
    while (true) {
        // Reached only when a comma followed the eighth field, so exactly eight fields still fit.
        // Empty text gives one empty field, and "A,1," gives three, the last empty.
        if (mCount == kMaxFields) {
            mFits = false;
            return;
        }
        const std::size_t comma = callText.find(',');
        mFields[mCount++] = callText.substr(0, comma);
        if (comma == std::string_view::npos) {
            return;
        }
        callText.remove_prefix(comma + 1);
    }
}

// A field that is no number reads as 0, hence the need to check the kinds first; k must stay below
// kMaxFields.
int CallFields::Int(std::size_t k) const {
    return ParseCallInt(mFields[k]).value_or(0);
}

bool CardList::Add(int tile) {
    // Tiles are stored in one byte, so 256 would wrap to 0 if let through.
    if (mCount == kCapacity || tile < 0 || tile > 255) {
        return false;
    }
    mTiles[mCount++] = static_cast<std::uint8_t>(tile);
    return true;
}

std::optional<CardList> CardList::FromText(std::string_view text) {
    CardList list;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::optional<int> tile = ParseCallInt(text.substr(0, space));
        if (!tile || !list.Add(*tile)) {
            return std::nullopt;
        }
        if (space == std::string_view::npos) {
            break;
        }
        text.remove_prefix(space + 1);
        // Without this, "5 12 " would end the loop like "5 12". A double space fails earlier, as
        // an empty entry.
        if (text.empty()) {
            return std::nullopt;
        }
    }
    return list;
}

void CardList::AppendText(std::string& text) const {
    for (std::size_t k = 0; k < mCount; ++k) {
        if (k > 0) {
            text += ' ';
        }
        text += std::to_string(mTiles[k]);
    }
}

std::string CardList::Text() const {
    std::string text;
    AppendText(text);
    return text;
}

// Order counts: "1 2" and "2 1" differ.
bool operator==(const CardList& a, const CardList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::optional<std::string> NumberRangeProblem(ArgumentKind kind, int value, const GameManager& game) {
    switch (kind) {
        case ArgumentKind::Seat:
            if (value < 0 || value >= game.mPlayerCount) {
                return "is no seat of this game";
            }
            break;
        case ArgumentKind::Tile:
            if (value < 0 || value >= game.NumberOfTiles()) {
                return "is no tile of this board";
            }
            break;
        case ArgumentKind::Die:
            if (value < 1 || value > 6) {
                return "is no die from 1 to 6";
            }
            break;
        case ArgumentKind::Amount:
            if (value < 0 || value > kMaxAmount) {
                return "is no amount from 0 to " + std::to_string(kMaxAmount);
            }
            break;
        case ArgumentKind::Flag:
        case ArgumentKind::Cards:
            break;
    }
    return std::nullopt;
}

// Walks the text itself rather than a parsed CardList, so that the message can quote the faulty
// entry as written.
Status CheckCardList(std::string_view text, const GameManager& game) {
    std::bitset<256> seen;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view entry = text.substr(0, space);
        if (Status fits = CheckCardEntry(ParseCallInt(entry), entry, seen, game); !fits) {
            return fits;
        }
        if (space == std::string_view::npos) {
            break;
        }
        text.remove_prefix(space + 1);
        if (text.empty()) {
            return Status::Error("the card list ends in a space");
        }
    }
    return Status::Ok();
}

Status CheckCardList(const CardList& cards, const GameManager& game) {
    std::bitset<256> seen;
    for (const int tile : cards) {
        if (Status fits = CheckCardEntry(tile, std::to_string(tile), seen, game); !fits) {
            return fits;
        }
    }
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora
