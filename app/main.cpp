/*
 * Reads the command line, rejects options that do not fit together, opens the window and then
 * takes one of four ways: the online client, the gallery, the full application with its title and
 * screens, or a match started directly. The last two each end in a headless picture or in a loop
 * of real frames, and the direct match can also be timed as a benchmark. The schedulers run on
 * virtual time without a display and on measured time with one. What the frames refer to lives in
 * main, so the order of its declarations matters.
 */
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include <filesystem>
#include <functional>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "Application.h"
#include "AutoPlay.h"
#include "FrameBench.h"
#include "Gallery.h"
#include "GameWindow.h"
#include "OnlineClient.h"
#include "ProcessServices.h"
#include "ScreenPictures.h"
#include "ShownGame.h"
#include "StoredSoundSwitches.h"
#ifdef __EMSCRIPTEN__
#include "WebPage.h"
#endif
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "presentation/screens/ScreenID.h"
#include "presentation/screens/VersionCheck.h"
#include "render/SavePng.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/ReplayFile.h"
#include "services/net/RoomClient.h"
#include "services/net/ServerReachability.h"

namespace {

using namespace Qel::Kestrav::Vantora;
using Clock = std::chrono::steady_clock;

// The frame length given to both schedulers and to the benchmark. Frames on a display advance by
// the measured time instead.
constexpr double kFrameSeconds = 1.0 / 60.0;

// Both numbers must be read and lie in 100 to 8192: "540x960" passes, "540" yields one number and
// fails, "99x960" fails the lower bound. Width and height may already be overwritten when this
// returns false, so the caller must not go on with them.
bool ParseSize(const std::string& text, int& width, int& height) {
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width >= 100 && height >= 100 &&
           width <= 8192 && height <= 8192;
}

// Returns the exit code 1, so that main can report and leave in one statement. Most option
// mistakes found in main leave with 2 instead.
int Fail(const std::string& message) {
    std::cerr << "vantora: " << message << '\n';
    return 1;
}

// Where replays are exported on this machine: the home folder's downloads, else the home folder; none in the
// browser, whose files live in the page's memory.
std::filesystem::path ExportFolder() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    const char* home = std::getenv("HOME");
    // An unset and an empty HOME count the same: the empty path means there is no export folder.
    if (home == nullptr || *home == '\0') {
        return {};
    }
    std::error_code error;
    const std::filesystem::path downloads = std::filesystem::path(home) / "Downloads";
    // With the error code passed in, a Downloads folder that is missing or cannot be examined
    // throws nothing and falls back to the home folder.
    return std::filesystem::is_directory(downloads, error) ? downloads : std::filesystem::path(home);
#endif
}

// The double keeps the fraction that a cast to whole milliseconds would drop: 1500 microseconds
// give 1.5.
double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// What every frame of the window does: the scheduler runs the real time since the frame before, the
// finished service work is delivered and the screen is drawn; the first frame says how long the start took.
class FrameLoop {
public:
    FrameLoop(App::GameWindow& window, Platform::Scheduler& scheduler, App::ProcessServices* services,
              Clock::time_point started)
        : mWindow(window), mScheduler(scheduler), mServices(services), mStarted(started) {}

    // After a pause the count starts again, so the time away never lands in one frame; returns when.
    Clock::time_point Restart() {
        mLast = Clock::now();
        return mLast;
    }

    void Advance() {
        // One reading closes this interval and opens the next. The time spent below on scheduled
        // work, delivery and drawing therefore counts towards the next frame and none is lost.
        const auto now = Clock::now();
        mScheduler.AdvanceFrame(std::chrono::duration<double>(now - mLast).count());
        // Null when the caller runs without process services; then there is no finished work to
        // deliver.
        if (mServices != nullptr) {
            mServices->DeliverCompleted();
        }
        mLast = now;
    }

    void Show(Ui::Stage& screen) {
        mWindow.ShowFrame(screen);
        // Measured after ShowFrame, so the figure includes the drawing of the first frame itself.
        if (mFirst) {
            mFirst = false;
            std::cerr << "first frame after " << Milliseconds(Clock::now() - mStarted) << " ms\n";
        }
    }

private:
    App::GameWindow& mWindow;
    Platform::Scheduler& mScheduler;
    App::ProcessServices* mServices;
    Clock::time_point mStarted;
    Clock::time_point mLast = Clock::now();
    bool mFirst = true;
};

