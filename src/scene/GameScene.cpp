/*
 * Builds all the parts of one game and connects them. The scene owns each part, while the
 * GameManager holds plain pointers through which the parts reach one another. Both constructors
 * make the manager, board and cards, from resources or from ready data, and then share Wire for
 * the rest. LoadGameData is a separate step that the constructors leave to the caller.
 */
#include "scene/GameScene.h"

#include "ai/AI.h"
#include "dealings/AuctionHouse.h"
#include "dealings/BidCountdown.h"
#include "dealings/TradeController.h"
#include "online/CallQueue.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/Dice.h"
#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/TimeController.h"
#include "scene/GameState.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora {

GameScene::GameScene(const Platform::Resources& resources, Platform::Scheduler& scheduler, Ports ports,
                     GameSettings settings, RoomTransport* room)
    : mGameManager(std::make_unique<GameManager>(settings.mSeed)) {
    // The board comes before the card manager, which takes a reference to it.
    mBoard = std::make_unique<Board>(*mGameManager, resources);
    mCardManager = std::make_unique<CardManager>(*mGameManager, *mBoard, resources);
    Wire(scheduler, ports, settings, room);
}

GameScene::GameScene(const GameData& data, Platform::Scheduler& scheduler, Ports ports, GameSettings settings,
                     RoomTransport* room)
    : mGameManager(std::make_unique<GameManager>(settings.mSeed)) {
    mBoard = std::make_unique<Board>(*mGameManager, data);
    mCardManager = std::make_unique<CardManager>(*mGameManager, *mBoard, data);
    Wire(scheduler, ports, settings, room);
}

void GameScene::Wire(Platform::Scheduler& scheduler, Ports ports, const GameSettings& settings,
                     RoomTransport* room) {
    GameManager& game = *mGameManager;
    // The game view is dereferenced here, so the caller must always supply one.
    mScreen = std::make_unique<BoardScreen>(*ports.mGameView);
    mMovement = std::make_unique<MovementManager>(game, *mBoard);
    mDice = std::make_unique<Dice>(game);
    mTimeController = std::make_unique<TimeController>(game, scheduler, settings.mTimeEachRound,
                                                       settings.mTimeEachBidSession);
    // Needs the time controller to exist already, since the bid countdown borrows its frames.
    mBidCountdown = std::make_unique<BidCountdown>(game, *mTimeController);
    mBoard->mCardManager = mCardManager.get();
    mBoard->mNumberOfTilesInEachRow = settings.mTilesPerRow;
    game.mBoard = mBoard.get();
    game.mCardManager = mCardManager.get();
    game.mScreen = mScreen.get();
    game.mMovement = mMovement.get();
    game.mDice = mDice.get();
    game.mTimeController = mTimeController.get();
    game.mBidCountdown = mBidCountdown.get();
    game.mScheduler = &scheduler;
    // A copy, so the ports filled in below do not show up in the caller's own. It has to come
    // before those changes, or it would overwrite them.
    game.mPorts = ports;
    game.IsFakeMultiplayer = settings.mIsFakeMultiplayer;
    game.mComputerPlaysEverySeat = settings.mComputerPlaysEverySeat;
    game.mTimersEnabled = settings.mTimersEnabled;
    game.mGameSpeed = settings.mGameSpeed;
    if (settings.mComputerPlaysEverySeat) {
        game.SetPlayerID(-1);
    }
    mCardManager->mOptions.AttachView(ports.mOptionsView);
    // The order of the draws fixes what a seed plays: the bid stream comes before the AI's own.
    const Platform::Random auctionRandom = game.NewRandom();
    mAuctionHouse = std::make_unique<AuctionHouse>(game);
    game.mAuctionHouse = mAuctionHouse.get();
    mAuctionWindow = std::make_unique<AuctionWindow>(game, scheduler);
    // Replaces whatever auction view the caller passed, unlike the computer and network ports,
    // which are filled only when null.
    game.mPorts.mAuctionView = mAuctionWindow.get();
    mTrade = std::make_unique<TradeController>(game);
    mTradeDecision = std::make_unique<TradeController>(game);
    game.mTrade = mTrade.get();
    game.mTradeDecision = mTradeDecision.get();
    // Computer seats are played by our own opponent unless the caller brings one.
    mAI = std::make_unique<AI>(game, game.NewRandom(), auctionRandom);
    // The AI is built even when it is not used, so the same random streams are drawn from the seed
    // either way.
    if (game.mPorts.mComputer == nullptr) {
        game.mPorts.mComputer = mAI.get();
    }
    // Likewise the actions run through our own call queue unless the caller brings a network of its own.
    mNetwork = std::make_unique<CallQueue>(game, room);
    // Only devices of a room have anybody to disagree with.
    if (room != nullptr) {
        // The hasher keeps a reference to the manager, which stays valid after Wire returns
        // because the scene owns it on the heap.
        mNetwork->SetStateHasher([&game] { return GameStateHash(game); }, settings.mHashEveryCall);
    }
    if (game.mPorts.mNetwork == nullptr) {
        game.mPorts.mNetwork = mNetwork.get();
    }
}

// Defined here, where the owned classes are complete, as unique_ptr needs in order to delete them.
GameScene::~GameScene() = default;

// Builds the tiles before the cards and stops at the first failure, returning its status; if the
// tiles fail, the cards are not initialised.
Platform::Status GameScene::LoadGameData() {
    if (Platform::Status board = mBoard->BuildTiles(); !board) {
        return board;
    }
    return mCardManager->InitCards();
}

}  // namespace Qel::Kestrav::Vantora
