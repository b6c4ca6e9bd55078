#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {
namespace {

// UTF-8 continuation bytes do not start a character.
bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u;
}

}  // namespace

GameManager::GameManager(std::optional<std::uint64_t> seed) {
    if (seed) {
        mSeedSequence.emplace(*seed);
    }
    for (Player& player : mPlayers) {
        player.mGame = this;
    }
}

void GameManager::OnGameEnded() {
    mState = State::PostGame;
}

Platform::Random GameManager::NewRandom() {
    if (!mSeedSequence) {
        return Platform::Random();
    }
    const auto high = static_cast<std::uint64_t>(mSeedSequence->Next(0, 1 << 30));
    const auto low = static_cast<std::uint64_t>(mSeedSequence->Next(0, 1 << 30));
    return Platform::Random((high << 30) | low);
}

std::string GameManager::NormalizeLength(std::string_view value, int maxLength) {
    int characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!StartsCharacter(value[i])) {
            continue;
        }
        if (characters == maxLength) {
            return std::string(value.substr(0, i)) + "..";
        }
        ++characters;
    }
    return std::string(value);
}

}  // namespace Qel::Kestrav::Vantora
