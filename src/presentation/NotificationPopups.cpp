/*
 * Plays game events one after another as popups, picture effects or flashing lights, all built
 * once in the constructor and reused for later events. Add puts an event in `mQueue`, PlayHead
 * shows the front one, and its end leads to OnNotificationComplete, which removes it and starts
 * the next. The playing event therefore stays at the front of the queue until it is over. Popups
 * share Open and Close, which handle the timer, the scaling and the `done` callback. Drawn cards
 * use the same pair but pass by the queue, as does PlayScreenEffect.
 */
#include "presentation/NotificationPopups.h"

#include <algorithm>
#include <utility>

#include "rules/Card.h"
#include "rules/Game.h"
#include "rules/Property.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

constexpr float kBand = 104.0f;
constexpr float kTabHeight = 104.0f;
constexpr float kGap = 28.0f;
constexpr float kDeedWidth = DeedCardView::kSize.x;
constexpr float kDeedHeight = DeedCardView::kSize.y;
constexpr float kDrawnWidth = 210.0f;
constexpr float kDrawnHeight = 290.0f;
constexpr double kLightFrameSeconds = 0.12;
constexpr int kLightFlashes = 14;
// The salary effect names the amount passing Go pays.
constexpr int kSalary = 200;

std::size_t Index(NotificationType type) {
    return static_cast<std::size_t>(type);
}

// Slots follow the order in which BuildEffects fills `mEffects`. Types other than the first two
// land in slot 2, so PlayHead asks IsEffect before it uses the slot.
std::size_t EffectSlot(NotificationType type) {
    return type == NotificationType::Salary ? 0 : type == NotificationType::TradeAccepted ? 1 : 2;
}

bool IsEffect(NotificationType type) {
    return type == NotificationType::Salary || type == NotificationType::TradeAccepted ||
           type == NotificationType::TradeDeclined;
}

Ui::Label& AddLabel(Ui::View& parent, const std::string& name, Vec2 size, float fontSize, bool bold,
                    Ui::Color colour) {
    Ui::Label& label = parent.Add<Ui::Label>(name);
    label.SetSize(size);
    label.SetFontSize(fontSize);
    label.SetBold(bold);
    label.SetColor(colour);
    return label;
}

}  // namespace

NotificationPopups::NotificationPopups(Ui::Stage& stage, Ui::View& parent, float width,
                                       const Palette& palette, AudioPort* audio,
                                       ParticipantLookup participants, DeedLookup deeds,
                                       DeedRelease releaseDeed)
    : mStage(&stage),
      mWidth(width),
      mPalette(&palette),
      mAudio(audio),
      mParticipants(std::move(participants)),
      mDeeds(std::move(deeds)),
      mReleaseDeed(std::move(releaseDeed)) {
    mLayer = &parent.Add<Ui::View>("notifications");
    using T = NotificationType;
    Build(T::BoughtSite, Shape::Bought, "", "");
    Build(T::PaidRent, Shape::Payment, "RENT PAID", "");
    Build(T::PaidOffDebt, Shape::NameOnly, "DEBT REPAID", "is out of debt");
    Build(T::Overspeeding, Shape::NameOnly, "OVERSPEEDING", "rolled three doubles in a row");
    Build(T::GoToJail, Shape::NameOnly, "GO TO JAIL", "is sent to jail");
    Build(T::JustVisiting, Shape::NameOnly, "JUST VISITING", "drops in on the jail");
    Build(T::PaidTax, Shape::Cost, "TAX PAID", "");
    Build(T::Paid100Fine, Shape::Cost, "FINE PAID", "");
    Build(T::UseCard, Shape::Cost, "CARD USED", "");
    Build(T::DeclaredBankruptcy, Shape::NameOnly, "BANKRUPT", "has declared bankruptcy");
    Build(T::Disconnected, Shape::NameOnly, "DISCONNECTED", "has lost the connection");
    Build(T::TimedOut, Shape::Cost, "TIMED OUT", "");
    Build(T::KickedOut, Shape::NameOnly, "KICKED OUT", "timed out three times");
    Build(T::LeftGame, Shape::NameOnly, "LEFT THE GAME", "has left the game");
    Build(T::Traded, Shape::Traded, "TRADE DONE", "");
    Build(T::Reconnecting, Shape::NameOnly, "RECONNECTING", "is reconnecting...");
    Build(T::Back, Shape::NameOnly, "BACK", "is back");
    BuildDrawnCard(mDrawnCard[0], true);
    BuildDrawnCard(mDrawnCard[1], false);
    BuildEffects();
}

