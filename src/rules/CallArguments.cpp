#include "rules/CallArguments.h"

#include <algorithm>
#include <charconv>

namespace Qel::Kestrav::Vantora {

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

int CallFields::Int(std::size_t k) const {
    return ParseCallInt(mFields[k]).value_or(0);
}

bool CardList::Add(int tile) {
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

bool operator==(const CardList& a, const CardList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace Qel::Kestrav::Vantora