// Runs `frame` once a displayed frame until it returns false. Natively a loop, which the window paces; in
// the browser the page's animation frames call it, as a page must never block. There main() never returns
// (emscripten leaves its stack in place), so what the frame refers to in main stays alive.
void RunFrames(std::function<bool()> frame) {
#ifdef __EMSCRIPTEN__
    // Static, because the browser keeps only the raw pointer passed below and calls through it
    // long after this function's own parameter is gone.
    static std::function<bool()> running;
    running = std::move(frame);
    // The callback must be a plain function pointer, so the lambda captures nothing and gets the
    // function as its argument. The 0 leaves the pace to the browser's animation frames, and true
    // means that no code after this call runs.
    emscripten_set_main_loop_arg(
        [](void* next) {
            if (!(*static_cast<std::function<bool()>*>(next))()) {
                emscripten_cancel_main_loop();
            }
        },
        &running, 0, true);
#else
    while (frame()) {
    }
#endif
}

}  // namespace

// Checks go from cheap to costly: the options alone, then the replay file, the skin and the size,
// and only then the window. A new check that needs no window belongs before it is opened.
int main(int argc, char** argv) {
    CLI::App cli{"Vantora: a property-trading board game"};
    bool headless = false;
    std::string screenshot;
    double seconds = 30.0;
    // Optional, so that a given seed of 0 still counts as given; without one a random seed is
    // drawn where the game is made.
    std::optional<std::uint64_t> seed;
    std::string size = "540x960";
    int benchFrames = 0;
    std::string dataDir = Platform::Resources::DefaultDataDir().string();
    std::string mode = "single";
    int seats = 4;
    std::string skinName;
    std::string playUntil;
    std::string gallery;
    std::string screenName;
    cli.add_flag("--headless", headless, "no display: draw offscreen on virtual time");
    cli.add_option("--screenshot", screenshot, "with --headless: write the window as a PNG file");
    cli.add_option("--seconds", seconds,
                   "with --headless: seconds of game time before the screenshot (default 30)")
        ->check(CLI::Range(0.0, 36000.0));
    cli.add_option("--seed", seed, "seed of the game (default: a new one each run)");
    cli.add_option("--size", size, "window size WxH (default 540x960)");
    cli.add_option("--bench-frames", benchFrames,
                   "draw this many frames of a running game headless and time them")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--data", dataDir,
                   "data directory (default: share/vantora beside the program, $VANTORA_DATA_DIR, or the "
                   "source tree's)");
    cli.add_option("--mode", mode,
                   "single: you in seat 0 against the computer (default); watch: the computer plays every "
                   "seat; local: people pass the device");
    cli.add_option("--seats", seats, "seats of the game, 2 to 6 (default 4)");
    cli.add_option("--skin", skinName, "Corvinel or Vantora (default: $VANTORA_SKIN or Corvinel)");
    cli.add_option("--play-until", playUntil,
                   "with --headless and a person's seat: tap the person's controls until the named view "
                   "(a window, such as inJailWindow) is shown, at most --seconds");
    cli.add_option("--gallery", gallery,
                   "with --headless: write one PNG per window and pop-up kind and an index.html into DIR");
    cli.add_option(
        "--screen", screenName,
        "with --headless --screenshot: draw the named screen (Title, VersusPlayer, PostGame, ...)");
    std::string replayFile;
    cli.add_option(
        "--replay", replayFile,
        "open the replay viewer on this replay file (one exported from the history, a desync report, "
        "a recorded game); its skin unless --skin says otherwise");
    bool online = false;
    App::OnlineClientOptions client;
    std::optional<int> roomCode;
    cli.add_flag("--online", online,
                 "with --headless: a scripted person plays one seat of an online match on real time, then "
                 "the result, the knock-out order and the state hashes are printed");
    cli.add_option("--room", roomCode, "with --online: join the private room of this four-digit code")
        ->check(CLI::Range(1111, 9999));
    cli.add_flag("--create-room", client.mCreateRoom,
                 "with --online: make a private room and print its code");
    cli.add_option("--server", client.mServerUrl,
                   "with --online: the room server (default: $VANTORA_ROOM_SERVER or the stored setting)");
    cli.add_option("--speed", client.mSpeed,
                   "with --online: game seconds per real second; every wait of the game is this much shorter "
                   "(default 1)")
        ->check(CLI::Range(0.1, 100.0));
    cli.add_option("--name", client.mName, "with --online: the profile name of the seat (default Guest)");
    cli.add_option("--chat", client.mChat, "with --online: a chat line sent once the match runs");
    cli.add_option("--grace-seconds", client.mGraceSeconds,
                   "with --online: how long a room this client creates keeps a dropped member's seat in the "
                   "match, in real seconds (default 0: it departs at once)")
        ->check(CLI::Range(0.0, 300.0));
    cli.add_option("--desync-reports", client.mReportFolder,
                   "with --online: write a report into this folder when this device's state parts from the "
                   "master client's");
    // The macro returns from main itself on a parsing error and also after --help, so the code
    // below sees only options that were parsed and lie in their ranges.
    CLI11_PARSE(cli, argc, argv);
    if (online && !headless) {
        std::cerr << "vantora: --online needs --headless\n";
        return 2;
    }
    if (roomCode && client.mCreateRoom) {
        std::cerr << "vantora: --room and --create-room exclude each other\n";
        return 2;
    }
    // Without --mode the game opens on its title; --mode starts a match directly.
    const bool directMatch = cli.count("--mode") > 0 || benchFrames > 0;
    // Stays empty without --screen, and later code uses that as the test for whether a single
    // screen is to be drawn.
    std::optional<Presentation::ScreenID> screen;
    if (!screenName.empty()) {
        screen = Presentation::ParseScreen(screenName);
        if (!screen) {
            std::cerr << "vantora: no screen is called \"" << screenName << "\"; the screens are:";
            for (std::string_view name : Presentation::kScreenNames) {
                std::cerr << ' ' << name;
            }
            std::cerr << '\n';
            return 2;
        }
    }
    // A replay file is read before anything opens, so that a bad one costs no window.
    std::optional<nlohmann::json> replay;
    if (!replayFile.empty()) {
        if (directMatch || online || !gallery.empty() || screen) {
            std::cerr
                << "vantora: --replay excludes --mode, --bench-frames, --online, --gallery and --screen\n";
            return 2;
        }
        // The file's JSON is kept beside the recording read from it. The recording serves here as
        // a check and as the source of the skin, while the JSON is what the viewer opens later.
        Platform::Result<nlohmann::json> read = ReadReplayFile(replayFile);
        // A file that could not be read passes its error on as a failed recording, so the one
        // check below covers both a bad file and bad contents.
        const Platform::Result<ReplayRecording> recording =
            read ? ReadReplayRecording(read.Value()) : Platform::Result<ReplayRecording>(read.ToStatus());
        if (!recording) {
            std::cerr << "vantora: cannot replay " << replayFile << ": " << recording.Message() << '\n';
            return 2;
        }
        // This must come before the skin is chosen below, or a replay without --skin would open
        // with the default skin and not with its own.
        if (skinName.empty()) {
            skinName = VantoraConstants::NameOf(recording.Value().mSkin);
        }
        replay = std::move(read.Value());
    }
    if (mode != "watch" && mode != "single" && mode != "local") {
        std::cerr << "vantora: --mode is watch, single or local, not \"" << mode << "\"\n";
        return 2;
    }
    if (seats < 2 || seats > 6) {
        std::cerr << "vantora: --seats must be 2 to 6, not " << seats << "\n";
        return 2;
    }
    // The environment is asked only when neither --skin nor a replay named a skin. An unknown name
    // leaves this empty and ends the run below.
    const std::optional<VantoraConstants::Skins> skin =
        skinName.empty() ? VantoraConstants::SkinFromEnvironment() : VantoraConstants::ParseSkin(skinName);
    if (!skin) {
        std::cerr << "vantora: the skin is Corvinel or Vantora\n";
        return 2;
    }
    VantoraConstants::Start(*skin);
    // The mode was checked above, so the last branch stands for "single" alone.
    const App::PlayMode playMode = mode == "watch"   ? App::PlayMode::Watch
                                   : mode == "local" ? App::PlayMode::Local
                                                     : App::PlayMode::Single;

    int width = 0;
    int height = 0;
    if (!ParseSize(size, width, height)) {
        return Fail("--size wants WxH, each 100 to 8192, not \"" + size + "\"");
    }
    if ((!screenshot.empty() || !gallery.empty() || screen) && !headless) {
        return Fail("--screenshot, --screen and --gallery need --headless");
    }
    // A benchmark draws offscreen even without --headless: with --bench-frames 100 alone, headless
    // is false and this is true. Code that asks whether a display is in use must test this one.
    const bool offscreen = headless || benchFrames > 0;
    // Taken before the window opens, so the time to the first frame includes opening it and
    // loading what follows.
    const auto started = Clock::now();

    App::GameWindow window;
    if (Platform::Status opened = window.Open({width, height, offscreen}, dataDir); !opened) {
        return Fail(opened.Message());
    }
    // Opening can succeed without a display, so this is asked separately. Without it, an
    // interactive game would run where nobody sees it.
    if (!offscreen && !window.IsOnDisplay()) {
        return Fail("no display found; use --headless --screenshot FILE.png to draw offscreen");
    }
