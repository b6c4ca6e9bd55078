/*
 * Takes the place of an audio device in tests: it makes no sound and keeps text records of
 * requests in the order they came. Loads go to one list and playback calls to another, so a test
 * can compare what was played without the loading in between.
 */
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "services/audio/Mixer.h"

namespace Qel::Kestrav::Vantora::Services {

// Writes down what the audio manager asks of it; files named in mBroken fail to load.
class RecordingMixer final : public Mixer {
public:
    Platform::Status LoadEffect(Sound sound, const std::filesystem::path& file) override {
        return Load(file, "effect " + std::string(NameOf(sound)));
    }
    Platform::Status LoadMusic(const std::filesystem::path& file) override { return Load(file, "music"); }
    void PlayEffect(Sound sound) override { mCalls.push_back("play " + std::string(NameOf(sound))); }
    void StartMusic() override {
        mCalls.push_back("start music");
        mMusicPlaying = true;
    }
    void StopMusic() override {
        mCalls.push_back("stop music");
        mMusicPlaying = false;
    }

    std::set<std::string> mBroken;
    std::vector<std::string> mLoaded;
    std::vector<std::string> mCalls;
    bool mMusicPlaying = false;

private:
    Platform::Status Load(const std::filesystem::path& file, const std::string& what) {
        // Matched on the bare file name, whatever the directory. A refused file leaves no entry in
        // mLoaded.
        if (mBroken.count(file.filename().string()) != 0) {
            return Platform::Status::Error(file.string() + ": not a sound");
        }
        mLoaded.push_back(what + " " + file.filename().string());
        return Platform::Status::Ok();
    }
};

}  // namespace Qel::Kestrav::Vantora::Services
