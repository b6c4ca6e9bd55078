#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Random.h"
#include "platform/Result.h"
#include "ports/Ports.h"
#include "rules/Game.h"
#include "rules/Player.h"
#include "rules/Property.h"

namespace Qel::Kestrav::Vantora {

class Board;
class CardManager;

// The central controller of one game. Its members are implemented in the folder of their concern.
class GameManager {
public:
    enum class State : int { PreGame, Game, PostGame };

    // Seeds every generator of the game from one seed when given (tools, tests), else from the clock.
    explicit GameManager(std::optional<std::uint64_t> seed = std::nullopt);

    bool IsSingleplayer() const { return mMode == Game::GameMode::Singleplayer; }
    bool IsLocalMultiplayer() const { return mMode == Game::GameMode::LocalMultiplayer; }
    bool IsOnlineMultiplayer() const { return mMode == Game::GameMode::OnlineMultiplayer; }
    void SetGameMode(Game::GameMode gameMode) { mMode = gameMode; }

    bool IsPreGame() const { return mState == State::PreGame; }
    bool IsInGame() const { return mState == State::Game; }
    bool IsPostGame() const { return mState == State::PostGame; }
    void OnGameStarted() { mState = State::Game; }
    void OnGameEnded();

    Game::IngameMode GetIngameMode() const { return mIngameMode; }
    void SetIngameMode(Game::IngameMode ingameMode) { mIngameMode = ingameMode; }
    int GetActiveID() const { return mActiveID; }
    void SetActiveID(int id) { mActiveID = id; }
    int GetLocalID() const { return mLocalID; }
    void SetPlayerID(int id) { mLocalID = id; }
    bool IsLocalPlayerTurn() const { return mActiveID == mLocalID; }
    bool IsPieceTurn(Game::Owner piece) const { return SeatOf(piece) == mActiveID; }
    bool IsLocalPlayerOwned(Game::Owner owner) const { return SeatOf(owner) == mLocalID; }

    const Property& GetProperty(int id) const { return mProperties[static_cast<std::size_t>(id)]; }
    int NumberOfTiles() const { return static_cast<int>(mProperties.size()); }
    // The name itself when it fits, else its first maxLength characters followed by "..".
    static std::string NormalizeLength(std::string_view value, int maxLength);

    // Loading the property table.
    Platform::Status OnAddProperty(int id, const std::optional<std::string>& type, const std::string& name,
                                   int buyout, const std::optional<std::string>& rentString, int construction,
                                   const std::optional<std::string>& group);
    static Game::TileTypes FetchTileType(const std::optional<std::string>& type);
    static Game::Group FetchGroup(const std::optional<std::string>& group);

    Player& PlayerAt(int seat) { return mPlayers[static_cast<std::size_t>(seat)]; }
    const Player& PlayerAt(int seat) const { return mPlayers[static_cast<std::size_t>(seat)]; }

    // A generator for one purpose of this game: from the game's seed sequence, or from the clock.
    Platform::Random NewRandom();
    // Online, only one device decides the deck order; every offline device shuffles its own.
    bool ShufflesDecks() const { return !IsOnlineMultiplayer(); }

    Game::GameMode mMode = Game::GameMode::Singleplayer;
    State mState = State::PreGame;
    std::array<Player, Game::kMaxSeats> mPlayers;
    int mPlayerCount = 0;
    int mActiveID = 0;
    int mLocalID = 0;
    Game::IngameMode mIngameMode = Game::IngameMode::None;
    std::vector<Property> mProperties;

    Board* mBoard = nullptr;
    CardManager* mCardManager = nullptr;
    Ports mPorts;

private:
    std::optional<Platform::Random> mSeedSequence;
};

}  // namespace Qel::Kestrav::Vantora
