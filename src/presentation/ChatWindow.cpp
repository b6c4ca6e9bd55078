/*
 * Builds the chat window once, then grows its list by one entry per message. Send passes the
 * field's text to the handler given at construction and adds no bubble itself; entries come in
 * through Add, which wraps the text, measures it and sizes the bubble, the entry and the name from
 * the result. Both Add and SetOpen move the list to its end, Add only while the window is open.
 */
#include "presentation/ChatWindow.h"

#include <algorithm>

#include "platform/RoomTextLimit.h"
#include "presentation/ChatText.h"
#include "ui/Label.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kFontSize = 30;
constexpr float kNameHeight = 30;

}  // namespace

ChatWindow::ChatWindow(Ui::View& screen, Ui::Vec2 size, const Palette& palette,
                       std::function<Platform::Status(std::string)> onSend, std::function<void()> onClose)
    : mPalette(&palette), mOnSend(std::move(onSend)) {
    // Height kept free at the foot of the content for the field and the button. The list is that
    // much shorter and its centre moves up by half of it, so with a content height of 1000 it runs
    // from -500 to 390.
    constexpr float kEntryRow = 110;
    const float contentHeight = size.y - 130;
    mWindow = std::make_unique<WindowCard>(screen, "chat", size.x, contentHeight, palette, true);
    mWindow->SetTitle("Chat");
    mWindow->AddCloseControl(std::move(onClose));
    Ui::View& content = mWindow->Content();

    mScroll = &content.Add<Ui::ScrollArea>("messages");
    mScroll->SetPosition({0, -kEntryRow / 2});
    mScroll->SetSize({size.x - 48, contentHeight - kEntryRow});
    mEntries = &mScroll->MakeContent<Ui::StackLayout>("list");
    mEntries->SetSpacing(10);
    mEntries->SetPadding(12);

    const float rowY = contentHeight / 2 - kEntryRow / 2 + 6;
    mField = &content.Add<Ui::InputField>("field");
    mField->SetPosition({-90, rowY});
    mField->SetSize({size.x - 240, 84});
    mField->SetFill(Ui::Color::Hex(0xFFFFFF));
    mField->SetCornerRadius(18);
    mField->SetPlaceholder("Say something");
    mField->SetMaxBytes(Platform::kMaxRoomStringBytes);
    mField->TextLabel().SetFontSize(kFontSize);
    // This handler and the button's capture this, so the ChatWindow must stay at the same address
    // while they can be called.
    mField->SetOnSubmit([this](const std::string&) { Send(); });
    mSend = &content.Add<Ui::Button>("send");
    mSend->SetPosition({size.x / 2 - 100, rowY});
    mSend->SetSize({150, 84});
    mSend->SetCornerRadius(42);
    mSend->SetFill(palette.mAccent);
    Ui::Label& send = mSend->Add<Ui::Label>("caption", "SEND");
    send.SetSize(mSend->Size());
    send.SetFontSize(32);
    send.SetBold(true);
    send.SetColor(palette.mAccentText);
    mSend->SetOnTap([this] { Send(); });
    mNotice = &content.Add<Ui::Label>("notice");
    // The notice lies over the last 31 units of the list and ends 6 above the field, so it takes
    // no room while hidden.
    mNotice->SetPosition({0, rowY - 70});
    mNotice->SetSize({size.x - 80, 44});
    mNotice->SetFontSize(26);
    mNotice->SetBold(true);
    mNotice->SetColor(palette.mDebtOnLight);
    mNotice->SetShown(false);
}

void ChatWindow::Send() {
    // An empty field sends nothing and keeps its (empty) text; only spaces are still a message.
    if (mField->Text().empty()) {
        return;
    }
    const Platform::Status sent = mOnSend(mField->Text());
    // A notice left by an earlier failure goes away as soon as a send succeeds.
    mNotice->SetShown(!sent.IsOk());
    if (sent.IsOk()) {
        mField->SetText("");
    } else {
        // The text stays in the field, to be sent again.
        mNotice->SetText("Not sent: " + sent.Message() + ".");
    }
}

void ChatWindow::Add(int seat, const std::string& name, const std::string& text, bool own) {
    // The 24 is the list's padding of 12 on both sides.
    const float listWidth = mScroll->Size().x - 24;
    Ui::View& entry = mEntries->Add<Ui::View>("message");
    Ui::View& bubble = entry.Add<Ui::View>("bubble");
    bubble.SetCornerRadius(22);
    Ui::Label& body = bubble.Add<Ui::Label>("text");
    std::string lines = SplitToLines(text, kLineLength);
    // Every wrapped line ends in a line break; the last one would only add an empty line to the bubble.
    if (!lines.empty() && lines.back() == '\n') {
        lines.pop_back();
    }
    body.SetText(lines);
    body.SetFontSize(kFontSize);
    body.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    Ui::Label& sender = entry.Add<Ui::Label>("name", name);
    sender.SetFontSize(22);
    sender.SetBold(true);

    // The smallest text area, which also stands when the window has no stage and so no font
    // metrics to measure with.
    Ui::Vec2 textSize{kMinTextWidth, kFontSize};
    if (const Ui::Stage* stage = mWindow->Root().FindStage(); stage != nullptr) {
        // Before it is measured the label gets the greatest width the list allows and ample
        // height. Its text and font size are already set, since the result depends on them.
        body.SetSize({listWidth - 2 * kMargin, 4000});
        const Ui::TextLayout& measured = body.Layout(stage->Metrics());
        textSize = {std::max(kMinTextWidth, measured.width), std::max(kFontSize, measured.height)};
    }
    const Ui::Vec2 bubbleSize{textSize.x + 2 * kMargin, textSize.y + 2 * kMargin};
    entry.SetSize({listWidth, bubbleSize.y + kNameHeight + 6});
    body.SetSize(textSize);
    bubble.SetSize(bubbleSize);
    // One's own messages stand on the right, the others' on the left.
    const float side = own ? 1.0f : -1.0f;
    // In a list 728 wide a bubble of 348 has its centre at 190 for one's own message and at -190
    // for another's, which puts its outer edge at the list's edge, 364 from the middle.
    const float bubbleX = side * (listWidth / 2 - bubbleSize.x / 2);
    bubble.SetPosition({bubbleX, -kNameHeight / 2});
    // The name stands under the bubble, from the same edge of the list.
    const float nameWidth = std::max(bubbleSize.x, listWidth / 2);
    // The width is at least half the list, so a long name is not held to the width of a short
    // bubble.
    sender.SetSize({nameWidth, kNameHeight});
    sender.SetAlignment(own ? Ui::HAlign::Right : Ui::HAlign::Left, Ui::VAlign::Middle);
    sender.SetPosition({side * (listWidth / 2 - nameWidth / 2), bubbleSize.y / 2 - kNameHeight / 2 + 6});
    if (own) {
        bubble.SetFill(mPalette->mAccent);
        body.SetColor(mPalette->mAccentText);
        sender.SetColor(mPalette->mText);
    } else {
        const Ui::Color colour = mPalette->Seat(seat);
        bubble.SetFill(colour);
        body.SetColor(Palette::TextOn(colour));
        sender.SetColor(mPalette->mText);
    }
    if (IsOpen()) {
        mScroll->SetScrollFraction(1.0f);
    }
}

void ChatWindow::SetOpen(bool open) {
    mWindow->Show(open);
    if (open) {
        // The newest message stands at the bottom.
        mScroll->SetScrollFraction(1.0f);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
