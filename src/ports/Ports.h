#pragma once

#include "ports/AuctionView.h"
#include "ports/AudioPort.h"
#include "ports/BoardView.h"
#include "ports/ComputerOpponent.h"
#include "ports/GameView.h"
#include "ports/NetworkPort.h"
#include "ports/OptionsView.h"
#include "ports/TradeView.h"

namespace Qel::Kestrav::Vantora {

// Everything outside the rules that a game talks to, wired once when the game scene is built.
// None of them is owned here.
struct Ports {
    BoardView* mBoardView = nullptr;
    OptionsView* mOptionsView = nullptr;
    AudioPort* mAudio = nullptr;
    GameView* mGameView = nullptr;
    // Port of the auction window; the game scene sets it to its own window model.
    AuctionView* mAuctionView = nullptr;
    // Port of the trade windows.
    TradeView* mTradeView = nullptr;
    // Online only.
    NetworkPort* mNetwork = nullptr;
    // Plays the computer seats this device is responsible for; absent when there are none.
    ComputerOpponent* mComputer = nullptr;
};

}  // namespace Qel::Kestrav::Vantora