// The sequences run on the stage's clock and their steps hold `this` and a popup, so they must not
// outlive this object. Drawn cards have no arrows and need only the closing timer cancelled.
NotificationPopups::~NotificationPopups() {
    for (Popup& popup : mPopups) {
        popup.mClosing.Cancel();
        popup.mArrowSteps.Cancel();
    }
    for (Popup& popup : mDrawnCard) {
        popup.mClosing.Cancel();
    }
}

std::string NotificationPopups::AmountText(int amount) {
    return VantoraConstants::Currency + std::to_string(amount);
}

// The cases are the types that Build gives a cost label. Bought sites and rent show the bare
// amount, the others a sentence that reads on from the player's name above it. A type added with a
// cost label shows an empty line until it has a case here.
std::string NotificationPopups::CostText(NotificationType type, int cost) {
    switch (type) {
        case NotificationType::BoughtSite:
        case NotificationType::PaidRent:
            return AmountText(cost);
        case NotificationType::PaidTax:
            return "paid " + AmountText(cost) + " to the bank.";
        case NotificationType::Paid100Fine:
            // The fine is always 100, whatever the entry carries.
            return "paid " + VantoraConstants::Currency + "100 to get out of jail.";
        case NotificationType::UseCard:
            return "used get out of jail free card.";
        case NotificationType::TimedOut:
            // The cost is the number of time-outs left before the seat is removed.
            return cost == 1 ? "ran out of time. The next time-out removes the seat." : "ran out of time.";
        default:
            return "";
    }
}

// No money gives an empty text rather than a zero, and FillTraded takes that empty text as the
// sign to move the card count up.
std::string NotificationPopups::TradeAmountText(int amount) {
    return amount != 0 ? "+ " + AmountText(amount) : "";
}

std::string NotificationPopups::CardsWord(int count) {
    return count == 1 ? "CARD" : "CARDS";
}

const Ui::View* NotificationPopups::PopupOf(NotificationType type) const {
    return mPopups[Index(type)].mRoot;
}

const Ui::EffectClip& NotificationPopups::EffectOf(NotificationType type) const {
    return *mEffects[EffectSlot(type)];
}

NotificationPopups::Tab NotificationPopups::BuildTab(Ui::View& parent, const std::string& name, Vec2 position,
                                                     float width) {
    Tab tab;
    tab.mRoot = &parent.Add<Ui::View>(name);
    tab.mRoot->SetPosition(position);
    tab.mRoot->SetSize({width, kTabHeight});
    tab.mRoot->SetCornerRadius(kTabHeight / 2);
    Ui::View& disc = tab.mRoot->Add<Ui::View>("pawnDisc");
    disc.SetSize({84, 84});
    disc.SetCornerRadius(42);
    disc.SetFill(Ui::Color::Hex(0xFFFFFF));
    disc.SetPosition({-width / 2 + 52, 0});
    tab.mPawn = &disc.Add<Ui::Image>("pawn");
    tab.mPawn->SetSize({66, 66});
    // The name runs from 104 units after the tab's left end, 10 past the disc, to 20 before its
    // right end. A tab 520 wide leaves 396 for the name, the width Fill shrinks long names to.
    tab.mName = &AddLabel(*tab.mRoot, "name", {width - 124, 80}, 40, true, Ui::Color::Hex(0xFFFFFF));
    tab.mName->SetPosition({42, 0});
    return tab;
}

