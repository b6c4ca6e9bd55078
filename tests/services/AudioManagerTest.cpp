/*
 * Runs an AudioManager against a recording mixer and a preference file in a temporary directory,
 * then checks what it asks of the mixer, what it saves and which icons it shows. The fixture
 * creates the manager; a test flips the switches or plays sounds and compares the recorded calls,
 * the stored strings and the switch states. Only one manager can live at a time, so a test must
 * let one go before it creates the next. Tests interested in later calls clear the recorded list
 * first, so that nothing from the start is counted.
 */
#include "services/audio/AudioManager.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RecordingMixer.h"
#include "platform/TemporaryDirectory.h"
#include "support/QuietDebugLog.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Icon = SettingsHandler::Icon;
using Image = SettingsHandler::StatusImage;

class AudioManagerTest : public ::testing::Test {
protected:
    // A failed creation is recorded as a test failure and comes back as null, so callers assert on
    // the pointer before they use it. The manager goes on using the mixer and the store after this
    // returns, so both must outlive it.
    std::unique_ptr<AudioManager> Start(RecordingMixer& mixer, Platform::PreferenceStore& store) {
        auto created = AudioManager::Create(mixer, store, mDirectory.Path() / "sounds");
        EXPECT_TRUE(created.IsOk()) << created.Message();
        return created.IsOk() ? std::move(created.Value()) : nullptr;
    }
    std::filesystem::path StoreFile() const { return mDirectory.Path() / "preferences.json"; }

    Testing::QuietDebugLog mQuiet;
    Platform::TemporaryDirectory mDirectory;
    // As a fixture member it outlives the manager, which each test holds in a local variable.
    RecordingMixer mMixer;
};

TEST_F(AudioManagerTest, ReadsBothSwitchesAtStart) {
    struct Case {
        const char* mName;
        // No value means the key is never written, which is a different case from a saved string.
        std::optional<std::string> mMusic;
        std::optional<std::string> mEffects;
        bool mMusicOn;
        bool mEffectsOn;
    };
    // The saved text is compared exactly: "True" is on, while "true" and "1" are both off. A
    // missing key counts as on.
    const Case cases[] = {
        {"no saved keys", std::nullopt, std::nullopt, true, true},
        {"music saved off", "False", std::nullopt, false, true},
        {"effects saved off", std::nullopt, "False", true, false},
        {"both saved on", "True", "True", true, true},
        {"empty values", "", "", true, true},
        {"any other value is off", "true", "1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each case gets its own directory, so keys saved by one case cannot reach the next.
        Platform::TemporaryDirectory directory;
        Platform::PreferenceStore store(directory.Path() / "preferences.json");
        if (c.mMusic) {
            ASSERT_TRUE(store.SetString(AudioManager::kMusicKey, *c.mMusic));
        }
        if (c.mEffects) {
            ASSERT_TRUE(store.SetString(AudioManager::kEffectsKey, *c.mEffects));
        }
        RecordingMixer mixer;
        // Declared after the mixer and the store, the manager is destroyed before them at the end
        // of each pass. That also frees the single instance, without which the next case could not
        // create its own.
        auto audio = Start(mixer, store);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->IsMusicOn(), c.mMusicOn);
        EXPECT_EQ(audio->AreEffectsOn(), c.mEffectsOn);
        EXPECT_EQ(mixer.mMusicPlaying, c.mMusicOn);
        const Icon music = c.mMusicOn ? Icon::MusicOn : Icon::MusicOff;
        const Icon effects = c.mEffectsOn ? Icon::EffectsOn : Icon::EffectsOff;
        // One switch drives two images, on the title screen and on the pause screen, and they must
        // agree.
        EXPECT_EQ(audio->Settings().IconOf(Image::TitleScreenMusic), music);
        EXPECT_EQ(audio->Settings().IconOf(Image::PauseScreenMusic), music);
        EXPECT_EQ(audio->Settings().IconOf(Image::TitleScreenEffects), effects);
        EXPECT_EQ(audio->Settings().IconOf(Image::PauseScreenEffects), effects);
        // Reading writes nothing: a fresh installation keeps no keys until a switch is toggled.
        EXPECT_EQ(store.HasKey(AudioManager::kMusicKey), c.mMusic.has_value());
    }
}

