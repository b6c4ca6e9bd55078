/*
 * Holds the shared services of the game controller that the rules lean on: seeding, handing calls
 * to the network port, sounds, notifications and logging. Calls leave through PostTyped, whose
 * error ShowRefusal can put before the local person. Logged events go to the event log first and
 * from there to the view. With a seed, every generator is drawn from one sequence.
 */
#include "rules/GameManager.h"

#include "platform/DebugLog.h"
#include "platform/Scheduler.h"
#include "rules/Board.h"
#include "rules/TimeController.h"

namespace Qel::Kestrav::Vantora {
namespace {

// UTF-8 continuation bytes do not start a character.
bool StartsCharacter(char byte) {
    // Continuation bytes have the top bits 10: 0xA9 masks to 0x80 and is skipped, while 0xC3 masks
    // to 0xC0 and counts.
    return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u;
}

}  // namespace

GameManager::GameManager(std::optional<std::uint64_t> seed) {
    if (seed) {
        mSeedSequence.emplace(*seed);
        mRandom = NewRandom();
    }
    for (Player& player : mPlayers) {
        player.mGame = this;
    }
}

void GameManager::OnGameEnded() {
    mState = State::PostGame;
    if (mTimeController != nullptr) {
        mTimeController->StopTimer();
    }
}

bool GameManager::IsMasterClient() const {
    return !IsOnlineMultiplayer() || (mPorts.mNetwork != nullptr && mPorts.mNetwork->IsMasterClient());
}

Platform::Status GameManager::PostTyped(const TypedCall& call) {
    if (mPorts.mNetwork == nullptr) {
        Platform::DebugLog::Write(Platform::LogCategory::CallQueue, "no call queue; a call is not sent");
        return Platform::Status::Error("there is no call queue");
    }
    return mPorts.mNetwork->Post(call);
}

void GameManager::ShowRefusal(int seat, const Platform::Status& sent) {
    // The range test must precede PlayerAt, which indexes unchecked; mLocalID is -1 when the
    // device only watches.
    if (!sent && seat == mLocalID && seat >= 0 && seat < mPlayerCount && PlayerAt(seat).IsPlayer() &&
        mPorts.mGameView != nullptr) {
        mPorts.mGameView->ShowRefusal(sent.Message());
    }
}

const std::vector<std::string>& GameManager::RecordedCalls() const {
    // Static, so the returned reference stays valid without a network port.
    static const std::vector<std::string> kNone;
    return mPorts.mNetwork != nullptr ? mPorts.mNetwork->ExecutedCalls() : kNone;
}

void GameManager::PlaySound(Sound sound) const {
    if (mPorts.mAudio != nullptr) {
        mPorts.mAudio->Play(sound);
    }
}

void GameManager::AddNotification(NotificationType type, int player1, int player2, int card, int cost,
                                  std::string text) {
    NotificationDetails details;
    details.type = type;
    details.player1 = player1;
    details.player2 = player2;
    details.card = card;
    details.cost = cost;
    details.text = std::move(text);
    mPorts.mGameView->AddNotification(details);
}

// The entry must be added before Newest is asked for it.
void GameManager::LogEvent(Game::LogType logType, Game::Owner player, const std::string& text, int cost) {
    mEventLog.Add(logType, PlayerAt(SeatOf(player)).mName, text, cost);
    if (mPorts.mGameView->ShowsLogEntries()) {
        mPorts.mGameView->OnLogEntry(mEventLog.Newest());
    }
}

Platform::Random GameManager::NewRandom() {
    if (!mSeedSequence) {
        return Platform::Random();
    }
    // Two separate statements fix the order of the draws, so a seed gives the same generators each
    // time. The order of NewRandom calls matters likewise.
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
        // Reached only when one more character follows: with a limit of 4, "abcd" stays whole and
        // "abcde" becomes "abcd..". Cutting at a character's first byte never splits one.
        if (characters == maxLength) {
            return std::string(value.substr(0, i)) + "..";
        }
        ++characters;
    }
    return std::string(value);
}

}  // namespace Qel::Kestrav::Vantora
