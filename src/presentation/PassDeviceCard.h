#pragma once

#include <functional>
#include <string>

#include "presentation/Palette.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// Pass the device: a card over the whole board screen, and every window of it, that names the person who is
// to take the device and hides everything of the board until that person taps it away. It stands on the
// stage's root just above the board screen, so that the menus still come over it.
class PassDeviceCard {
public:
    // `shownChanged` hears the card come up (true) and go (false).
    PassDeviceCard(Ui::View& root, Ui::Vec2 area, const Palette& palette,
                   std::function<void(bool shown)> shownChanged);
    ~PassDeviceCard();
    PassDeviceCard(const PassDeviceCard&) = delete;
    PassDeviceCard& operator=(const PassDeviceCard&) = delete;

    void Show(const std::string& name, const std::string& picture, Ui::Color seatColor);
    void Hide();
    bool IsShown() const { return mRoot->IsShownInTree(); }
    // "Pass the device to NAME".
    const std::string& Text() const { return mMessage->Text(); }
    const Ui::View& Root() const { return *mRoot; }

private:
    Ui::View* mRoot;
    Ui::View* mRing;
    Ui::Image* mPicture;
    Ui::Label* mMessage;
    Ui::Label* mHint;
    std::function<void(bool shown)> mShownChanged;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