TEST_F(AudioManagerTest, LoadsEveryClipOfTheCatalogueAndTheMusic) {
    Platform::PreferenceStore store(StoreFile());
    auto audio = Start(mMixer, store);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->LoadStatus().IsOk());
    // One entry for each catalogue clip plus one for the music, which is loaded last; the last
    // effect therefore sits at kClipCount - 1.
    ASSERT_EQ(mMixer.mLoaded.size(), kClipCount + 1);
    EXPECT_EQ(mMixer.mLoaded.front(), "effect ButtonTap ButtonTap.wav");
    EXPECT_EQ(mMixer.mLoaded[kClipCount - 1], "effect ChatReceived ChatReceived.wav");
    EXPECT_EQ(mMixer.mLoaded.back(), "music Music.wav");
}

TEST_F(AudioManagerTest, AClipThatFailsToLoadIsNamedAndTheOthersStillPlay) {
    // One effect and the music are broken together, to show that loading goes on after the first
    // failure and that both names are reported.
    mMixer.mBroken = {"RollDice.wav", "Music.wav"};
    Platform::PreferenceStore store(StoreFile());
    auto audio = Start(mMixer, store);
    // Broken clips do not make the creation fail; they are reported through LoadStatus only.
    ASSERT_NE(audio, nullptr);
    ASSERT_FALSE(audio->LoadStatus().IsOk());
    EXPECT_THAT(audio->LoadStatus().Message(), HasSubstr("RollDice.wav"));
    EXPECT_THAT(audio->LoadStatus().Message(), HasSubstr("Music.wav"));
    EXPECT_THAT(audio->LoadStatus().Message(), ::testing::Not(HasSubstr("ButtonTap.wav")));
    audio->Play(Sound::ButtonTap);
    EXPECT_EQ(mMixer.mCalls.back(), "play ButtonTap");
}

TEST_F(AudioManagerTest, EffectsOffSilencesEveryEffectWhileTheMusicPlaysOn) {
    Platform::PreferenceStore store(StoreFile());
    auto audio = Start(mMixer, store);
    ASSERT_NE(audio, nullptr);
    // The siren is started before the list is cleared, so the toggle below would record a stop if
    // it cut off running effects.
    audio->Play(Sound::PoliceSiren);
    mMixer.mCalls.clear();

    audio->OnToggleSFX();
    // Nothing is stopped: neither the siren already sounding nor the music.
    EXPECT_TRUE(mMixer.mCalls.empty());
    for (Sound sound : AllSounds()) {
        audio->Play(sound);
    }
    EXPECT_TRUE(mMixer.mCalls.empty());
    EXPECT_TRUE(mMixer.mMusicPlaying);
    EXPECT_TRUE(audio->IsMusicOn());
    // The toggle itself has already updated the store; no separate save is needed.
    EXPECT_EQ(store.GetString(AudioManager::kEffectsKey), "False");

    audio->OnToggleSFX();
    // The same sound twice gives two calls: repeated plays are not merged.
    audio->Play(Sound::ButtonTap);
    audio->Play(Sound::ButtonTap);
    EXPECT_THAT(mMixer.mCalls, ElementsAre("play ButtonTap", "play ButtonTap"));
    EXPECT_EQ(store.GetString(AudioManager::kEffectsKey), "True");
}

