/*
 * Shows the latest log entries in a card that slides in from the right over a dimmed layer. Add
 * puts text at the front of `mKept` and marks the rows stale; Fill copies the kept text into
 * reusable label rows, and does so only when the window is open or being opened. SetOpen drives
 * the slide and takes the layer's shown state as the open state, so during a slide out the window
 * still counts as open until the tween ends.
 */
#include "presentation/EventLogWindow.h"

#include <algorithm>

#include "presentation/ModalLayer.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {

EventLogWindow::EventLogWindow(Ui::View& screen, Ui::Vec2 size, const Palette& palette,
                               std::function<void()> onClose) {
    // The handler is copied here for the backdrop, because the close button takes the original by
    // move further down.
    mRoot = &AddModalLayer(screen, "eventLog", 0.55f, onClose);

    mCard = &mRoot->Add<Ui::View>("card");
    Ui::View& card = *mCard;
    card.SetSize(size);
    card.SetFill(palette.mTileFace);
    card.SetCornerRadius(28);
    card.SetBlocksInput(true);
    Ui::Label& title = card.Add<Ui::Label>("title", "Event Log");
    title.SetPosition({0, -size.y / 2 + 50});
    // 140 units stay free on both sides; the close button reaches 98 units in from the left edge,
    // so the centred title cannot run under it.
    title.SetSize({size.x - 280, 60});
    title.SetOverflow(Ui::Label::Overflow::Shrink);
    title.SetFontSize(42);
    title.SetBold(true);
    title.SetColor(palette.mText);
    Ui::Button& close = card.Add<Ui::Button>("close");
    // Top left, where every card's back control stands.
    close.SetPosition({-size.x / 2 + 60, -size.y / 2 + 50});
    close.SetSize({76, 76});
    close.SetFill(palette.mPanel);
    close.SetCornerRadius(38);
    close.SetOnTap(std::move(onClose));
    Ui::Image& icon = close.Add<Ui::Image>("icon", "icon_back");
    icon.SetSize({48, 48});
    icon.SetTint(palette.mPanelText);

    mScroll = &card.Add<Ui::ScrollArea>("entries");
    mScroll->SetPosition({0, 45});
    mScroll->SetSize({size.x - 48, size.y - 130});
    mEntries = &mScroll->MakeContent<Ui::StackLayout>("list");
    mEntries->SetSpacing(6);
    mEntries->SetPadding(8);
    mEntries->SetAlignment(Ui::HAlign::Center);
}

void EventLogWindow::Add(const std::string& entry) {
    mKept.push_front(entry);
    if (mKept.size() > kShownEntries) {
        mKept.pop_back();
    }
    mStale = true;
    if (IsOpen()) {
        Fill();
    }
}

void EventLogWindow::SetOpen(bool open) {
    Ui::Stage* stage = mRoot->FindStage();
    const Ui::Vec2 away{mRoot->Size().x, 0};
    if (open) {
        Fill();
        // The newest entry stands at the top.
        mScroll->SetScrollFraction(0.0f);
    }
    // Without a stage there is nothing to animate with, and a window already in the wanted state
    // needs no slide.
    if (stage == nullptr || open == IsOpen()) {
        mRoot->SetShown(open);
        return;
    }
    if (open) {
        mRoot->SetShown(true);
        mCard->SetPosition(away);
        stage->Animate().MoveTo(*mCard, {0, 0}, kSlideSeconds, [this] { mSliding = false; });
    } else {
        stage->Animate().MoveTo(*mCard, away, kSlideSeconds, [this] {
            mSliding = false;
            mRoot->SetShown(false);
            mCard->SetPosition({0, 0});
        });
    }
    // Set after the tween starts: a tween it replaced reports its end first.
    mSliding = true;
}

void EventLogWindow::Fill() {
    if (!mStale) {
        return;
    }
    mStale = false;
    const float width = mScroll->Size().x - 24;
    while (mRows.size() < mKept.size()) {
        Ui::Label& row = mEntries->Add<Ui::Label>("entry");
        row.SetSize({width, 56});
        row.SetFontSize(28);
        row.SetWrap(true);
        row.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
        row.SetColor(Ui::Color::Hex(0x222222));
        mRows.push_back(&row);
    }
    const Ui::Stage* stage = mRoot->FindStage();
    // Rows and kept entries match in number here: a full log drops one entry for the one it gains,
    // so `mKept` never gets shorter and index k is valid.
    for (std::size_t k = 0; k < mRows.size(); ++k) {
        Ui::Label& row = *mRows[k];
        row.SetText(mKept[k]);
        // A long entry wraps, and its row grows to hold every line.
        if (stage != nullptr) {
            row.SetSize({width, std::max(44.0f, row.Layout(stage->Metrics()).height + 8)});
        }
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
