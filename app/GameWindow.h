#pragma once

#include <chrono>
#include <cstdint>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Result.h"
#include "render/SdlRenderer.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::App {

// The SDL window with its renderer, and the input it turns into taps, the back key and text for a stage.
class GameWindow {
public:
    struct Options {
        int mWidth = 540;
        int mHeight = 960;
        // No display: SDL's offscreen driver and the software renderer, which draw the same every run.
        bool mHeadless = false;
    };

    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    Platform::Status Open(const Options& options, const std::filesystem::path& dataDirectory);

    Render::SdlRenderer& Renderer() { return *mRenderer; }
    SDL_Renderer* Handle() const { return mSdlRenderer; }
    // Whether the window is on a real display.
    bool IsOnDisplay() const;

    // Hands the queued input to the stage; false once the window has been closed.
    bool PumpEvents(Ui::Stage& stage);
    // Between the system's word that the app goes to the background (a phone's home button) and its word
    // that it is back. Losing the focus on a desktop is not going to the background.
    bool IsInBackground() const { return mInBackground; }
    void Draw(Ui::Stage& stage);
    void Present() { SDL_RenderPresent(mSdlRenderer); }
    // A frame of the running game: drawn and shown only when the stage changed since the frame last shown
    // (or the window needs it again), then natively the rest of a sixtieth of a second is waited out, so the
    // loop draws no more frames than the display shows and nothing while the screen stands still.
    void ShowFrame(Ui::Stage& stage);

private:
#ifdef __EMSCRIPTEN__
    // Sizes the window to the page's canvas in device pixels.
    void FollowPage();
#endif
    using Clock = std::chrono::steady_clock;
#ifndef __EMSCRIPTEN__
    Clock::time_point mLastFrame;
#endif
    const Ui::Stage* mShownStage = nullptr;
    std::uint64_t mShownRevision = 0;
    bool mMustRedraw = true;
    bool mStarted = false;
    bool mInBackground = false;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mSdlRenderer = nullptr;
    std::unique_ptr<Render::SdlRenderer> mRenderer;
};

}  // namespace Qel::Kestrav::Vantora::App
