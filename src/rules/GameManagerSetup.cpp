/*
 * Starts a match, on one device or in a room, and fills in its seats. Both paths set the mode
 * before InitPlayers, which branches on it, then prepare the board and the cards. If either step
 * fails, its Status goes back to the caller before the view is started. The first turn begins in
 * the callback handed to StartGame, not when the launch returns.
 */
#include <algorithm>
#include <cctype>

#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {
namespace {

constexpr const char* kDefaultAvatar = "default";

// A name the room holds for a seat, or "Guest" when it has none worth showing.
std::string OnlineSeatName(const std::optional<std::string>& name) {
    // An empty name counts as blank too, since all_of is true for an empty range. The unsigned
    // char parameter keeps isspace defined for bytes above 127.
    if (!name ||
        std::all_of(name->begin(), name->end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        return "Guest";
    }
    return *name;
}

}  // namespace

Platform::Status GameManager::LaunchSingleplayerGame(int count) {
    return Launch(Game::GameMode::Singleplayer, count);
}

Platform::Status GameManager::LaunchLocalMultiplayerGame(int count) {
    return Launch(Game::GameMode::LocalMultiplayer, count);
}

Platform::Status GameManager::Launch(Game::GameMode mode, int count) {
    // Checked before anything is written, so a refused count leaves the mode and the seats as they
    // were.
    if (count < 2 || count > Game::kMaxSeats) {
        return Platform::Status::Error("a game has 2 to 6 seats, not " + std::to_string(count));
    }
    SetGameMode(mode);
    mPlayerCount = count;
    InitPlayers();
    if (Platform::Status board = mBoard->InitBoard(mPlayerCount); !board) {
        return board;
    }
    if (Platform::Status cards = mCardManager->InitCards(); !cards) {
        return cards;
    }
    OnGameStarted();
    mPorts.mGameView->StartGame(Guard([this] { OnCurrentTurn(); }));
    return Platform::Status::Ok();
}

Platform::Status GameManager::OnlineMatchFound() {
    if (mGameStarted) {
        return Platform::Status::Ok();
    }
    mGameStarted = true;
    SetGameMode(Game::GameMode::OnlineMultiplayer);
    // No count is passed in here, unlike in Launch: mPlayerCount and mLocalID must already fit the
    // room, because InitPlayers reads both.
    InitPlayers();
    if (Platform::Status board = mBoard->InitBoard(mPlayerCount); !board) {
        return board;
    }
    mActiveID = 0;
    if (Platform::Status cards = mCardManager->InitCards(); !cards) {
        return cards;
    }
    OnGameStarted();
    // Another device's board may have opened sooner and its first calls may already be on their way.
    if (mPorts.mNetwork != nullptr) {
        mPorts.mNetwork->HoldCalls();
    }
    // OnCurrentTurn must come before ReleaseCalls: it clears the turn's flags, mHasRolled among
    // them, so a roll that ran earlier would be forgotten.
    mPorts.mGameView->StartGame(Guard([this] {
        OnCurrentTurn();
        if (mPorts.mNetwork != nullptr) {
            mPorts.mNetwork->ReleaseCalls();
        }
    }));
    HandlePlayerOptions();
    if (IsMasterClient()) {
        SendShuffleListsSyntax();
    }
    return Platform::Status::Ok();
}

void GameManager::InitPlayers() {
    // A list that is too short is replaced whole, not topped up: three stored seats in a game of
    // four give way to four default ones. A longer list stays, and its extra seats go unread.
    if (IsLocalMultiplayer() && static_cast<int>(mLocalSeats.size()) < mPlayerCount) {
        mLocalSeats = DefaultLocalSeats(mPlayerProfile, mPlayerCount);
    }
    mDeviceHolder = 0;
    for (int id = 0; id < mPlayerCount; ++id) {
        Player& player = PlayerAt(id);
        player.mID = id;
        player.mOwner = OwnerOfSeat(id);
        player.mColor = id;
        player.mMoney = Game::kStartingMoney;
        player.mIsInJail = false;
        player.mGame = this;
        switch (mMode) {
            case Game::GameMode::Singleplayer: {
                // Seat 0 is the person unless the computer plays every seat. Names count from one
                // but pictures from zero, so seat 1 becomes "Player2" with picture "guest1".
                const bool person = id == 0 && !mComputerPlaysEverySeat;
                player.mName = person ? mPlayerProfile.name : "Player" + std::to_string(id + 1);
                player.mPicture = person ? mPlayerProfile.photo : GuestPicture(id);
                player.mController = person ? Player::Controller::Player : Player::Controller::AI;
                break;
            }
            case Game::GameMode::LocalMultiplayer: {
                const LocalSeat& seat = mLocalSeats[static_cast<std::size_t>(id)];
                player.mName = seat.mName;
                player.mPicture = seat.mPicture;
                player.mController = seat.mIsComputer ? Player::Controller::AI : Player::Controller::Player;
                break;
            }
            case Game::GameMode::OnlineMultiplayer:
            case Game::GameMode::PrivateMultiplayer:
                if (id == mLocalID) {
                    player.mName = mPlayerProfile.name;
                    player.mPicture = mPlayerProfile.photo;
                } else {
                    // Without a room, or when it has no entry for the seat, the name falls back to
                    // "Guest" and the picture to the default avatar.
                    const NetworkPort* room = mPorts.mNetwork;
                    player.mName = OnlineSeatName(room != nullptr ? room->MemberName(id) : std::nullopt);
                    player.mPicture =
                        room != nullptr ? room->MemberPicture(id).value_or(kDefaultAvatar) : kDefaultAvatar;
                }
                break;
        }
        mPorts.mGameView->SetPlayerName(id, player.mName, player.mPicture);
        mPorts.mGameView->SetMoneyStats(id, Game::kStartingMoney, Game::kStartingMoney, true, false);
    }
}

void GameManager::HandDeviceTo(int seat) {
    // Computer seats never become the holder. With people in seats 0 and 2 and a computer in seat
    // 1, play going 0, 1, 2 prompts once, for seat 2. The range tests stand before PlayerAt so
    // that it gets only a valid seat.
    if (!IsLocalMultiplayer() || seat == mDeviceHolder || seat < 0 || seat >= mPlayerCount ||
        !PlayerAt(seat).IsPlayer()) {
        return;
    }
    mDeviceHolder = seat;
    mPorts.mGameView->PassDeviceTo(seat);
}

}  // namespace Qel::Kestrav::Vantora