// Positions count from a view's centre, so the full height must be known before anything is
// placed. The first switch adds up the height of the shape and the second places the same parts
// from top to bottom with `y`; a size changed in one must be changed in the other. A NameOnly
// popup with a caption is 104 + 28 + 104 + 28 + 70 + 28 = 362 high.
NotificationPopups::Popup& NotificationPopups::Build(NotificationType type, Shape shape,
                                                     const std::string& title, const std::string& caption) {
    Popup& popup = mPopups[Index(type)];
    // Large enough in both skins for the deed's smallest lines to stay legible on a phone.
    const float deedScale = 2.01f;
    const float contentWidth = mWidth - 60;
    float height = kBand + kGap + kTabHeight + kGap;
    switch (shape) {
        case Shape::NameOnly:
            height += caption.empty() ? 0 : 70 + kGap;
            break;
        case Shape::Cost:
            height += 110 + kGap;
            break;
        case Shape::Payment:
            height += 80 + kGap;
            break;
        case Shape::Bought:
            height += kDeedHeight * deedScale + kGap + 80 + kGap;
            break;
        case Shape::Traded:
            height += 150 + kGap;
            break;
    }
    popup.mRoot = &mLayer->Add<Ui::View>("popup" + std::string(NameOf(type)));
    // A tap closes it before its time.
    popup.mRoot->SetOnTap([this, &popup] { Close(popup); });
    popup.mRoot->SetSize({mWidth, height});
    popup.mRoot->SetCornerRadius(40);
    popup.mRoot->SetFill(mPalette->mPanel);
    popup.mRoot->SetOutline(mPalette->mAccent, 6);
    popup.mRoot->SetShown(false);
    const float top = -height / 2;

    Ui::View& band = popup.mRoot->Add<Ui::View>("band");
    band.SetSize({mWidth - 24, kBand - 16});
    band.SetPosition({0, top + kBand / 2 + 4});
    band.SetCornerRadius(32);
    band.SetFill(mPalette->mAccent);
    popup.mTitle = &AddLabel(band, "title", {mWidth - 60, kBand - 20}, 50, true, mPalette->mAccentText);
    popup.mTitle->SetText(title);

    float y = top + kBand + kGap + kTabHeight / 2;
    const bool twoTabs = shape == Shape::Payment || shape == Shape::Traded;
    // Two tabs leave 150 units between them for the arrows. With a content width of 840 each tab
    // is 345 wide and stands 247.5 from the centre, so the inner edges are at -75 and 75.
    const float tabWidth = twoTabs ? (contentWidth - 150) / 2 : std::min(contentWidth, 520.0f);
    const float tabX = twoTabs ? (contentWidth - tabWidth) / 2 : 0.0f;
    popup.mFirst = BuildTab(*popup.mRoot, "player", {-tabX, y}, tabWidth);
    if (twoTabs) {
        popup.mSecond = BuildTab(*popup.mRoot, "player2", {tabX, y}, tabWidth);
        const bool both = shape == Shape::Traded;
        for (int k = 0; k < (both ? 6 : 3); ++k) {
            Ui::Image& arrow = popup.mRoot->Add<Ui::Image>("arrow" + std::to_string(k), "popup_arrow");
            // The first three arrows stand at -46, 0 and 46. For a trade the next three run back
            // from 46 to -46 in a lower row, so the order in `mArrows` is also the order in which
            // PlayArrows makes them appear.
            const bool back = k >= 3;
            arrow.SetSize({44, 44});
            arrow.SetPosition({static_cast<float>((back ? 4 - k : k - 1)) * 46.0f,
                               y + (both ? (back ? 28.0f : -28.0f) : 0.0f)});
            arrow.SetRotation(back ? 180.0f : 0.0f);
            arrow.SetTint(mPalette->mAccent);
            popup.mArrows.push_back(&arrow);
        }
    }
    y += kTabHeight / 2 + kGap;

    switch (shape) {
        case Shape::NameOnly:
            if (!caption.empty()) {
                popup.mCaption =
                    &AddLabel(*popup.mRoot, "caption", {contentWidth, 70}, 40, false, mPalette->mPanelText);
                popup.mCaption->SetPosition({0, y + 35});
                popup.mCaption->SetText(caption);
            }
            break;
        case Shape::Cost:
            popup.mCost =
                &AddLabel(*popup.mRoot, "cost", {contentWidth, 110}, 42, true, mPalette->mPanelText);
            popup.mCost->SetWrap(true);
            popup.mCost->SetPosition({0, y + 55});
            break;
        case Shape::Payment:
            popup.mCost = &AddLabel(*popup.mRoot, "cost", {contentWidth, 80}, 56, true, mPalette->mAccent);
            popup.mCost->SetPosition({0, y + 40});
            break;
        case Shape::Bought: {
            const float deedHeight = kDeedHeight * deedScale;
            // The holder keeps the deed's own size and carries the enlargement itself, which is
            // why PlayHead moves the deed in at scale 1.
            popup.mCardParent = &popup.mRoot->Add<Ui::View>("cardParent");
            popup.mCardParent->SetPosition({0, y + deedHeight / 2});
            popup.mCardParent->SetSize({kDeedWidth, kDeedHeight});
            popup.mCardParent->SetScale({deedScale, deedScale});
            y += deedHeight + kGap;
            popup.mCost = &AddLabel(*popup.mRoot, "cost", {contentWidth, 80}, 56, true, mPalette->mAccent);
            popup.mCost->SetPosition({0, y + 40});
            break;
        }
        case Shape::Traded:
            for (std::size_t side = 0; side < 2; ++side) {
                const float x = side == 0 ? -tabX : tabX;
                Ui::Label& money = AddLabel(*popup.mRoot, side == 0 ? "param1" : "param2", {tabWidth, 64}, 44,
                                            true, mPalette->mAccent);
                money.SetPosition({x, y + 32});
                popup.mTradeMoney[side] = &money;
                Ui::View& group = popup.mRoot->Add<Ui::View>(side == 0 ? "cards1" : "cards2");
                group.SetSize({tabWidth, 70});
                // The cards stand 78 units below the money line's centre, at y + 110 against y +
                // 32. FillTraded uses the same 78 when it places them again.
                group.SetPosition({x, y + 110});
                group.SetCornerRadius(35);
                group.SetFill(mPalette->mPanelText.WithAlpha(0.14f));
                Ui::Label& count = AddLabel(group, side == 0 ? "param3" : "param4", {70, 64}, 44, true,
                                            mPalette->mPanelText);
                count.SetPosition({-60, 0});
                Ui::Label& word = AddLabel(group, side == 0 ? "param3Add" : "param4Add", {150, 64}, 34, false,
                                           mPalette->mPanelText);
                word.SetPosition({40, 0});
                popup.mCardGroup[side] = &group;
                popup.mCardCount[side] = &count;
                popup.mCardWord[side] = &word;
            }
            break;
    }
    return popup;
}

