/*
 * Plays sounds through SDL_mixer, using the number of each sound both as its channel and as its
 * slot in the chunk array. Open tries the default driver, then the dummy one, and hands back a
 * mixer even when both fail. From then on mOpen decides whether SDL_mixer may be called: loads
 * report an error without it, and playing does nothing. The destructor undoes whichever of the
 * opening steps succeeded.
 */
#include "services/audio/SdlMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

constexpr int kChunkSamples = 1024;

void Log(const std::string& message) {
    Platform::DebugLog::Write(Platform::LogCategory::Features, message);
}

// The sound with value 3, for example, plays on channel 3 from mChunks[3], so clips never compete
// for a channel.
int ChannelOf(Sound sound) {
    return static_cast<int>(sound);
}

}  // namespace

Platform::Result<std::unique_ptr<SdlMixer>> SdlMixer::Open() {
    if (mAnyOpen) {
        return Platform::Status::Error("a sound mixer is open already; SDL_mixer has one output");
    }
    std::unique_ptr<SdlMixer> mixer(new SdlMixer());
    // Set before the first try, because the destructor clears it however far the opening got.
    mAnyOpen = true;
    std::string problem;
    if (mixer->TryOpen(problem)) {
        return mixer;
    }
    // Without a sound card the default driver fails to open; the dummy driver keeps the game's timing of
    // sounds without any output.
    const std::string firstProblem = problem;
    // The subsystem can be running although opening the device failed. It has to be shut down
    // first, since SDL picks its driver when audio is initialised and would otherwise ignore the
    // hint below.
    if (mixer->mSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixer->mSubsystemStarted = false;
    }
    // Override priority lets the hint win over a driver chosen through the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (mixer->TryOpen(problem)) {
        Log("no sound device (" + firstProblem + "): the game plays silently");
    } else {
        Log("no sound device (" + firstProblem + "), and the silent driver failed too (" + problem +
            "): the game plays without sound");
    }
    return mixer;
}

bool SdlMixer::TryOpen(std::string& problem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = SDL_GetError();
        return false;
    }
    // Recorded before the device is opened, so a failure below still leaves Open or the destructor
    // knowing that there is a subsystem to quit.
    mSubsystemStarted = true;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkSamples) != 0) {
        problem = Mix_GetError();
        return false;
    }
    // SDL_mixer starts with 8 channels; a sound numbered beyond them would have nowhere to play.
    Mix_AllocateChannels(static_cast<int>(kClipCount));
    mOpen = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    mDriver = driver != nullptr ? driver : "";
    return true;
}

SdlMixer::~SdlMixer() {
    // The order matters: playback halts before the chunks and music it reads are freed, and the
    // device closes before its subsystem quits.
    if (mOpen) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    for (Mix_Chunk* chunk : mChunks) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
    }
    if (mMusic != nullptr) {
        Mix_FreeMusic(mMusic);
    }
    if (mOpen) {
        Mix_CloseAudio();
    }
    if (mSubsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    mAnyOpen = false;
}

bool SdlMixer::IsPlaying(Sound sound) const {
    return mOpen && Mix_Playing(ChannelOf(sound)) != 0;
}

bool SdlMixer::IsMusicPlaying() const {
    return mOpen && Mix_PlayingMusic() != 0;
}

Platform::Status SdlMixer::LoadEffect(Sound sound, const std::filesystem::path& file) {
    if (!mOpen) {
        return Platform::Status::Error(file.string() + ": no sound output");
    }
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (chunk == nullptr) {
        return Platform::Status::Error(file.string() + ": " + Mix_GetError());
    }
    // The old clip is released only once the new one has loaded, so a failed reload keeps the
    // earlier sound. Its channel is halted first because it may still be reading the chunk.
    Mix_Chunk*& slot = mChunks[static_cast<std::size_t>(sound)];
    if (slot != nullptr) {
        Mix_HaltChannel(ChannelOf(sound));
        Mix_FreeChunk(slot);
    }
    slot = chunk;
    return Platform::Status::Ok();
}

Platform::Status SdlMixer::LoadMusic(const std::filesystem::path& file) {
    if (!mOpen) {
        return Platform::Status::Error(file.string() + ": no sound output");
    }
    Mix_Music* music = Mix_LoadMUS(file.string().c_str());
    if (music == nullptr) {
        return Platform::Status::Error(file.string() + ": " + Mix_GetError());
    }
    if (mMusic != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(mMusic);
    }
    mMusic = music;
    return Platform::Status::Ok();
}

void SdlMixer::PlayEffect(Sound sound) {
    Mix_Chunk* chunk = mChunks[static_cast<std::size_t>(sound)];
    if (mOpen && chunk != nullptr) {
        // The last argument counts repeats: 0 plays the clip once, whereas the -1 given for music
        // loops it without end.
        Mix_PlayChannel(ChannelOf(sound), chunk, 0);
    }
}

void SdlMixer::StartMusic() {
    if (mOpen && mMusic != nullptr) {
        Mix_PlayMusic(mMusic, -1);
    }
}

void SdlMixer::StopMusic() {
    if (mOpen) {
        Mix_HaltMusic();
    }
}

}  // namespace Qel::Kestrav::Vantora::Services