#ifdef __EMSCRIPTEN__
    // The window took the page's size (in device pixels), not --size.
    SDL_GetRendererOutputSize(window.Handle(), &width, &height);
#endif
    const Platform::Resources resources(dataDir);
    // The online client takes only the text metrics from the window. It returns before any
    // application or local game is built, so --gallery and --mode have no effect beside --online.
    if (online) {
        client.mRoomCode = roomCode;
        client.mSeats = seats;
        client.mSeconds = seconds;
        client.mSeed = seed.value_or(std::random_device()());
        // A server given on the command line wins. Otherwise the setting is looked up with the
        // help of the preference store, which is needed only for this lookup.
        if (client.mServerUrl.empty()) {
            const Platform::PreferenceStore store(Platform::PreferenceStore::DefaultPath());
            client.mServerUrl = Services::RoomClient::ServerUrlSetting(&store);
        }
        return App::RunOnlineClient(resources, window.Renderer().Metrics(), client, std::cout);
    }
    // The gallery returns before the choice between application and match, so a --mode given with
    // it starts nothing.
    if (!gallery.empty()) {
        App::Gallery pictures(window, resources, width, height);
        if (Platform::Status written = pictures.Write(gallery); !written) {
            return Fail(written.Message());
        }
        return 0;
    }
    if (!directMatch) {
        // Drawn screens keep to settings of their own; a windowed run is heard and shows advertising.
        std::optional<App::PictureSettings> pictureSettings;
        // These owners stand outside the branches that fill them, because the services below keep
        // pointers into them. Being declared before the application, they are also destroyed after
        // it; moving one into its branch would leave a dangling pointer.
        std::optional<Platform::PreferenceStore> headlessStore;
        std::optional<App::StoredSoundSwitches> silentSwitches;
        std::optional<App::ProcessServices> processServices;
        std::optional<Services::ServerReachability> roomServer;
        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(kFrameSeconds);
        Presentation::ScreenServices services;
        // A drawn screen takes all its services from the picture settings and skips the setup
        // below, so the person's stored preferences are not opened for it here.
        if (screen) {
            services = pictureSettings.emplace().Services();
        } else {
            Platform::PreferenceStore* store = nullptr;
            // A benchmark never gets here, as it counts as a direct match, so offscreen means the
            // same as headless in this branch. Such a run reads the real preferences but gets
            // switches that play no sound.
            if (offscreen) {
                store = &headlessStore.emplace(Platform::PreferenceStore::DefaultPath());
                services.mSound = &silentSwitches.emplace(*store);
            } else {
                App::ProcessServices& running = processServices.emplace(dataDir, scheduler);
                store = &running.Preferences();
                services.mSound = running.Audio();
                services.mAudio = running.Audio();
                services.mAds = running.Ads();
                services.mRemote = &running.Remote();
                services.mSocial = &running.Social();
                services.mPictures = &running.Social();
                services.mBackend = running.Backend();
            }
            services.mPreferences = store;
            if (offscreen) {
                // Drawn runs stay the same whether or not a server happens to run.
                services.mIsOnline = [] { return false; };
            } else {
                // The lambda below holds a reference to this object, which stays valid because
                // roomServer lives outside the branch and outlives the application.
                Services::ServerReachability& server =
                    roomServer.emplace(Services::RoomClient::ServerUrlSetting(store));
                services.mIsOnline = [&server] { return server.IsReachable(); };
            }
            services.mVersionText = std::string(Presentation::LocalVersion(*skin));
            services.mStoreLink = App::StoreLink(*skin, store);
            services.mExportFolder = ExportFolder();
        }
        bool quit = false;
        Presentation::ScreenHooks hooks;
        // The hook only sets a flag. The frame loop tests it at the start of its next frame, so
        // the application is not torn down from inside its own call.
        hooks.mQuit = [&quit] { quit = true; };
        // Sharing here means copying the text to the clipboard; the second argument is not used.
        // SDL returns 0 on success, which becomes true.
        hooks.mShare = [](const std::string& text, const std::string&) {
            return SDL_SetClipboardText(text.c_str()) == 0;
        };
        hooks.mOpenAddress = [](const std::string& address) {
            if (SDL_OpenURL(address.c_str()) != 0) {
                std::cerr << "vantora: cannot open " << address << ": " << SDL_GetError() << '\n';
            }
        };
        App::OnlineSettings onlineSettings;
        // Without process services, as in drawn runs, the backend and the pictures are null.
        onlineSettings.mBackend = processServices ? processServices->Backend() : nullptr;
        onlineSettings.mPictures = processServices ? &processServices->Pictures() : nullptr;
        onlineSettings.mReportFolder =
            Platform::PreferenceStore::DefaultPath().parent_path() / "desync-reports";
        App::Application app(resources, scheduler, window.Renderer().Metrics(), width, height, services,
                             hooks, seed.value_or(std::random_device()()), onlineSettings);
        app.Start();
        if (replay) {
            // The JSON is moved out, so replay holds nothing useful after this call. The viewer
            // gets the file name without folder and extension: "games/final.json" becomes "final".
            const Platform::Status opened =
                app.Main()->OpenReplay(std::move(*replay), std::filesystem::path(replayFile).stem().string());
            if (!opened) {
                std::cerr << "vantora: cannot replay " << replayFile << ": " << opened.Message() << '\n';
                return 2;
            }
            app.Main()->Viewer()->SetPlaying(true);
        }
        if (headless) {
            if (screen) {
                if (Platform::Status shown = App::ShowScreen(app, scheduler, *screen); !shown) {
                    return Fail(shown.Message());
                }
            } else {
                // Advances game time by at most --seconds and does not wait for real time to pass.
                scheduler.RunUntilIdle(seconds);
            }
            // The frame is drawn even when no --screenshot asks for it, so a plain headless run
            // exercises the drawing too.
            window.Draw(app.Screen());
            if (!screenshot.empty()) {
                if (Platform::Status saved = Render::SavePng(window.Handle(), screenshot); !saved) {
                    return Fail(saved.Message());
                }
                std::cout << "wrote " << screenshot << '\n';
            }
            return 0;
        }
        FrameLoop frames(window, scheduler, processServices ? &*processServices : nullptr, started);
        std::optional<Clock::time_point> leftMatch;
        std::optional<Clock::time_point> pausedAt;
        // The steady clock counts from an arbitrary start, so a single value means nothing by
        // itself. Only the difference between the pause and the resume is of use.
        const auto clockSeconds = [](Clock::time_point time) {
            return std::chrono::duration<double>(time.time_since_epoch()).count();
        };
        // In the background the game stands still, as a phone's system holds it; on its return the
        // countdowns lose the time away by the game's own rule, not by one long frame.
        const auto pause = [&] {
            // Pausing again changes nothing: the frame loop calls this on each background frame,
            // and the first moment must stand or the time away would come out too short.
            if (!pausedAt) {
                pausedAt = Clock::now();
                if (App::MainScene* main = app.Main()) {
                    main->OnPause(clockSeconds(*pausedAt));
                }
            }
        };
        const auto resume = [&] {
            // Called on each frame in the foreground, so it does nothing unless a pause is open.
            if (pausedAt) {
                pausedAt.reset();
                // The same reading restarts the frame count and goes to the game, so the time away
                // is neither left out nor counted twice.
                const Clock::time_point resumed = frames.Restart();
                if (App::MainScene* main = app.Main()) {
                    main->OnResume(clockSeconds(resumed));
                }
            }
        };
#ifdef __EMSCRIPTEN__
        // A hidden page gets no frames at all, so its hiding is followed as it happens.
        App::WebPage::Attach(app, [&](bool hidden) { hidden ? pause() : resume(); });
#endif
        RunFrames([&]() {
            if (quit || !window.PumpEvents(app.Screen())) {
                return false;
            }
            if (window.IsInBackground()) {
                pause();
#ifndef __EMSCRIPTEN__
                // Nothing is drawn in the background, so nothing paces the loop; the sleep keeps
                // it to about 20 rounds a second instead of a busy spin. The browser calls each
                // frame itself and must not be blocked.
                SDL_Delay(50);
#endif
                return true;
            }
            // Must come before Advance: the restart moves the start of the interval to now, so a
            // return after ten minutes does not hand the scheduler a frame of 600 seconds.
            resume();
            frames.Advance();
            // At 60 frames a second a frame lasts about 16.7 ms, so the 12 ms below leave about
            // 4.7 ms for the rest. There may be no main scene, and then nothing has to catch up.
            if (App::MainScene* main = app.Main()) {
                // Most of a frame, so that the board is still drawn while a match catches up.
                main->CatchUp(std::chrono::milliseconds(12));
            }
            // The stage of a scene built since the window last changed size takes the size from here.
            int shownWidth = 0;
            int shownHeight = 0;
            SDL_GetRendererOutputSize(window.Handle(), &shownWidth, &shownHeight);
            // Width and height hold the size last passed on, so the application is told only when
            // it changes.
            if (shownWidth != width || shownHeight != height) {
                width = shownWidth;
                height = shownHeight;
                app.SetWindowSize(width, height);
            }
            // Notes the first frame of a loading phase; later frames of the same phase keep that
            // moment.
            if (app.IsLoading() && !leftMatch) {
                leftMatch = Clock::now();
            }
            // Holds a value only in the first frame after loading has ended. It is settled before
            // drawing, while the time is reported after Show, so the figure includes drawing that
            // frame.
            const std::optional<Clock::time_point> shownAfterLeaving =
                app.IsLoading() ? std::nullopt : leftMatch;
            frames.Show(app.Screen());
#ifdef __EMSCRIPTEN__
            App::WebPage::FollowFocus(app.Screen());
#endif
            if (shownAfterLeaving) {
                std::cerr << "title after leaving the match in "
                          << Milliseconds(Clock::now() - *shownAfterLeaving) << " ms\n";
                // Cleared so that the report comes once and the next loading phase is timed
                // afresh.
                leftMatch.reset();
            }
            return true;
        });
        return 0;
    }
    Platform::Scheduler scheduler;
    scheduler.SetFrameSeconds(kFrameSeconds);
    // Only a game on a display is heard; offscreen runs keep the sounds in their record.
    std::optional<App::ProcessServices> services;
    if (!offscreen) {
        services.emplace(dataDir, scheduler);
    }
    // Declared after the scheduler and the services and therefore destroyed before them, since it
    // holds on to the scheduler and the audio output. Without services the audio is null and the
    // sounds go into the record only.
    App::ShownGame game(resources, scheduler, window.Renderer().Metrics(), width, height,
                        seed.value_or(std::random_device()()), playMode, seats,
                        services ? services->Audio() : nullptr);
    if (Platform::Status launched = game.Launch(); !launched) {
        return Fail(launched.Message());
    }

    // Tested before headless, so with both options the benchmark runs and no picture is written.
    if (benchFrames > 0) {
        std::cout
            << App::RunFrameBench(window, game, scheduler, benchFrames, kFrameSeconds).Text(width, height)
            << '\n';
        return 0;
    }

    if (headless) {
        if (!playUntil.empty()) {
            // A view that does not turn up in time is reported but does not end the run: the last
            // state is still drawn and saved, which shows where play stood.
            if (!App::PlayUntilShown(game, scheduler, playUntil, seconds)) {
                std::cerr << "vantora: " << playUntil << " was not shown within " << seconds << " s\n";
            }
        } else {
            scheduler.RunUntilIdle(seconds);
        }
        window.Draw(game.Screen());
        if (!screenshot.empty()) {
            if (Platform::Status saved = Render::SavePng(window.Handle(), screenshot); !saved) {
                return Fail(saved.Message());
            }
            std::cout << "wrote " << screenshot << " after " << scheduler.Now() << " s of game time\n";
        }
        return 0;
    }

    FrameLoop frames(window, scheduler, services ? &*services : nullptr, started);
    // A match started directly has no title to return to, so the closing of the window ends the
    // loop and the program.
    RunFrames([&]() {
        if (!window.PumpEvents(game.Screen())) {
            return false;
        }
        frames.Advance();
        frames.Show(game.Screen());
        return true;
    });
    return 0;
}
