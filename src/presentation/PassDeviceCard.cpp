/*
 * Builds the hand-over card once, hidden, and afterwards only changes its message, picture and
 * ring colour. Show fills these in before revealing the card and then reports true through the
 * callback. A tap anywhere on the card runs Hide, which reports false.
 */
#include "presentation/PassDeviceCard.h"

#include <utility>

#include "presentation/PlayerTabs.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kPictureSize = 360;
constexpr float kRingWidth = 14;

}  // namespace

PassDeviceCard::PassDeviceCard(Ui::View& root, Ui::Vec2 area, const Palette& palette,
                               std::function<void(bool shown)> shownChanged)
    : mShownChanged(std::move(shownChanged)) {
    mRoot = &root.Add<Ui::View>("passDeviceCard");
    mRoot->SetSize(area);
    // Opaque: the next person's choices must not show through while the device changes hands.
    mRoot->SetFill(palette.mBackground);
    mRoot->SetBlocksInput(true);
    mRoot->SetOnTap([this] { Hide(); });
    mRoot->SetShown(false);

    mRing = &mRoot->Add<Ui::View>("ring");
    mRing->SetSize({kPictureSize + 2 * kRingWidth, kPictureSize + 2 * kRingWidth});
    // The radius is half the side, 180 + 14 = 194 of 388, so the square view becomes a disc that
    // shows 14 units beyond the picture's edges.
    mRing->SetCornerRadius(kPictureSize / 2 + kRingWidth);
    mRing->SetPosition({0, -260});
    mPicture = &mRing->Add<Ui::Image>("picture");
    mPicture->SetSize({kPictureSize, kPictureSize});

    mMessage = &mRoot->Add<Ui::Label>("message");
    mMessage->SetSize({area.x - 120, 220});
    mMessage->SetPosition({0, 80});
    mMessage->SetFontSize(76);
    mMessage->SetBold(true);
    mMessage->SetWrap(true);
    // The skins' backgrounds differ in lightness, so the text takes whichever of black and white reads.
    const Ui::Color text = Palette::TextOn(palette.mBackground);
    mMessage->SetColor(text);

    mHint = &mRoot->Add<Ui::Label>("hint", "Tap anywhere when you have the device.");
    mHint->SetSize({area.x - 120, 120});
    mHint->SetPosition({0, 260});
    mHint->SetFontSize(44);
    mHint->SetWrap(true);
    mHint->SetColor(text);
}

void PassDeviceCard::Show(const std::string& name, const std::string& picture, Ui::Color seatColor) {
    mMessage->SetText("Pass the device to " + name);
    mPicture->SetPicture(AvatarPicture(picture));
    mRing->SetFill(seatColor);
    mRoot->SetShown(true);
    mShownChanged(true);
}

// The view is hidden before the callback runs, so a listener that asks IsShown already gets false.
// Calling this on a hidden card still reports false.
void PassDeviceCard::Hide() {
    mRoot->SetShown(false);
    mShownChanged(false);
}

PassDeviceCard::~PassDeviceCard() {
    // The root's tap handler captures this object, so the view has to leave the tree together with
    // it.
    mRoot->Detach();
}

}  // namespace Qel::Kestrav::Vantora::Presentation