// The card is laid out at its own 210 by 290 size and enlarged by its holder, so the numbers
// inside need no scaling. The root is sized for the enlarged card plus 20 units on each side, and
// it takes the taps. The text waits for ShowDrawnCard.
void NotificationPopups::BuildDrawnCard(Popup& popup, bool chance) {
    const Vec2 card = {kDrawnWidth * kDrawnCardScale, kDrawnHeight * kDrawnCardScale};
    popup.mRoot = &mLayer->Add<Ui::View>(chance ? "popupChance" : "popupCommunityChest");
    popup.mRoot->SetOnTap([this, &popup] { Close(popup); });
    popup.mRoot->SetSize({card.x + 40, card.y + 40});
    popup.mRoot->SetShown(false);
    popup.mCardParent = &popup.mRoot->Add<Ui::View>("cardParent");
    popup.mCardParent->SetSize({kDrawnWidth, kDrawnHeight});
    popup.mCardParent->SetScale({kDrawnCardScale, kDrawnCardScale});
    Ui::View& face = popup.mCardParent->Add<Ui::View>("card");
    face.SetSize({kDrawnWidth, kDrawnHeight});
    face.SetCornerRadius(14);
    face.SetFill(mPalette->mTileFace);
    const Ui::Color deck = Ui::Color::Hex(chance ? 0xF28C28 : 0x1FA39A);
    face.SetOutline(deck, 4);
    popup.mCardFace = &face;
    popup.mCardStrip = &face.Add<Ui::View>("strip");
    popup.mCardStrip->SetSize({kDrawnWidth - 14, 44});
    popup.mCardStrip->SetPosition({0, -kDrawnHeight / 2 + 29});
    popup.mCardStrip->SetCornerRadius(10);
    popup.mCardStrip->SetFill(deck);
    popup.mTitle =
        &AddLabel(*popup.mCardStrip, "title", {kDrawnWidth - 24, 40}, 15, true, Palette::TextOn(deck));
    popup.mTitle->SetText(chance ? "CHANCE" : "COMMUNITY CHEST");
    popup.mCardIcon = &face.Add<Ui::Image>("icon", chance ? "tile_chance" : "tile_chest");
    popup.mCardIcon->SetSize({78, 78});
    popup.mCardIcon->SetPosition({0, -52});
    popup.mCardText = &AddLabel(face, "text", {kDrawnWidth - 26, 120}, 15, false, mPalette->mText);
    popup.mCardText->SetWrap(true);
    popup.mCardText->SetPosition({0, 66});
}

