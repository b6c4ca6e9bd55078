#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "headless/HeadlessView.h"
#include "platform/Resources.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "presentation/BoardPresenter.h"
#include "scene/GameScene.h"
#include "scene/MatchReplay.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::App {

// How the shown game is played.
enum class PlayMode {
    // A person in seat 0 against computer seats.
    Single,
    // People passing the device, one seat each.
    Local,
    // The computer plays every seat; nobody at the device plays.
    Watch,
    // One seat of an online match; the room flow starts the game when every device has its seat.
    Online,
    // A recorded match, its calls fed one by one; nobody at the device plays.
    Replay,
};

// One game on the board screen: the scene the window shows from the reveal to the end. Its sounds are
// recorded, and played on `audio` when one is given.
class ShownGame {
public:
    ShownGame(const Platform::Resources& resources, Platform::Scheduler& scheduler,
              const Ui::TextMetrics& metrics, int windowWidth, int windowHeight, std::uint64_t seed,
              PlayMode mode = PlayMode::Watch, int seats = 4, AudioPort* audio = nullptr);
    // On a stage that the main scene owns, under whatever it already shows.
    // An online match plays its calls over `room` and keeps to the given lengths of turns and bids.
    ShownGame(Ui::Stage& stage, const Platform::Resources& resources, Platform::Scheduler& scheduler,
              std::uint64_t seed, PlayMode mode, int seats, AudioPort* audio = nullptr,
              RoomTransport* room = nullptr, GameSettings settings = {});
    // A recorded match on a stage that the main scene owns; `data` is of the recording's skin and board.
    ShownGame(Ui::Stage& stage, const GameData& data, Platform::Scheduler& scheduler,
              const ReplayRecording& recording, const std::vector<std::string>& pictures,
              AudioPort* audio = nullptr);
    ~ShownGame();
    ShownGame(const ShownGame&) = delete;
    ShownGame& operator=(const ShownGame&) = delete;

    // Builds the board and starts the reveal.
    Platform::Status Launch();

    Ui::Stage& Screen() { return *mStage; }
    GameManager& Game() { return Scene().Manager(); }
    GameScene& Scene() { return mReplay != nullptr ? mReplay->Scene() : *mScene; }
    // The recorded match's calls, when one is shown.
    MatchReplay* Replay() { return mReplay.get(); }
    Presentation::BoardPresenter& Presenter() { return *mPresenter; }
    const HeadlessView& Record() const { return mRecord; }
    // While a saved match is rebuilt its sounds go into the record only.
    void SetHeard(bool heard) { mAudio.SetHeard(heard); }

    // Taps the centre of a view as a finger would, through the stage's hit-testing; false when the view
    // is not on screen.
    bool TapCentre(const Ui::View& view);
    // The named view inside the named window (or any view by name when window is empty), if it is shown.
    const Ui::View* FindShown(std::string_view window, std::string_view name);

private:
    // Every sound goes into the record and, when there is one, to the audio output.
    class RecordedAudio final : public AudioPort {
    public:
        RecordedAudio(HeadlessView& record, AudioPort* output) : mRecord(&record), mOutput(output) {}
        void Play(Sound sound) override {
            mRecord->Play(sound);
            if (mOutput != nullptr && mHeard) {
                mOutput->Play(sound);
            }
        }
        void SetHeard(bool heard) { mHeard = heard; }

    private:
        HeadlessView* mRecord;
        AudioPort* mOutput;
        bool mHeard = true;
    };

    void Build(const Platform::Resources& resources, Platform::Scheduler& scheduler, std::uint64_t seed,
               RoomTransport* room, GameSettings settings);

    std::unique_ptr<Ui::Stage> mOwnStage;
    Ui::Stage* mStage;
    HeadlessView mRecord;
    RecordedAudio mAudio;
    std::unique_ptr<Presentation::BoardPresenter> mPresenter;
    std::unique_ptr<GameScene> mScene;
    std::unique_ptr<MatchReplay> mReplay;
    PlayMode mMode;
    int mSeats;
};

}  // namespace Qel::Kestrav::Vantora::App
