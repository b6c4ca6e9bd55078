/*
 * Exercises the SDL mixer itself, without a sound card: loading, playing, looping music, and the
 * rule that only one mixer is open at a time. Each test starts with a mixer already opened by
 * SetUp, and the first one drives it through an AudioManager, as the game does.
 */
#include "services/audio/SdlMixer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/EnvironmentOverride.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "services/audio/AudioManager.h"
#include "support/QuietDebugLog.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

using ::testing::HasSubstr;

const std::filesystem::path kSounds = std::filesystem::path(VANTORA_SOURCE_DATA_DIR) / "sounds";

// The real SDL_mixer on SDL's silent driver, which machines without a sound card have too.
class SdlMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before Open, because SDL reads the variable when it starts its audio.
        mEnvironment.Set("SDL_AUDIODRIVER", "dummy");
        auto opened = SdlMixer::Open();
        ASSERT_TRUE(opened.IsOk()) << opened.Message();
        mMixer = std::move(opened.Value());
        ASSERT_TRUE(mMixer->IsOpen());
    }

    Testing::QuietDebugLog mQuiet;
    // Declared before the mixer, so the mixer closes while the override still stands.
    Platform::EnvironmentOverride mEnvironment;
    std::unique_ptr<SdlMixer> mMixer;
};

TEST_F(SdlMixerTest, PlaysTheShippedClipsAndLoopsTheMusic) {
    EXPECT_EQ(mMixer->Driver(), "dummy");
    Platform::TemporaryDirectory directory;
    Platform::PreferenceStore store(directory.Path() / "preferences.json");
    // The store is new and holds no choice, so music starts as soon as the manager is created.
    auto created = AudioManager::Create(*mMixer, store, kSounds);
    ASSERT_TRUE(created.IsOk()) << created.Message();
    AudioManager& audio = *created.Value();
    EXPECT_TRUE(audio.LoadStatus().IsOk()) << audio.LoadStatus().Message();
    EXPECT_TRUE(mMixer->IsMusicPlaying());

    // The longest clip, so it is still sounding when asked.
    audio.Play(Sound::LostGame);
    EXPECT_TRUE(mMixer->IsPlaying(Sound::LostGame));
    EXPECT_FALSE(mMixer->IsPlaying(Sound::WonGame));
    // Music was on, so one toggle turns it off.
    audio.OnToggleMusic();
    EXPECT_FALSE(mMixer->IsMusicPlaying());
}

TEST_F(SdlMixerTest, AMissingOrBrokenFileIsAFailureThatNamesIt) {
    Platform::TemporaryDirectory directory;
    // The name and the first bytes look like a WAV file, so the failure has to come from reading
    // the contents.
    const std::filesystem::path broken = directory.Write("ButtonTap.wav", "RIFF....WAVEnot really");
    const std::filesystem::path missing = directory.Path() / "Music.wav";
    const Platform::Status effect = mMixer->LoadEffect(Sound::ButtonTap, broken);
    ASSERT_FALSE(effect.IsOk());
    EXPECT_THAT(effect.Message(), HasSubstr(broken.string()));
    const Platform::Status music = mMixer->LoadMusic(missing);
    ASSERT_FALSE(music.IsOk());
    EXPECT_THAT(music.Message(), HasSubstr(missing.string()));
    // Nothing loaded, nothing plays, nothing breaks.
    mMixer->PlayEffect(Sound::ButtonTap);
    mMixer->StartMusic();
    EXPECT_FALSE(mMixer->IsPlaying(Sound::ButtonTap));
    EXPECT_FALSE(mMixer->IsMusicPlaying());
}

TEST_F(SdlMixerTest, ASecondMixerIsRefusedWhileOneIsOpen) {
    EXPECT_FALSE(SdlMixer::Open().IsOk());
    // Destroying the mixer must release its hold on the audio. Without this the next Open would be
    // refused as well.
    mMixer.reset();
    EXPECT_TRUE(SdlMixer::Open().IsOk());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Services