Ui::EffectClip& NotificationPopups::BuildEffect(const std::string& name, const std::string& picture,
                                                const std::string& caption, Ui::Color band) {
    Ui::EffectClip& clip = mLayer->Add<Ui::EffectClip>(name);
    clip.SetPicture(picture);
    clip.SetSize({380, 380});
    clip.SetPulse(1.4, 0.5f, 1.15f, 1.0f, 0.35f);
    Ui::View& pill = clip.Add<Ui::View>("pill");
    pill.SetSize({560, 96});
    pill.SetPosition({0, 210});
    pill.SetCornerRadius(48);
    pill.SetFill(band);
    pill.SetOutline(Ui::Color::Hex(0xFFFFFF), 4);
    Ui::Label& text = AddLabel(pill, "caption", {520, 84}, 46, true, Palette::TextOn(band));
    text.SetText(caption);
    return clip;
}

void NotificationPopups::BuildEffects() {
    mEffects[0] =
        &BuildEffect("salaryEffect", "fx_salary", "SALARY  +" + AmountText(kSalary), mPalette->mAccent);
    mEffects[1] =
        &BuildEffect("tradeAcceptedEffect", "fx_trade_accepted", "TRADE ACCEPTED", Ui::Color::Hex(0x1E8E48));
    mEffects[2] =
        &BuildEffect("tradeDeclinedEffect", "fx_trade_declined", "TRADE DECLINED", Ui::Color::Hex(0xB8322A));
    // Two lights over the board's top corners, flashing in turn.
    const float side = mLayer->Parent()->Size().x;
    for (std::size_t k = 0; k < 2; ++k) {
        Ui::EffectClip& light = mLayer->Add<Ui::EffectClip>(k == 0 ? "policeLightRed" : "policeLightBlue");
        light.SetSize({side * 0.3f, side * 0.3f});
        light.SetPosition({(k == 0 ? -1.0f : 1.0f) * side * 0.3f, -side * 0.3f});
        std::vector<std::string> frames;
        for (int flash = 0; flash < kLightFlashes; ++flash) {
            // Red is lit on even flashes and blue on odd ones, so the two lists run in step and no
            // flash has both lit.
            const bool lit = (flash % 2 == 0) == (k == 0);
            frames.emplace_back(lit ? (k == 0 ? "fx_police_red" : "fx_police_blue") : "");
        }
        light.SetFrames(std::move(frames), kLightFrameSeconds);
        mLights[k] = &light;
    }
}

void NotificationPopups::Add(const NotificationDetails& details) {
    mQueue.push_back(details);
    // The entry on show stays in the queue, so a size of 1 means that nothing stands before the
    // new one. Otherwise it waits for OnNotificationComplete or, while held, for SetHeld.
    if (!mIsPlaying && !mHeld && mQueue.size() == 1) {
        PlayHead();
    }
}

// Holding does not cut off what is playing; it only keeps the next entry from starting. Release
// starts the front entry unless one is still playing, in which case its end goes on with the
// queue.
void NotificationPopups::SetHeld(bool held) {
    mHeld = held;
    if (!mHeld && !mIsPlaying && !mQueue.empty()) {
        PlayHead();
    }
}

