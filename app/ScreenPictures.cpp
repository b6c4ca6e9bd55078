/*
 * Draws each screen of the application to a PNG, using matches played on the scheduler's virtual
 * time. For each one, WriteScreenPictures makes a new scheduler, temporary settings and
 * application, has ShowScreen bring the screen up, then draws and saves the window. Nothing
 * carries over from one picture to the next except the window, the resources and the seed. The
 * application works through raw pointers into its PictureSettings, so the settings have to outlive
 * it.
 */
#include "ScreenPictures.h"

#include <unistd.h>

#include <cstdlib>

#include "presentation/screens/VersionCheck.h"
#include "render/SavePng.h"
#include "rules/GameManager.h"
#include "services/profile/SavedProfile.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Plays one match of computers to its end, so that the history has it, and comes back to the title.
Platform::Status FinishOneMatch(Application& app, Platform::Scheduler& scheduler) {
    if (Platform::Status launched = app.Main()->Launch(Game::GameMode::Singleplayer, 4, true); !launched) {
        return launched;
    }
    // The run also returns when the limit of 7200 seconds is reached, so the post-game check tells
    // a finished match from one cut short.
    scheduler.RunUntilIdle(7200.0);
    if (!app.Main()->Match()->Game().IsPostGame()) {
        return Platform::Status::Error("the match did not end within two hours of game time");
    }
    app.ReloadMainScene();
    scheduler.RunUntilIdle(scheduler.Now() + 1.0);
    return Platform::Status::Ok();
}

}  // namespace

std::string StoreLink(VantoraConstants::Skins skin, const Platform::PreferenceStore* preferences) {
    const bool reskin = skin == VantoraConstants::Skins::Vantora;
    const char* key = reskin ? "StoreLink_ReSkin1" : "StoreLink";
    // An empty variable counts as unset, as does an empty preference below, so the next source is
    // tried. Null preferences skip straight to the built-in address.
    if (const char* set = std::getenv(reskin ? "VANTORA_STORE_LINK_RESKIN1" : "VANTORA_STORE_LINK");
        set != nullptr && *set != '\0') {
        return set;
    }
    if (preferences != nullptr && !preferences->GetString(key).empty()) {
        return preferences->GetString(key);
    }
    return reskin ? "https://vantora.example/get/world" : "https://vantora.example/get/corvinel";
}

PictureSettings::PictureSettings()
    : mFolder(std::filesystem::temp_directory_path() / ("vantora-screens-" + std::to_string(::getpid()))) {
    std::error_code error;
    std::filesystem::remove_all(mFolder, error);
    std::filesystem::create_directories(mFolder, error);
    mStore = std::make_unique<Platform::PreferenceStore>(mFolder / "preferences.json");
    // A profile exists, so that the screens open on the title rather than on profile creation.
    (void)Services::SavedProfile{"Guest", "5", "Avery"}.Write(*mStore);
    mSound = std::make_unique<StoredSoundSwitches>(*mStore);
}

PictureSettings::~PictureSettings() {
    // The sound switches were built on the store, so they go first, and the folder goes last
    // because the store's file is in it.
    mSound.reset();
    mStore.reset();
    std::error_code error;
    std::filesystem::remove_all(mFolder, error);
}

Presentation::ScreenServices PictureSettings::Services() {
    Presentation::ScreenServices services;
    // These are borrowed pointers: whoever receives the services must be gone before this object
    // is destroyed.
    services.mPreferences = mStore.get();
    services.mSound = mSound.get();
    services.mIsOnline = [] { return false; };
    services.mVersionText = std::string(Presentation::LocalVersion(VantoraConstants::Skin));
    services.mStoreLink = StoreLink(VantoraConstants::Skin, mStore.get());
    return services;
}

