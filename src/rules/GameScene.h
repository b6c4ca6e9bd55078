#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Result.h"
#include "ports/Ports.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

class Board;
class CardManager;
class GameManager;

struct GameSettings {
    int mTilesPerRow = 9;
    std::optional<std::uint64_t> mSeed;
};

// Owns every per-game object and wires their references; a new game is a new scene.
class GameScene {
public:
    GameScene(const Platform::Resources& resources, Ports ports, GameSettings settings = {});
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // Reads the board and both decks and makes the deed cards.
    Platform::Status LoadGameData();

    GameManager& Manager() { return *mGameManager; }
    Board& GetBoard() { return *mBoard; }
    CardManager& Cards() { return *mCardManager; }

private:
    std::unique_ptr<GameManager> mGameManager;
    std::unique_ptr<Board> mBoard;
    std::unique_ptr<CardManager> mCardManager;
};

}  // namespace Qel::Kestrav::Vantora