void NotificationPopups::PlayHead() {
    mIsPlaying = true;
    mLayer->BringToFront();
    const NotificationDetails& entry = mQueue.front();
    const NotificationType type = entry.type;
    // Whatever shows the entry must call this exactly once at its end: it takes the front entry
    // off the queue, so a second call would drop one nobody has seen, and no call would stop the
    // queue.
    auto complete = [this] { OnNotificationComplete(); };
    if (IsEffect(type)) {
        PlaySound(type == NotificationType::Salary          ? Sound::Success
                  : type == NotificationType::TradeAccepted ? Sound::TradeAccepted
                                                            : Sound::TradeDeclined);
        mEffects[EffectSlot(type)]->Play(complete);
        return;
    }
    if (type == NotificationType::ReachedJail) {
        PlayLights(complete);
        return;
    }
    Popup& popup = mPopups[Index(type)];
    Fill(popup.mFirst, entry.player1);
    if (popup.mSecond.mRoot != nullptr) {
        Fill(popup.mSecond, entry.player2);
    }
    if (popup.mCost != nullptr) {
        popup.mCost->SetText(CostText(type, entry.cost));
    }
    if (type == NotificationType::BoughtSite) {
        popup.mTitle->SetText(entry.text);
        DeedCardView* deed = mDeeds ? mDeeds(entry.card) : nullptr;
        popup.mCardParent->SetShown(deed != nullptr);
        if (deed != nullptr) {
            deed->MoveTo(*popup.mCardParent, 1.0f);
            popup.mShownDeed = deed;
        }
    }
    if (type == NotificationType::Traded) {
        FillTraded(popup, entry.additionalOpts);
    }
    if (!popup.mArrows.empty()) {
        PlayArrows(popup);
    }
    Open(popup, complete);
}

// The finished entry goes first, then the next one may start from inside this call. While held the
// rest stays queued and `mIsPlaying` is false, which is the state SetHeld looks for on release.
void NotificationPopups::OnNotificationComplete() {
    if (!mQueue.empty()) {
        mQueue.pop_front();
    }
    mIsPlaying = false;
    if (!mHeld && !mQueue.empty()) {
        PlayHead();
    }
}

void NotificationPopups::Fill(Tab& tab, int seat) {
    const Participant who = mParticipants && seat >= 0 ? mParticipants(seat) : Participant{};
    tab.mRoot->SetFill(who.mColor);
    const Ui::Color text = Palette::TextOn(who.mColor);
    tab.mName->SetColor(text);
    tab.mName->SetText(who.mName);
    // A long name steps down in size until it fits its tab.
    float size = 40;
    // Stops at 22 even if the name is still too wide. If width grows in step with size, a name 480
    // wide at 40 needs 32 to go into a label of 396: at 34 it is 408, at 32 it is 384.
    while (size > 22 && mStage->Metrics().Advance(who.mName, size, true) > tab.mName->Size().x) {
        size -= 2;
    }
    tab.mName->SetFontSize(size);
    tab.mPawn->SetPicture(who.mPawn);
    tab.mPawn->SetTint(who.mColor);
}

// `opts` holds card counts at 0 and 1 and money at 2 and 3, with the money crossed over: entry 3
// goes to the left side and entry 2 to the right. Entries past the end count as 0. {2, 1, 0, 50}
// shows 50 and 2 CARDS on the left, and on the right only 1 CARD, moved up to the money's place.
void NotificationPopups::FillTraded(Popup& popup, const std::vector<int>& opts) {
    const auto at = [&opts](std::size_t k) { return k < opts.size() ? opts[k] : 0; };
    // The initiator's side lists what the initiator gets: the decider's money and the cards it receives.
    popup.mTradeMoney[0]->SetText(TradeAmountText(at(3)));
    popup.mTradeMoney[1]->SetText(TradeAmountText(at(2)));
    for (std::size_t side = 0; side < 2; ++side) {
        const int cards = at(side);
        popup.mCardGroup[side]->SetShown(cards != 0);
        // Without money on its side the cards move up, so no side has a hole in it.
        const Ui::Vec2 place = popup.mCardGroup[side]->Position();
        // The height is worked out from the money label, not from where the group stood last, so
        // refilling the popup does not make it drift.
        popup.mCardGroup[side]->SetPosition(
            {place.x,
             popup.mTradeMoney[side]->Position().y + (popup.mTradeMoney[side]->Text().empty() ? 0 : 78)});
        popup.mCardCount[side]->SetText(cards != 0 ? std::to_string(cards) : "");
        popup.mCardWord[side]->SetText(cards != 0 ? CardsWord(cards) : "");
    }
}