Platform::Status ShowScreen(Application& app, Platform::Scheduler& scheduler, Presentation::ScreenID screen) {
    using Presentation::ScreenID;
    // Both screens need a finished match in the history, so one is played first. The screens are
    // fetched only afterwards, since that step reloads the main scene.
    if (screen == ScreenID::History || screen == ScreenID::Replay) {
        if (Platform::Status finished = FinishOneMatch(app, scheduler); !finished) {
            return finished;
        }
        Presentation::UIManager& screens = app.Main()->Screens();
        screens.OpenHistory();
        if (screen == ScreenID::Replay) {
            screens.OpenHistoryEntry(0);
            ReplayViewer* viewer = app.Main()->Viewer();
            if (viewer == nullptr) {
                return Platform::Status::Error("the finished match was not kept in the history");
            }
            // Shows the board in mid-match; the division rounds down, so 41 calls give call 20.
            viewer->Seek(viewer->CallCount() / 2);
        }
        scheduler.RunUntilIdle(scheduler.Now() + 1.5);
        return Platform::Status::Ok();
    }
    MainScene& scene = *app.Main();
    const bool inMatch = screen == ScreenID::Game || screen == ScreenID::Pause || screen == ScreenID::Help2 ||
                         screen == ScreenID::LeaveGame || screen == ScreenID::PostGame;
    if (inMatch) {
        const bool toEnd = screen == ScreenID::PostGame;
        if (Platform::Status launched = scene.Launch(Game::GameMode::Singleplayer, 4, toEnd); !launched) {
            return launched;
        }
        // The standings need the whole match, while the other screens stop at 8 seconds with the
        // match still under way.
        scheduler.RunUntilIdle(toEnd ? 7200.0 : 8.0);
        // The help and leave windows are opened on top of the pause menu, so it has to come up
        // first for them too.
        if (screen == ScreenID::Pause || screen == ScreenID::Help2 || screen == ScreenID::LeaveGame) {
            scene.Screens().OpenPauseMenu();
        }
        if (screen == ScreenID::LeaveGame) {
            scene.Screens().AskLeaveGame();
        }
        if (screen == ScreenID::Help2) {
            scene.Screens().OpenHelp2Window();
        }
        if (toEnd && scene.Screens().CurrentScreen() != ScreenID::PostGame) {
            return Platform::Status::Error("the match did not end within two hours of game time");
        }
    } else {
        scene.Screens().ShowForPicture(screen);
    }
    // Let the screen's own motion settle.
    scheduler.RunUntilIdle(scheduler.Now() + 1.5);
    return Platform::Status::Ok();
}

Platform::Result<std::vector<std::string>> WriteScreenPictures(GameWindow& window,
                                                               const Platform::Resources& resources,
                                                               int width, int height,
                                                               const std::filesystem::path& folder,
                                                               std::uint64_t seed) {
    std::vector<std::string> written;
    for (std::size_t k = 0; k < Presentation::kScreenNames.size(); ++k) {
        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(kFrameSeconds);
        // Declared before the application so that it is destroyed after it.
        PictureSettings settings;
        Application app(resources, scheduler, window.Renderer().Metrics(), width, height, settings.Services(),
                        {}, seed);
        app.Start();
        // The loop index is used as the ScreenID, so kScreenNames must list the names in the
        // enumerators' order, from zero. The first failure ends the whole run; pictures already
        // saved stay in the folder, but their names are not returned.
        if (Platform::Status shown = ShowScreen(app, scheduler, static_cast<Presentation::ScreenID>(k));
            !shown) {
            return shown;
        }
        window.Draw(app.Screen());
        const std::string file = "screen_" + std::string(Presentation::kScreenNames[k]) + ".png";
        if (Platform::Status saved = Render::SavePng(window.Handle(), (folder / file).string()); !saved) {
            return saved;
        }
        // Only the bare file name is returned, such as "screen_Game.png" for a screen named Game;
        // the caller joins it to the folder.
        written.push_back(file);
    }
    return written;
}

}  // namespace Qel::Kestrav::Vantora::App