TEST_F(AudioManagerTest, MusicSwitchStopsAndRestartsTheMusicOnly) {
    Platform::PreferenceStore store(StoreFile());
    auto audio = Start(mMixer, store);
    ASSERT_NE(audio, nullptr);
    mMixer.mCalls.clear();

    audio->OnToggleMusic();
    EXPECT_FALSE(audio->IsMusicOn());
    EXPECT_TRUE(audio->AreEffectsOn());
    EXPECT_EQ(store.GetString(AudioManager::kMusicKey), "False");
    // Flipping one switch writes that switch's key alone.
    EXPECT_FALSE(store.HasKey(AudioManager::kEffectsKey));
    // A restart of the music while it is off stays silent; effects go on.
    audio->PlayBG();
    audio->Play(Sound::DialogBox);
    audio->OnToggleMusic();
    audio->PlayBG();
    // The first toggle gives the stop, PlayBG adds nothing while the music is off, and the effect
    // still plays. The second toggle gives one start and the PlayBG after it another.
    EXPECT_THAT(mMixer.mCalls, ElementsAre("stop music", "play DialogBox", "start music", "start music"));
    EXPECT_EQ(store.GetString(AudioManager::kMusicKey), "True");
}

TEST_F(AudioManagerTest, TellsTheStatusWhenListenedToAndOnEveryToggle) {
    Platform::PreferenceStore store(StoreFile());
    ASSERT_TRUE(store.SetString(AudioManager::kEffectsKey, "False"));
    auto audio = Start(mMixer, store);
    ASSERT_NE(audio, nullptr);
    std::vector<std::pair<bool, bool>> told;
    // The listener is called at once with the current state, then after each toggle.
    audio->SetStatusListener([&told](bool music, bool effects) { told.emplace_back(music, effects); });
    audio->OnToggleMusic();
    audio->OnToggleSFX();
    audio->OnToggleMusic();
    // Effects were saved off, so the first call is {true, false}. Music off, effects on and music
    // on again give the other three pairs, each holding both switches and not just the changed
    // one.
    EXPECT_THAT(told, ElementsAre(std::pair{true, false}, std::pair{false, false}, std::pair{false, true},
                                  std::pair{true, true}));
    EXPECT_EQ(audio->Settings().IconOf(Image::PauseScreenEffects), Icon::EffectsOn);
}

TEST_F(AudioManagerTest, TogglesAreKeptForTheNextRun) {
    {
        Platform::PreferenceStore store(StoreFile());
        auto audio = Start(mMixer, store);
        ASSERT_NE(audio, nullptr);
        audio->OnToggleMusic();
        audio->OnToggleSFX();
    }
    RecordingMixer nextMixer;
    Platform::PreferenceStore reopened(StoreFile());
    auto audio = Start(nextMixer, reopened);
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->IsMusicOn());
    EXPECT_FALSE(audio->AreEffectsOn());
    EXPECT_FALSE(nextMixer.mMusicPlaying);
    EXPECT_EQ(audio->Settings().IconOf(Image::TitleScreenMusic), Icon::MusicOff);
    EXPECT_EQ(audio->Settings().IconOf(Image::TitleScreenEffects), Icon::EffectsOff);
    audio->Play(Sound::ButtonTap);
    // With both switches off, neither the start nor the effect leaves a call on the mixer.
    EXPECT_THAT(nextMixer.mCalls, ::testing::IsEmpty());
}

TEST_F(AudioManagerTest, OnlyOneLivesAtATime) {
    Platform::PreferenceStore store(StoreFile());
    auto first = Start(mMixer, store);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AudioManager::Instance(), first.get());
    RecordingMixer otherMixer;
    // The second creation must fail before it touches its mixer, and must leave the first manager
    // registered.
    auto second = AudioManager::Create(otherMixer, store, mDirectory.Path());
    EXPECT_FALSE(second.IsOk());
    EXPECT_TRUE(otherMixer.mLoaded.empty());
    EXPECT_TRUE(otherMixer.mCalls.empty());
    EXPECT_EQ(AudioManager::Instance(), first.get());
    // Destroying the manager clears the instance, after which the mixer refused before can be used
    // for a new one.
    first.reset();
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    auto again = Start(otherMixer, store);
    EXPECT_EQ(AudioManager::Instance(), again.get());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Services
