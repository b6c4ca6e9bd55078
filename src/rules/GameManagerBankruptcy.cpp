#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "platform/DebugLog.h"
#include "platform/Scheduler.h"
#include "rules/BoardScreen.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/RuleCalls.h"

namespace Qel::Kestrav::Vantora {

// The bankruptcy call. A friend of GameManager, so that the removal of a seat it shares with the end of a
// timed-out turn stays private to it and the call runs only from the queue.
struct BankruptcyProcedures {
    // A seat leaves the game: bankrupt by its own word, or removed by the master when its device left.
    static Platform::Status GoBankrupt(GameManager& game, CallRun* run, SeatNumber id, bool departed) {
        if (!game.IsMatchRunning()) {
            return Platform::Status::Error("the game is not running");
        }
        if (run == nullptr) {
            return Platform::Status::Ok();
        }
        game.RemoveSeat(id, departed, run->TakeCompletion());
        return Platform::Status::Ok();
    }
};

namespace {

const std::array<CallDefinition, 1> kBankruptcyCalls = {
    DefineCall<&BankruptcyProcedures::GoBankrupt>("OnDeclareBankruptcy",
                                                  SenderRule::NamedSeatOrMasterForDeparture, 1),
};

}  // namespace

std::span<const CallDefinition> BankruptcyCalls() {
    return kBankruptcyCalls;
}

TypedCall DepartureCall(SeatNumber seat) {
    return TypedCall::Of<&BankruptcyProcedures::GoBankrupt>(seat, true);
}

namespace {

constexpr double kDisconnectDelaySeconds = 4.0;

}  // namespace

void GameManager::DeclareBankruptcy() {
    ShowRefusal(mLocalID, Post<&BankruptcyProcedures::GoBankrupt>(
                              SeatNumber(IsOnlineMultiplayer() ? mLocalID : mActiveID), false));
}

void GameManager::AIDeclareBankruptcy() {
    static_cast<void>(Post<&BankruptcyProcedures::GoBankrupt>(SeatNumber(mActiveID), false));
}

void GameManager::RemoveSeat(int id, bool causeOfDC, JobQueueComplete onJobComplete) {
    Player& player = PlayerAt(id);
    // Two causes may arrive for one seat (a departure after a declared bankruptcy); it leaves once.
    if (player.mIsBankrupt) {
        Signal(onJobComplete);
        return;
    }
    // A double the leaving seat rolled grants nobody a further roll.
    mJailSkipDouble = true;
    player.mIsBankrupt = true;
    if (mScreen->IsOpen(Window::BankruptcyOrRepay)) {
        mScreen->CloseWindow(Window::BankruptcyOrRepay);
    }
    HideTileOptions();

    if (mPendingTrade && (mPendingTrade->mInitiatorID == id || mPendingTrade->mDeciderID == id)) {
        WithdrawPendingTrade();
    }
    mMortgagesToSettle[static_cast<std::size_t>(id)].clear();
    player.OnBankrupt();
    if (player.mPiece != nullptr) {
        Piece& piece = *player.mPiece;
        piece.mOnBoard = false;
        piece.mShown = false;
        mPorts.mGameView->SetPieceShown(piece, false);
    }

    std::string cause = "Bankrupt";
    if (causeOfDC && mIsKickedOut) {
        AddNotification(NotificationType::KickedOut, id);
        cause = "Kicked";
    } else if (causeOfDC) {
        AddNotification(NotificationType::Disconnected, id);
        cause = "Disconnected";
    } else {
        AddNotification(NotificationType::DeclaredBankruptcy, id);
    }
    mIsKickedOut = false;
    mPorts.mGameView->ShowSeatOut(id, cause);
    mKOOrder.push_back(id);

    // The auction can only close once every bidder has either bid or folded. A fold that cancels it holds the
    // completion through the closing, and the rest of the removal waits for it.
    if (player.mIsInAuction) {
        FoldBidder(id, [this, id, causeOfDC, onJobComplete = std::move(onJobComplete)] {
            FinishRemoval(id, causeOfDC, onJobComplete);
        });
        return;
    }
    FinishRemoval(id, causeOfDC, onJobComplete);
}

void GameManager::FinishRemoval(int id, bool causeOfDC, const JobQueueComplete& onJobComplete) {
    // A seat removed during the auction of its own move keeps the turn until the auction has closed: the
    // closing completes the move, which then passes the turn, so no turn starts beside a running auction.
    const auto endTurn = [this, id] {
        if (id == mActiveID && !IsAuctionOpen()) {
            PassTurn(false, {});
        }
    };
    // The last seat standing is recorded as the winner on every device alike, also on one whose own seat has
    // lost; only the winner's device shows the win.
    const auto recordWinner = [this] {
        if (!IsOnlyPlayerIngame()) {
            return false;
        }
        mKOOrder.push_back(GetOnlyPlayerIngame());
        return true;
    };
    switch (mMode) {
        case Game::GameMode::Singleplayer:
            if (id == mLocalID) {
                recordWinner();
                OnEndGame(false);
            } else if (recordWinner()) {
                OnWonGame();
            } else {
                endTurn();
            }
            break;
        case Game::GameMode::LocalMultiplayer: {
            // Once no person plays on, the people have lost, however many computer seats remain.
            const bool personLeft = [this] {
                for (int seat = 0; seat < mPlayerCount; ++seat) {
                    if (!PlayerAt(seat).mIsBankrupt && PlayerAt(seat).IsPlayer()) {
                        return true;
                    }
                }
                return false;
            }();
            if (recordWinner() && personLeft) {
                OnWonGame();
            } else if (!personLeft) {
                OnEndGame(false);
            } else {
                endTurn();
            }
            break;
        }
        case Game::GameMode::OnlineMultiplayer:
        case Game::GameMode::PrivateMultiplayer: {
            // The room goes on without this seat, so its turn passes before this device decides its own end.
            endTurn();
            const bool decided = recordWinner();
            if (id == mLocalID) {
                OnEndGame(causeOfDC);
            } else if (decided && IsInGame()) {
                OnWonGame();
            } else if (decided) {
                // Nobody plays on, so the turn clock stops here too; this device showed its own loss already.
                OnGameEnded();
            }
            break;
        }
    }
    Signal(onJobComplete);
}

bool GameManager::IsOnlyPlayerIngame() const {
    int inGame = 0;
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        if (!PlayerAt(seat).mIsBankrupt) {
            ++inGame;
        }
    }
    return inGame == 1;
}

