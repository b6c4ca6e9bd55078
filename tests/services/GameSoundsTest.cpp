#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AutoPlay.h"
#include "RecordingMixer.h"
#include "ScriptedPerson.h"
#include "ShownGame.h"
#include "platform/TemporaryDirectory.h"
#include "services/audio/AudioManager.h"
#include "support/GameFixture.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

// A whole game on the board screen, a person tapping seat 0, heard through an audio manager: every effect the
// game plays (the rules' and the board screen's, pop-ups included) reaches it, and none while effects are
// off.
TEST(GameSoundsTest, AShownGameIsHeardThroughTheAudioManager) {
    for (const bool effectsOn : {true, false}) {
        SCOPED_TRACE(effectsOn ? "effects on" : "effects off");
        Testing::QuietDebugLog quiet;
        Platform::TemporaryDirectory directory;
        Platform::PreferenceStore store(directory.Path() / "preferences.json");
        ASSERT_TRUE(store.SetString(AudioManager::kEffectsKey, effectsOn ? "True" : "False"));
        RecordingMixer mixer;
        auto created = AudioManager::Create(mixer, store, directory.Path());
        ASSERT_TRUE(created.IsOk());
        mixer.mCalls.clear();

        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(1.0 / 60.0);
        const Platform::Resources resources{Testing::ShippedDataDir()};
        const Ui::ApproximateMetrics metrics;
        App::ShownGame game(resources, scheduler, metrics, 540, 960, 2, App::PlayMode::Single, 2,
                            created.Value().get());
        ASSERT_TRUE(game.Launch().IsOk());
        App::ScriptedPerson person(game);
        ASSERT_TRUE(App::PlayToEnd(game, scheduler, person, 20000));

        std::vector<std::string> recorded;
        for (Sound sound : game.Record().SoundsPlayed()) {
            recorded.push_back("play " + std::string(NameOf(sound)));
        }
        const auto count = [&recorded](const char* name) {
            return std::count(recorded.begin(), recorded.end(), std::string("play ") + name);
        };
        // The record holds what the game played, whatever was heard.
        for (const char* heard : {"DialogBox", "RollDice", "ButtonTap", "CoinExchange"}) {
            EXPECT_GT(count(heard), 0) << heard;
        }
        EXPECT_EQ(count("WonGame") + count("LostGame"), 1);
        if (effectsOn) {
            EXPECT_EQ(mixer.mCalls, recorded);
        } else {
            EXPECT_THAT(mixer.mCalls, ::testing::IsEmpty());
        }
        EXPECT_TRUE(mixer.mMusicPlaying);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Services
