#pragma once

#include <string>
#include <vector>

#include "presentation/Palette.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// A window over the board: a card with a title, a content area and a column of buttons, the first of them
// the primary action. A modal card stands on a dimmed backdrop that keeps taps from what lies below; a
// light one (the selection modes) leaves the board tappable around it. It rises in when shown.
class WindowCard {
public:
    static constexpr float kButtonHeight = 96;
    static constexpr double kRiseSeconds = 0.22;

    // `area` is the view the card covers (its backdrop has that view's size); `centre` is where the card
    // stands in it.
    WindowCard(Ui::View& area, const std::string& name, float width, float contentHeight,
               const Palette& palette, bool modal, Ui::Vec2 centre = {});

    void SetTitle(const std::string& title);
    // The area between the title and the buttons, centred in the card; its children are the card's content.
    Ui::View& Content() const { return *mContent; }
    // A full-width button under the content; the card grows to hold it.
    Ui::Button& AddButton(const std::string& name, const std::string& caption, Ui::TapHandler onTap);
    // A round close control at the card's top right.
    Ui::Button& AddCloseControl(Ui::TapHandler onTap);
    // The first usable button is drawn as the primary action.
    void SetButtonUsable(Ui::Button& button, bool usable);
    void SetButtonCaption(Ui::Button& button, const std::string& caption);

    void Show(bool shown);
    bool IsShown() const { return mRoot->IsShown(); }
    Ui::View& Root() const { return *mRoot; }
    Ui::View& Card() const { return *mCard; }

private:
    void Arrange();
    void Restyle();

    const Palette* mPalette;
    Ui::View* mRoot;
    Ui::View* mBackdrop = nullptr;
    Ui::View* mCard;
    Ui::Label* mTitle;
    Ui::View* mContent;
    std::vector<Ui::Button*> mButtons;
    Ui::Vec2 mCentre;
    float mWidth;
    float mContentHeight;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