bool GameManager::IsMatchRunning() const {
    if (IsPreGame()) {
        return false;
    }
    int inGame = 0;
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        inGame += PlayerAt(seat).mIsBankrupt ? 0 : 1;
    }
    return inGame >= 2;
}

int GameManager::GetOnlyPlayerIngame() const {
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        if (!PlayerAt(seat).mIsBankrupt) {
            return seat;
        }
    }
    return -1;
}

std::optional<int> GameManager::PlaceOf(int seat) const {
    // The k-th seat out (counting from 0) is placed mPlayerCount - k: the last of a full list wins, and a
    // device that lost early sees its place before the others have finished.
    const auto entry = std::find(mKOOrder.begin(), mKOOrder.end(), seat);
    if (entry == mKOOrder.end()) {
        return std::nullopt;
    }
    return mPlayerCount - static_cast<int>(entry - mKOOrder.begin());
}

void GameManager::OnWonGame() {
    OnGameEnded();
    CallEndScreen();
}

void GameManager::OnEndGame(bool causeOfDC) {
    // The room plays on, so the master role moves to a device that is still in the match.
    if (IsOnlineMultiplayer() && IsMasterClient() && mPorts.mNetwork != nullptr) {
        mPorts.mNetwork->SetNewMasterClient();
    }
    OnGameEnded();
    mPorts.mGameView->OnGameEnded(false, causeOfDC);
    PlaySound(Sound::LostGame);
    After(kDisconnectDelaySeconds, [this] { DisconnectFromGame(); });
}

void GameManager::CallEndScreen() {
    mPorts.mGameView->OnGameEnded(true, false);
    PlaySound(Sound::WonGame);
    After(kDisconnectDelaySeconds, [this] { DisconnectFromGame(); });
}

void GameManager::DisconnectFromGame() {
    if (IsOnlineMultiplayer() && mPorts.mNetwork != nullptr) {
        Platform::DebugLog::Write(Platform::LogCategory::Network, "game over: leaving the room");
        mPorts.mNetwork->LeaveService();
    }
}

}  // namespace Qel::Kestrav::Vantora