void NotificationPopups::Open(Popup& popup, std::function<void()> done) {
    PlaySound(Sound::DialogBox);
    const double frame = mStage->Clock().FrameSeconds();
    Ui::View& root = *popup.mRoot;
    // A popup opened again while still on show must lose its old timer, or that would close the
    // new showing early.
    popup.mClosing.Cancel();
    root.BringToFront();
    root.SetShown(true);
    root.SetScale({0.0f, 0.0f});
    // The settling starts from the grow's own end, so the full size is drawn for a frame.
    mStage->Animate().ScaleTo(root, {kGrowScale, kGrowScale}, kGrowFrames * frame, [this, &root, frame] {
        mStage->Animate().ScaleTo(root, {1.0f, 1.0f}, kSettleFrames * frame);
    });
    popup.mDone = std::move(done);
    popup.mClosing = mStage->Clock()
                         .Sequence()
                         .Wait(kGrowFrames * frame + kShownSeconds)
                         .Then([this, &popup] { Close(popup); })
                         .Start();
}

// Reached from both the timer and a tap. The check on the shown state lets only the first of them
// through, so `done` runs once per opening.
void NotificationPopups::Close(Popup& popup) {
    if (!popup.mRoot->IsShown()) {
        return;
    }
    popup.mClosing.Cancel();
    mStage->Animate().CancelAll(*popup.mRoot);
    popup.mRoot->SetShown(false);
    // A card another holder took meanwhile stays where it is.
    if (popup.mShownDeed != nullptr && popup.mShownDeed->IsIn(*popup.mCardParent) && mReleaseDeed) {
        mReleaseDeed(*popup.mShownDeed);
    }
    popup.mShownDeed = nullptr;
    mIsPlaying = false;
    // `mDone` is emptied before the call because `done` may start the next entry, which can use
    // the same popup and store a new callback there. The local variable also keeps the running
    // function alive.
    if (std::function<void()> done = std::exchange(popup.mDone, {})) {
        done();
    }
}

void NotificationPopups::PlayArrows(Popup& popup) {
    // Three arrows take 2 / 5 = 0.4 seconds each and 1.2 in all; six take 0.25 each and 1.5 in
    // all. Half of a step grows an arrow to 1.3, the other half brings it back to 1.
    const double step = 2.0 / (static_cast<double>(popup.mArrows.size()) + 2.0);
    const double half = step / 2;
    // An earlier run is stopped before the arrows go back to zero size, otherwise its remaining
    // steps would scale them up out of turn.
    popup.mArrowSteps.Cancel();
    Platform::Sequence steps = mStage->Clock().Sequence();
    for (Ui::Image* arrow : popup.mArrows) {
        mStage->Animate().CancelAll(*arrow);
        arrow->SetScale({0.0f, 0.0f});
    }
    for (Ui::Image* arrow : popup.mArrows) {
        steps.Then([this, arrow, half] {
                 mStage->Animate().ScaleTo(*arrow, {1.3f, 1.3f}, half);
             })
            .Wait(half)
            .Then([this, arrow, half] {
                mStage->Animate().ScaleTo(*arrow, {1.0f, 1.0f}, half);
            })
            .Wait(half);
    }
    popup.mArrowSteps = steps.Start();
}

// Only the red light gets the callback, so `done` runs once for the pair; the blue one is stopped
// at that moment even if it has frames left.
void NotificationPopups::PlayLights(std::function<void()> done) {
    mLayer->BringToFront();
    // The first light's end closes both.
    mLights[1]->Play();
    mLights[0]->Play([this, done = std::move(done)] {
        mLights[1]->Stop();
        if (done) {
            done();
        }
    });
}

// Shows the card at once, outside the queue. The empty `done` means that closing it takes no entry
// off the queue. Cards that are not Chance use the Community Chest popup.
void NotificationPopups::ShowDrawnCard(const Card& card) {
    Popup& popup = mDrawnCard[card.mCardType == Game::TileTypes::Chance ? 0 : 1];
    popup.mCardText->SetText(card.mDescription);
    mLayer->BringToFront();
    Open(popup, {});
}

// Plays the lights with no callback, so their end does not move the queue on; other effects do
// nothing here.
void NotificationPopups::PlayScreenEffect(ScreenEffect effect) {
    if (effect == ScreenEffect::ReachedJail) {
        PlayLights({});
    }
}

void NotificationPopups::PlaySound(Sound sound) {
    if (mAudio != nullptr) {
        mAudio->Play(sound);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
