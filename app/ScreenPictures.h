#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "GameWindow.h"
#include "StoredSoundSwitches.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "presentation/screens/ScreenID.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora::App {

// The address of the skin's page in the application store, where an update is found: VANTORA_STORE_LINK
// (VANTORA_STORE_LINK_RESKIN1 for the Vantora skin), else the preference "StoreLink" ("StoreLink_ReSkin1"),
// else the project's page.
std::string StoreLink(VantoraConstants::Skins skin, const Platform::PreferenceStore* preferences);

// A profile and settings of their own for drawn screens, so that pictures never depend on, or change, the
// player's settings. The folder goes with it.
class PictureSettings {
public:
    PictureSettings();
    ~PictureSettings();
    PictureSettings(const PictureSettings&) = delete;
    PictureSettings& operator=(const PictureSettings&) = delete;

    // The screens' services for a picture: these settings, no sound, no network.
    Presentation::ScreenServices Services();

private:
    std::filesystem::path mFolder;
    std::unique_ptr<Platform::PreferenceStore> mStore;
    std::unique_ptr<StoredSoundSwitches> mSound;
};

// Brings the named screen up as its event would: a match for the game's own screens, played until the
// end for the standings.
Platform::Status ShowScreen(Application& app, Platform::Scheduler& scheduler, Presentation::ScreenID screen);

// Draws every screen of the application into "screen_<Name>.png" in `folder`; the files written, in order.
Platform::Result<std::vector<std::string>> WriteScreenPictures(GameWindow& window,
                                                               const Platform::Resources& resources,
                                                               int width, int height,
                                                               const std::filesystem::path& folder,
                                                               std::uint64_t seed);

}  // namespace Qel::Kestrav::Vantora::App
