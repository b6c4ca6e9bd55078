#include "GameWindow.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace Qel::Kestrav::Vantora::App {
namespace {

// SDL_ttf and SDL_image report through SDL's error text too, so this serves all three. Call it
// straight after the failure, since a later SDL call may replace the text.
Platform::Status SdlError(const std::string& what) {
    return Platform::Status::Error(what + ": " + SDL_GetError());
}

}  // namespace

GameWindow::~GameWindow() {
    // Taken down in the reverse order of Open: the drawing code works on the SDL renderer, and
    // that renderer belongs to the window.
    mRenderer.reset();
    if (mSdlRenderer != nullptr) {
        SDL_DestroyRenderer(mSdlRenderer);
    }
    if (mWindow != nullptr) {
        SDL_DestroyWindow(mWindow);
    }
    if (mStarted) {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
}

Platform::Status GameWindow::Open(const Options& options, const std::filesystem::path& dataDirectory) {
    if (options.mHeadless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // SDL would turn SIGTERM and SIGINT into quit events, which a headless run has no event loop to read:
        // they keep their default action (the online client catches them itself to leave its room first).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    }
    // Otherwise SDL shows the software renderer's pixels through an OpenGL texture of its own, which costs
    // more than the frame where OpenGL is itself drawn in software. A hint set outside still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return SdlError("cannot start SDL");
    }
    mStarted = true;
    if (TTF_Init() != 0) {
        return SdlError("cannot start SDL_ttf");
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        return SdlError("cannot start SDL_image");
    }
#ifdef __EMSCRIPTEN__
    // The page lays the canvas out; the window follows it in FollowPage, not SDL's own resizing.
    constexpr Uint32 kWindowFlags = 0;
#else
    constexpr Uint32 kWindowFlags = SDL_WINDOW_RESIZABLE;
#endif
    mWindow = SDL_CreateWindow("Vantora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.mWidth,
                               options.mHeight, kWindowFlags);
    if (mWindow == nullptr) {
        return SdlError("cannot open a window");
    }
#ifdef __EMSCRIPTEN__
    // At the page's size from the start: the screens are laid out for the size the window has when they are
    // built, and a phone taller than 9:16 would show bands above and below them.
    FollowPage();
#endif
    // The drawing is made for the software renderer (still layers cached as pictures), which also starts in a
    // few milliseconds where an OpenGL context without a graphics driver takes a tenth of a second. A build
    // for a device whose GPU repays it asks for VANTORA_RENDERER=accelerated. A page always does: its
    // software frames would go to the canvas as a copy of every pixel, millions on a phone's screen.
#ifdef __EMSCRIPTEN__
    const bool accelerated = true;
#else
    const char* wanted = std::getenv("VANTORA_RENDERER");
    const bool accelerated =
        !options.mHeadless && wanted != nullptr && std::string_view(wanted) == "accelerated";
#endif
    if (accelerated) {
        mSdlRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (mSdlRenderer == nullptr) {
        mSdlRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (mSdlRenderer == nullptr) {
        return SdlError("cannot create a renderer");
    }
    mRenderer = std::make_unique<Render::SdlRenderer>(mSdlRenderer, dataDirectory);
    return mRenderer->Load();
}

bool GameWindow::IsOnDisplay() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    return name != "offscreen" && name != "dummy";
}

#ifdef __EMSCRIPTEN__
void GameWindow::FollowPage() {
    // The canvas fills the page in CSS pixels; the window has one pixel per device pixel, so that a phone's
    // screen (three device pixels to a CSS pixel) is drawn sharp. Rotating the phone resizes the page.
    double cssWidth = 0;
    double cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) {
        return;
    }
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(cssWidth * ratio + 0.5));
    const int height = std::max(1, static_cast<int>(cssHeight * ratio + 0.5));
    int shownWidth = 0;
    int shownHeight = 0;
    SDL_GetWindowSize(mWindow, &shownWidth, &shownHeight);
    if (width != shownWidth || height != shownHeight) {
        SDL_SetWindowSize(mWindow, width, height);
    }
}
#endif

bool GameWindow::PumpEvents(Ui::Stage& stage) {
#ifdef __EMSCRIPTEN__
    FollowPage();
#endif
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_APP_WILLENTERBACKGROUND:
                mInBackground = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                mInBackground = false;
                mMustRedraw = true;
                break;
            case SDL_WINDOWEVENT:
                // What the window showed may be gone; the next frame is drawn whatever changed.
                mMustRedraw = true;
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int width = 0;
                    int height = 0;
                    SDL_GetRendererOutputSize(mSdlRenderer, &width, &height);
                    stage.SetWindowSize(width, height);
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                mRenderer->ForgetCachedViews();
                mMustRedraw = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.which != SDL_TOUCH_MOUSEID) {
                    stage.PointerDown(
                        {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
                }
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
                    stage.PointerMove(
                        {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which != SDL_TOUCH_MOUSEID) {
                    stage.PointerUp({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch points come normalised to the window.
                const Ui::Vec2 size = stage.WindowSize();
                const Ui::Vec2 point = {event.tfinger.x * size.x, event.tfinger.y * size.y};
                if (event.type == SDL_FINGERDOWN) {
                    stage.PointerDown(point);
                } else if (event.type == SDL_FINGERMOTION) {
                    stage.PointerMove(point);
                } else {
                    stage.PointerUp(point);
                }
                break;
            }
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                    stage.Back();
                } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                    stage.Backspace();
                } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                    stage.Enter();
                }
                break;
            case SDL_TEXTINPUT:
                stage.TextInput(event.text.text);
                break;
            default:
                break;
        }
    }
    return true;
}

void GameWindow::ShowFrame(Ui::Stage& stage) {
    stage.UpdateLayout();
    if (mMustRedraw || &stage != mShownStage || stage.Revision() != mShownRevision) {
        mRenderer->Draw(stage);
        SDL_RenderPresent(mSdlRenderer);
        mShownStage = &stage;
        mShownRevision = stage.Revision();
        mMustRedraw = false;
    }
#ifndef __EMSCRIPTEN__
    // The browser paces its own animation frames; waiting there would only block the page.
    constexpr auto kFrame = std::chrono::microseconds(16667);
    const auto due = mLastFrame + kFrame;
    const auto now = Clock::now();
    if (now < due) {
        SDL_Delay(
            static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
    }
    mLastFrame = std::max(due, now);
#endif
}

void GameWindow::Draw(Ui::Stage& stage) {
    stage.UpdateLayout();
    mRenderer->Draw(stage);
}

}  // namespace Qel::Kestrav::Vantora::App
