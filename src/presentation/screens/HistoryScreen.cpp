/*
 * Shows finished matches as tappable rows, followed by a remark when there are none or when some
 * could not be read. The constructor builds the scroll area and the single remark label, which
 * stay; Show replaces the rows through AddRow and fits the scroll content's height to them. The
 * listing is not kept: a tapped row hands only its index to mOpen, so the receiver must look it up
 * in the listing last shown.
 */
#include "presentation/screens/HistoryScreen.h"

#include <algorithm>
#include <ctime>

#include "presentation/PlayerTabs.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kPicture = 132;
constexpr float kRemarkHeight = 150;

std::string SeatNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

}  // namespace

std::string ModeCaption(const std::string& mode) {
    if (mode == "single") {
        return "VS COMPUTER";
    }
    if (mode == "local") {
        return "PASS THE DEVICE";
    }
    if (mode == "watch") {
        return "WATCHED";
    }
    // Any mode not matched above, an unknown one included, ends up here.
    return "ONLINE";
}

// Uses the device's local time zone, so the same moment can read differently on another device.
std::string FinishedAtText(std::int64_t secondsSince1970) {
    const auto time = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%e %b %Y, %H:%M", &parts);
    const std::string shown = text;
    // %e pads a one-digit day with a space: " 1 Jan 1970, 00:00" becomes "1 Jan 1970, 00:00".
    return shown.front() == ' ' ? shown.substr(1) : shown;
}

HistoryScreen::HistoryScreen(Ui::View& parent, const Palette& palette, Ui::TapHandler back,
                             std::function<void(std::size_t row)> open)
    : mPalette(&palette), mCard(parent, "historyScreen", palette, kListHeight), mOpen(std::move(open)) {
    mCard.SetTitle("History");
    mCard.AddBack(std::move(back));
    mScroll = &mCard.Content().Add<Ui::ScrollArea>("historyScroll");
    mScroll->SetSize({ScreenCard::kWidth - 88, kListHeight});
    mScroll->SetClipsChildren(true);
    mRemark = &mScroll->Content().Add<Ui::Label>("remark");
    mRemark->SetFontSize(36);
    mRemark->SetWrap(true);
    mRemark->SetColor(palette.mText);
}

void HistoryScreen::Show(const MatchHistory::Listing& listing) {
    // Old rows are taken out of the tree before mRows is cleared, because mRows is what finds
    // them; the remark label is not among them and is reused.
    for (Ui::View* row : mRows) {
        row->Detach();
    }
    mRows.clear();
    const float width = mScroll->Size().x;
    std::string remark;
    if (listing.mMatches.empty()) {
        remark = "No finished games yet. Every game played to its end is kept here, the last " +
                 std::to_string(MatchHistory::kKept) + ".";
    }
    for (const std::string& skipped : listing.mSkipped) {
        remark += (remark.empty() ? "" : "\n") + ("Could not be read: " + skipped);
    }
    const float rows = static_cast<float>(listing.mMatches.size());
    // There is one gap fewer than there are rows, and none for an empty list, where the
    // subtraction would otherwise give a negative gap.
    const float rowsHeight = rows * kRowHeight + (rows > 0 ? (rows - 1) * kRowGap : 0);
    // Allows 150 for the opening text and 150 for each match that could not be read, so two of
    // those give 450.
    const float remarkHeight =
        remark.empty() ? 0 : kRemarkHeight * static_cast<float>(1 + listing.mSkipped.size());
    // The content is never lower than the visible area, so a short list starts at the top instead
    // of floating in the middle.
    const float height = std::max(kListHeight, rowsHeight + (remark.empty() ? 0 : kRowGap + remarkHeight));
    mScroll->Content().SetSize({width, height});
    float y = -height / 2;
    for (std::size_t k = 0; k < listing.mMatches.size(); ++k) {
        AddRow(k, listing.mMatches[k].mMatch, y + kRowHeight / 2);
        y += kRowHeight + kRowGap;
    }
    mRemark->SetText(remark);
    mRemark->SetShown(!remark.empty());
    mRemark->SetSize({width - 20, remarkHeight});
    // After the loop y already includes the gap below the last row; with no rows it is still the
    // top edge.
    mRemark->SetPosition({0, y + remarkHeight / 2});
    mScroll->SetScrollFraction(0);
}

// `y` is the row's centre. `k` is captured by value and is the match's place in the listing, so
// rows must be added in listing order for Row(k) to agree with the index passed to mOpen.
void HistoryScreen::AddRow(std::size_t k, const FinishedMatch& match, float y) {
    const float width = mScroll->Size().x;
    Ui::Button& row = mScroll->Content().Add<Ui::Button>("match" + std::to_string(k));
    row.SetSize({width, kRowHeight});
    row.SetPosition({0, y});
    row.SetCornerRadius(36);
    row.SetFill(mPalette->mPanel);
    row.SetOutline(mPalette->mAccent, 4);
    row.SetOnTap([this, k] { mOpen(k); });
    mRows.push_back(&row);

    // The picture is the winner's, or the local participant's when nobody won. The seat also picks
    // the ring's colour, and mPictures must have an entry for it.
    const std::size_t shownSeat =
        static_cast<std::size_t>(match.mWinner.value_or(match.mRecording.mLocalSeat));
    Ui::View& ring = row.Add<Ui::View>("ring");
    ring.SetSize({kPicture, kPicture});
    ring.SetCornerRadius(kPicture / 2);
    ring.SetPosition({-width / 2 + 24 + kPicture / 2, 0});
    ring.SetFill(mPalette->Seat(static_cast<int>(shownSeat)));
    ring.Add<Ui::Image>("picture", AvatarPicture(match.mPictures[shownSeat]))
        .SetSize({kPicture - 14, kPicture - 14});

    // The picture ends 156 from the row's left edge and the text starts at 180, leaving 24 between
    // them. The same 24 is kept free on the right.
    const float textLeft = -width / 2 + kPicture + 48;
    const float textWidth = width / 2 - 24 - textLeft;
    const auto line = [&](const char* name, const std::string& text, float lineY, float size, bool bold,
                          Ui::Color color) {
        Ui::Label& label = row.Add<Ui::Label>(name, text);
        label.SetSize({textWidth, 54});
        label.SetPosition({textLeft + textWidth / 2, lineY});
        label.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
        label.SetFontSize(size);
        label.SetBold(bold);
        label.SetColor(color);
        label.SetOverflow(Ui::Label::Overflow::Ellipsis);
    };
    line("mode", ModeCaption(match.mMode), -84, 40, true, mPalette->mPanelText);
    line("when", FinishedAtText(match.mFinishedAt), -30, 34, false, mPalette->mPanelText.WithAlpha(0.8f));
    line("seats", SeatNames(match.mRecording.mNames), 26, 36, false, mPalette->mPanelText);
    line("winner",
         match.mWinner ? "Winner: " + match.mRecording.mNames[static_cast<std::size_t>(*match.mWinner)]
                       : std::string("No winner: left before the end"),
         82, 36, true, mPalette->mAccent);
}

// Returns null past the last row. The pointer is good only until the next Show, which replaces the
// rows.
const Ui::View* HistoryScreen::Row(std::size_t k) const {
    return k < mRows.size() ? mRows[k] : nullptr;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
