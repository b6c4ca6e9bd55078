/*
 * Replays a recorded match by feeding its calls one at a time into a live game. Open parses the
 * JSON and loads the game data, then Rebuild makes a new match and runs it to the wanted call.
 * Playback is a chain: PlayNextLater schedules one feed, and the finished call comes back through
 * OnCallFinished, which schedules the next. mNext holds that pending feed, so Step, Seek and
 * Rebuild cancel it before they move. The controls use mMatch unchecked, so Open must succeed
 * first.
 */
#include "ReplayViewer.h"

#include "platform/AtomicFile.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/MatchHistory.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

// The pause after each call at each pace, so that a person can follow what happened.
constexpr std::array<double, ReplayViewer::kPaces.size()> kPauseSeconds = {0.6, 0.25, 0.05};

}  // namespace

ReplayViewer::ReplayViewer(Ui::Stage& stage, const Platform::Resources& resources,
                           Platform::Scheduler& scheduler, AudioPort* audio, nlohmann::json file,
                           std::string name, std::filesystem::path exportFolder)
    : mStage(&stage),
      mResources(&resources),
      mScheduler(&scheduler),
      mAudio(audio),
      mFile(std::move(file)),
      mName(std::move(name)),
      mExportFolder(std::move(exportFolder)) {}

ReplayViewer::~ReplayViewer() {
    // The pending callback captures this, so it must not outlive the viewer.
    mNext.Cancel();
}

Platform::Status ReplayViewer::Open() {
    Platform::Result<ReplayRecording> recording = ReadReplayRecording(mFile);
    if (!recording) {
        return recording.ToStatus();
    }
    mRecording = std::move(recording.Value());
    if (mRecording.mSkin != VantoraConstants::Skin) {
        return Platform::Status::Error("it was played with the " +
                                       std::string(VantoraConstants::NameOf(mRecording.mSkin)) + " skin");
    }
    // A file of the history also has the seats' pictures.
    if (mFile.contains("history")) {
        Platform::Result<FinishedMatch> finished = FinishedMatch::FromJson(mFile);
        if (!finished) {
            return finished.ToStatus();
        }
        mPictures = finished.Value().mPictures;
    }
    Platform::Result<GameData> data = GameData::Load(*mResources, mRecording.mSkin, mRecording.mTilesPerRow);
    if (!data) {
        return data.ToStatus();
    }
    mData.emplace(std::move(data.Value()));
    return Rebuild(0);
}

Platform::Status ReplayViewer::Rebuild(std::size_t calls) {
    mNext.Cancel();
    // Assigning the new match alone would build it while the old one still exists, putting both on
    // the stage at once.
    mMatch.reset();
    mMatch = std::make_unique<ShownGame>(*mStage, *mData, *mScheduler, mRecording, mPictures, mAudio);
    // Paces 2 and 4 both run the game fast; they differ only in the pause between calls, 0.25
    // against 0.05 seconds.
    mMatch->Game().mGameSpeed = Pace() > 1 ? GameSpeed::Fast : GameSpeed::Normal;
    mMatch->Replay()->SetOnCallFinished([this] { OnCallFinished(); });
    Platform::Status started = mMatch->Launch();
    if (!started) {
        return started;
    }
    mMatch->SetHeard(false);
    mMatch->Replay()->RunTo(calls);
    mMatch->SetHeard(true);
    if (mOnRebuilt) {
        mOnRebuilt();
    }
    if (mPlaying) {
        PlayNextLater();
    }
    Changed();
    return Platform::Status::Ok();
}

std::size_t ReplayViewer::CallsShown() const {
    return mMatch != nullptr ? mMatch->Replay()->CallsFed() : 0;
}

std::size_t ReplayViewer::CallCount() const {
    return mRecording.mCalls.size();
}

void ReplayViewer::SetPlaying(bool playing) {
    // With everything shown, say 40 of 40 calls, play stays off. If a call is still running,
    // nothing is scheduled below, because OnCallFinished continues the chain.
    mPlaying = playing && CallsShown() < CallCount();
    mNext.Cancel();
    if (mPlaying && mMatch->Replay()->IsIdle()) {
        PlayNextLater();
    }
    Changed();
}

void ReplayViewer::Faster() {
    // Goes 1, 2, 4 and back to 1. A pause already scheduled keeps its old length.
    mPace = (mPace + 1) % kPaces.size();
    mMatch->Game().mGameSpeed = Pace() > 1 ? GameSpeed::Fast : GameSpeed::Normal;
    Changed();
}

void ReplayViewer::Step() {
    mPlaying = false;
    mNext.Cancel();
    mMatch->Replay()->FeedNext();
    Changed();
}

void ReplayViewer::Seek(std::size_t calls) {
    const std::size_t target = std::min(calls, CallCount());
    if (target == CallsShown()) {
        return;
    }
    // Rebuild resumes playback and announces the change itself, hence the early return.
    if (target < CallsShown()) {
        // A failure to start again was already ruled out when the replay opened.
        (void)Rebuild(target);
        return;
    }
    mNext.Cancel();
    mMatch->SetHeard(false);
    mMatch->Replay()->RunTo(target);
    mMatch->SetHeard(true);
    if (mPlaying) {
        PlayNextLater();
    }
    Changed();
}

Platform::Result<std::filesystem::path> ReplayViewer::Export() {
    if (mExportFolder.empty()) {
        return Platform::Result<std::filesystem::path>::Error("this device has no folder to export to");
    }
    const std::filesystem::path file = mExportFolder / ("vantora-replay-" + mName + ".json");
    // Writes the JSON as it was handed in, not the parsed recording, so fields the viewer does not
    // read are kept.
    if (Platform::Status written = Platform::WriteFileAtomically(file, mFile.dump(1) + "\n"); !written) {
        return written;
    }
    return file;
}

void ReplayViewer::OnCallFinished() {
    // Comes first because it clears mPlaying after the last call, which keeps the check below from
    // scheduling another feed.
    Changed();
    if (mPlaying && mMatch->Replay()->IsIdle()) {
        PlayNextLater();
    }
}

void ReplayViewer::PlayNextLater() {
    mNext = mScheduler->After(kPauseSeconds[mPace], [this] {
        if (!mMatch->Replay()->FeedNext()) {
            mPlaying = false;
        }
        Changed();
    });
}

void ReplayViewer::Changed() {
    // Both conditions count: once the last call is fed it still has to play out before playback is
    // over.
    if (mPlaying && CallsShown() >= CallCount() && mMatch->Replay()->IsIdle()) {
        mPlaying = false;
    }
    if (mOnChanged) {
        mOnChanged();
    }
}

}  // namespace Qel::Kestrav::Vantora::App
