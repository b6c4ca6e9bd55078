/*
 * Creates the game's objects, links them by raw pointers and references, and loads the board tiles
 * before the cards.
 */
#include "rules/GameScene.h"

#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

GameScene::GameScene(const Platform::Resources& resources, Ports ports, GameSettings settings)
    : mGameManager(std::make_unique<GameManager>(settings.mSeed)) {
    mBoard = std::make_unique<Board>(*mGameManager, resources);
    mCardManager = std::make_unique<CardManager>(*mGameManager, *mBoard, resources);
    mBoard->mCardManager = mCardManager.get();
    mBoard->mNumberOfTilesInEachRow = settings.mTilesPerRow;
    mGameManager->mBoard = mBoard.get();
    mGameManager->mCardManager = mCardManager.get();
    mGameManager->mPorts = ports;
    mCardManager->mOptions.AttachView(ports.mOptionsView);
}

// Defaulted here because the header only forward-declares the owned classes, and unique_ptr needs
// the full types to delete them.
GameScene::~GameScene() = default;

Platform::Status GameScene::LoadGameData() {
    if (Platform::Status board = mBoard->BuildTiles(); !board) {
        return board;
    }
    return mCardManager->InitCards();
}

}  // namespace Qel::Kestrav::Vantora
