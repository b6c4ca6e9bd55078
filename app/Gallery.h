#pragma once

#include <filesystem>

#include "GameWindow.h"
#include "platform/Resources.h"
#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::App {

// Writes one PNG per window and pop-up kind into a folder, each named after the view it shows, one per
// screen of the application, and an index.html that shows them all with their names. The pictures are staged
// by seeded games played by the scripted person, a bounded number of them, so it ends even if some kind never
// comes up (it is listed as missing then).
class Gallery {
public:
    Gallery(GameWindow& window, const Platform::Resources& resources, int width, int height)
        : mWindow(&window), mResources(&resources), mWidth(width), mHeight(height) {}

    Platform::Status Write(const std::filesystem::path& folder);

private:
    GameWindow* mWindow;
    const Platform::Resources* mResources;
    int mWidth;
    int mHeight;
};

}  // namespace Qel::Kestrav::Vantora::App
