#pragma once

#include <string>
#include <vector>

#include "presentation/Palette.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// One screen around the game: a card with a title, its content and a column of buttons, the first of them
// the primary action, and a back control at the card's top left. A menu screen stands on the skin's
// background; a dialog over another screen stands on a dimmed backdrop that keeps taps from what lies below.
class ScreenCard {
public:
    static constexpr float kWidth = 920;
    static constexpr float kButtonHeight = 132;
    static constexpr float kBackSize = 112;

    enum class Backing { SkinBackground, Dimmed };

    ScreenCard(Ui::View& parent, const std::string& name, const Palette& palette, float contentHeight,
               Backing backing = Backing::SkinBackground);

    void SetTitle(const std::string& title);
    Ui::View& Content() const { return *mContent; }
    // The content grows or shrinks; the buttons move with its lower edge.
    void SetContentHeight(float height);
    // Full width under the content; the first added is drawn as the primary action.
    Ui::Button& AddButton(const std::string& name, const std::string& caption, Ui::TapHandler onTap);
    Ui::Button& AddBack(Ui::TapHandler onTap);
    Ui::Button* Back() const { return mBack; }
    // A line of text in the content, width x height at y from the content's centre.
    Ui::Label& AddText(const std::string& name, const std::string& text, float y, float height,
                       float fontSize = 44, bool bold = false);
    static void SetCaption(Ui::Button& button, const std::string& caption);

    Ui::View& Root() const { return *mRoot; }
    Ui::View& Card() const { return *mCard; }
    void Show(bool shown);
    bool IsShown() const { return mRoot->IsShown(); }

    // A pill button with a caption in the palette's colours, for screens that place their own buttons.
    static Ui::Button& MakeButton(Ui::View& parent, const std::string& name, const std::string& caption,
                                  Ui::Vec2 size, const Palette& palette, bool primary, Ui::TapHandler onTap);

private:
    void Arrange();

    const Palette* mPalette;
    Ui::View* mRoot;
    Ui::View* mCard;
    Ui::Label* mTitle;
    Ui::View* mContent;
    Ui::Button* mBack = nullptr;
    std::vector<Ui::Button*> mButtons;
    float mContentHeight;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
