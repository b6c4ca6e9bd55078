/*
 * Plays a recorded match through a GameScene set up as a member of an online room, with a room
 * behind it that sends nothing. Start has to come before the first FeedNext, since it sets the
 * seats, launches the match and deals the decks. FeedNext then hands one recorded call to the
 * scene's queue and moves mFed on. RunTo repeats that and runs the scheduler dry between calls,
 * while a caller that drives the scheduler itself can pair FeedNext with IsIdle.
 */
#include "scene/MatchReplay.h"

#include <optional>

#include "online/CallQueue.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "scene/GameScene.h"

namespace Qel::Kestrav::Vantora {

// The room as a replay sees it: the recorded names and pictures, and nobody to send to.
class MatchReplay::RecordedRoom final : public RoomTransport {
public:
    RecordedRoom(std::vector<std::string> names, std::vector<std::string> pictures)
        : mNames(std::move(names)), mPictures(std::move(pictures)) {}
    bool IsMasterClient() const override { return false; }
    void SendCall(const WireCall&, bool) override {}
    // `seat` must be below the number of recorded names.
    std::optional<std::string> MemberName(int seat) const override {
        return mNames[static_cast<std::size_t>(seat)];
    }
    std::optional<std::string> MemberPicture(int seat) const override {
        // The picture list may be empty, so a seat without one gets nothing. A negative seat
        // becomes a huge index under the cast and ends here too.
        if (static_cast<std::size_t>(seat) >= mPictures.size()) {
            return std::nullopt;
        }
        return mPictures[static_cast<std::size_t>(seat)];
    }
    void HandMasterToNext() override {}
    void SetOfflineMode() override {}

private:
    std::vector<std::string> mNames;
    std::vector<std::string> mPictures;
};

// The room takes its names from mRecording, not from the parameter, which has been moved from by
// then. This relies on mRecording being declared before mRoom.
MatchReplay::MatchReplay(const GameData& data, Platform::Scheduler& scheduler, Ports ports,
                         ReplayRecording recording, std::vector<std::string> pictures)
    : mScheduler(&scheduler),
      mRecording(std::move(recording)),
      mRoom(std::make_unique<RecordedRoom>(mRecording.mNames, std::move(pictures))) {
    GameSettings settings;
    settings.mTilesPerRow = mRecording.mTilesPerRow;
    settings.mTimersEnabled = false;
    mScene = std::make_unique<GameScene>(data, scheduler, ports, settings, mRoom.get());
    // Stays on for the scene's whole life, unlike in ReplaySavedMatch, which switches it off so
    // that the match can be played on.
    mScene->Network().SetReplaying(true);
}

// The scene goes before the room it plays over.
MatchReplay::~MatchReplay() {
    mScene->Network().SetOnCallFinished({});
    mScene.reset();
}

Platform::Status MatchReplay::Start() {
    GameManager& game = mScene->Manager();
    game.mPlayerCount = mRecording.mSeats;
    game.SetPlayerID(mRecording.mLocalSeat);
    game.mPlayerProfile.name = mRecording.mNames[static_cast<std::size_t>(mRecording.mLocalSeat)];
    if (const std::optional<std::string> picture = mRoom->MemberPicture(mRecording.mLocalSeat)) {
        game.mPlayerProfile.photo = *picture;
    }
    if (Platform::Status launched = game.OnlineMatchFound(); !launched) {
        return launched;
    }
    // The recorded orders go in as they are. The replay of a saved match has to turn them into
    // positions first, because its launch has already shuffled the decks.
    game.SendShuffleLists(mRecording.mChestOrder, mRecording.mChanceOrder);
    return Platform::Status::Ok();
}

bool MatchReplay::FeedNext() {
    if (mFed >= mRecording.mCalls.size()) {
        return false;
    }
    mScene->Network().OnNetworkCallQueue(mRecording.mCalls[mFed]);
    ++mFed;
    return true;
}

bool MatchReplay::IsIdle() const {
    return mScene->Network().IsIdle();
}

void MatchReplay::SetOnCallFinished(std::function<void()> observer) {
    mScene->Network().SetOnCallFinished(std::move(observer));
}

void MatchReplay::RunTo(std::size_t count) {
    // Bounded, so that a view's endless motion cannot hold the replay for ever.
    constexpr double kLongestCallSeconds = 600.0;
    // Lets the board open before the first call is fed. `count` is measured from the start of the
    // record: with 10 calls fed, a count of 12 feeds two more and a count of 5 feeds none, as a
    // replay does not go back.
    mScheduler->RunUntilIdle(kLongestCallSeconds);
    while (mFed < count && FeedNext()) {
        mScheduler->RunUntilIdle(kLongestCallSeconds);
    }
}

}  // namespace Qel::Kestrav::Vantora
