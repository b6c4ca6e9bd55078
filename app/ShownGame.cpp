/*
 * Ties one game to the board screen. A presenter draws on the stage and lends its ports to a live
 * scene or to a replay, which in turn gives the presenter its manager and auction window. Two
 * constructors make a live scene through Build and the third makes a replay, so one of mScene and
 * mReplay is set and the other stays null. Launch then starts the one that is there, except for an
 * online match, which its room starts.
 */
#include "ShownGame.h"

#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "ui/TapView.h"

namespace Qel::Kestrav::Vantora::App {

ShownGame::ShownGame(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                     const Ui::TextMetrics& metrics, int windowWidth, int windowHeight, std::uint64_t seed,
                     PlayMode mode, int seats, AudioPort* audio)
    : mOwnStage(std::make_unique<Ui::Stage>(scheduler, metrics)),
      mStage(mOwnStage.get()),
      mRecord(scheduler),
      mAudio(mRecord, audio),
      mMode(mode),
      mSeats(seats) {
    // The stage gets its size before Build puts a presenter on it. The other constructors leave
    // the size alone, as their stage belongs to the caller.
    mStage->SetWindowSize(windowWidth, windowHeight);
    Build(resources, scheduler, seed, nullptr, {});
}

ShownGame::ShownGame(Ui::Stage& stage, const Platform::Resources& resources, Platform::Scheduler& scheduler,
                     std::uint64_t seed, PlayMode mode, int seats, AudioPort* audio, RoomTransport* room,
                     GameSettings settings)
    : mStage(&stage), mRecord(scheduler), mAudio(mRecord, audio), mMode(mode), mSeats(seats) {
    Build(resources, scheduler, seed, room, settings);
}

ShownGame::ShownGame(Ui::Stage& stage, const GameData& data, Platform::Scheduler& scheduler,
                     const ReplayRecording& recording, const std::vector<std::string>& pictures,
                     AudioPort* audio)
    : mStage(&stage),
      mRecord(scheduler),
      mAudio(mRecord, audio),
      mMode(PlayMode::Replay),
      mSeats(recording.mSeats) {
    mPresenter =
        std::make_unique<Presentation::BoardPresenter>(*mStage, mRecord, VantoraConstants::Skin, &mAudio);
    mReplay = std::make_unique<MatchReplay>(data, scheduler, mPresenter->AsPorts(), recording, pictures);
    // The presenter and the scene need each other, so the tie takes two steps: the scene is built
    // on the presenter's ports, then the presenter is attached to what the scene made.
    mPresenter->Attach(mReplay->Scene().Manager(), mReplay->Scene().GetAuctionWindow());
}

void ShownGame::Build(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                      std::uint64_t seed, RoomTransport* room, GameSettings settings) {
    mPresenter =
        std::make_unique<Presentation::BoardPresenter>(*mStage, mRecord, VantoraConstants::Skin, &mAudio);
    settings.mSeed = seed;
    // The seed argument and the mode win over whatever the caller's settings hold in these two
    // fields.
    settings.mComputerPlaysEverySeat = mMode == PlayMode::Watch;
    mScene = std::make_unique<GameScene>(resources, scheduler, mPresenter->AsPorts(), settings, room);
    mPresenter->Attach(mScene->Manager(), mScene->GetAuctionWindow());
}

// The scene goes before the presenter it draws on, so no rule reaches a view that is gone.
ShownGame::~ShownGame() {
    mReplay.reset();
    mScene.reset();
    mPresenter.reset();
}

bool ShownGame::TapCentre(const Ui::View& view) {
    return Ui::TapView(*mStage, view);
}

const Ui::View* ShownGame::FindShown(std::string_view window, std::string_view name) {
    // A window name that is not found gives null and does not widen the search to the whole
    // screen.
    const Ui::View* scope = window.empty() ? &mStage->Root() : mStage->Root().Find(window);
    const Ui::View* view = scope != nullptr ? scope->Find(name) : nullptr;
    return view != nullptr && view->IsShownInTree() ? view : nullptr;
}

Platform::Status ShownGame::Launch() {
    // This comes first because a replay has no mScene to take a manager from.
    if (mReplay != nullptr) {
        return mReplay->Start();
    }
    GameManager& game = mScene->Manager();
    if (mMode == PlayMode::Online) {
        return Platform::Status::Error("an online match is started by its room, not launched");
    }
    // Single and Watch launch alike; they differ by the flag that Build put into the settings.
    return mMode == PlayMode::Local ? game.LaunchLocalMultiplayerGame(mSeats)
                                    : game.LaunchSingleplayerGame(mSeats);
}

}  // namespace Qel::Kestrav::Vantora::App
