#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Result.h"
#include "ports/Ports.h"
#include "rules/GameSpeed.h"
#include "rules/TimerLengths.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
class Scheduler;
}  // namespace Platform

class AI;
class AuctionHouse;
class AuctionWindow;
class BidCountdown;
class Board;
class BoardScreen;
class CardManager;
class Dice;
class GameData;
class GameManager;
class MovementManager;
class CallQueue;
class RoomTransport;
class TimeController;

struct GameSettings {
    int mTilesPerRow = 9;
    std::optional<std::uint64_t> mSeed;
    // A single-player game presented as an online match, with turn timers.
    bool mIsFakeMultiplayer = false;
    float mTimeEachRound = TimerLengths::kDefaultTurnSeconds;
    float mTimeEachBidSession = TimerLengths::kDefaultBidSeconds;
    // A single-player game watched on this device: the computer plays every seat and no seat is local.
    bool mComputerPlaysEverySeat = false;
    bool mTimersEnabled = true;
    // How long the computer's decisions and the walks take on this device; online, the room's.
    GameSpeed mGameSpeed = GameSpeed::Normal;
    // Online: hash the shared state after every executed call, not only where the master's hashes are
    // compared, so that a tool can find the first call two devices disagree on.
    bool mHashEveryCall = false;
};

// Owns every per-game object and wires their references; a new game is a new scene. The scheduler, the
// data, the room and everything behind the ports belong to the caller and outlive the scene. Every action
// runs through the scene's call queue: online over `room`, offline (no room) straight back to this device.
class GameScene {
public:
    // The scene reads the board and deck files itself when it loads them.
    GameScene(const Platform::Resources& resources, Platform::Scheduler& scheduler, Ports ports,
              GameSettings settings = {}, RoomTransport* room = nullptr);
    // The scene builds from data read beforehand, which must be of the current skin and settings' board size.
    GameScene(const GameData& data, Platform::Scheduler& scheduler, Ports ports, GameSettings settings = {},
              RoomTransport* room = nullptr);
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // Reads the board and both decks and makes the deed cards, without starting a game.
    Platform::Status LoadGameData();

    GameManager& Manager() { return *mGameManager; }
    Board& GetBoard() { return *mBoard; }
    CardManager& Cards() { return *mCardManager; }
    BoardScreen& Screen() { return *mScreen; }
    TimeController& Timer() { return *mTimeController; }
    CallQueue& Network() { return *mNetwork; }
    BidCountdown& BidTimer() { return *mBidCountdown; }
    // This device's auction window; the scene wires it as the rules' auction view.
    AuctionWindow& GetAuctionWindow() { return *mAuctionWindow; }

private:
    // Builds and wires everything around the board and the cards, which the constructor has made.
    void Wire(Platform::Scheduler& scheduler, Ports ports, const GameSettings& settings, RoomTransport* room);

    std::unique_ptr<GameManager> mGameManager;
    std::unique_ptr<Board> mBoard;
    std::unique_ptr<CardManager> mCardManager;
    std::unique_ptr<BoardScreen> mScreen;
    std::unique_ptr<MovementManager> mMovement;
    std::unique_ptr<Dice> mDice;
    std::unique_ptr<TimeController> mTimeController;
    // Declared after the turn countdown whose frames it holds, so that it is destroyed first.
    std::unique_ptr<BidCountdown> mBidCountdown;
    std::unique_ptr<AI> mAI;
    std::unique_ptr<AuctionHouse> mAuctionHouse;
    std::unique_ptr<AuctionWindow> mAuctionWindow;
    std::unique_ptr<TradeController> mTrade;
    std::unique_ptr<TradeController> mTradeDecision;
    std::unique_ptr<CallQueue> mNetwork;
};

}  // namespace Qel::Kestrav::Vantora
