/*
 * Builds the decision windows and the build, sell, mortgage and redeem windows up front as cards
 * in a table indexed by `Window`, and turns taps on their buttons into GameManager calls. State
 * comes back through OnWindowChanged, which fills a card for the active seat before showing it,
 * and through OnOptionChanged, which updates a single button. Listed windows are also kept in
 * opening order, and Back closes the newest of them. While `mGame` is null, cards can still be
 * built and shown, but taps, filling and Back do nothing.
 */
#include "presentation/BoardWindows.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Options.h"
#include "rules/VantoraConstants.h"
#include "ui/Button.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kModalWidth = 820;

// Which window holds the button of each decision control, and the button's name there.
struct ControlButton {
    OptionId mControl;
    Window mWindow;
    // Must equal the name given to AddButton for that window, because RefreshButton finds the
    // button by it and uses the result without a null check.
    const char* mButton;
};
// PayFineButton is the 10 fine of the card choice; the jail fine has its own control,
// Pay100FineButton. A control that is not in this table has no button here, and its changes are
// ignored.
constexpr ControlButton kControlButtons[] = {
    {OptionId::Pay100FineButton, Window::InJail, "payFine"},
    {OptionId::UseCardButton, Window::InJail, "useCard"},
    {OptionId::RollForDouble, Window::InJail, "rollForDouble"},
    {OptionId::PayFineButton, Window::PayOrTakeAChance, "payTen"},
    {OptionId::TakeAChance, Window::PayOrTakeAChance, "takeChance"},
    {OptionId::RepayDebt, Window::BankruptcyOrRepay, "repay"},
    {OptionId::DeclareBankruptcy, Window::BankruptcyOrRepay, "bankruptcy"},
};

std::size_t Index(Window window) {
    return static_cast<std::size_t>(window);
}

}  // namespace

// Tells which windows go into `mOpenWindows` and so can be closed by Back. InJail and
// PayOrTakeAChance have cards here but are not listed, so Back never closes them; EventLog,
// PlayerCards, TradeOffer and Chat are listed although no card is built for them here.
bool BoardWindows::IsListed(Window window) {
    switch (window) {
        case Window::EventLog:
        case Window::PlayerCards:
        case Window::Build:
        case Window::Sell:
        case Window::Mortgage:
        case Window::Redeem:
        case Window::TradeOffer:
        case Window::BankruptcyOrRepay:
        case Window::InsufficientFund:
        case Window::Chat:
            return true;
        default:
            return false;
    }
}

// The screen and the palette are kept as pointers, so both must outlive this object.
BoardWindows::BoardWindows(Ui::View& screen, Ui::Vec2 modeCentre, float modeWidth, const Palette& palette)
    : mScreen(&screen), mPalette(&palette) {
    BuildModes(modeCentre, modeWidth);
    BuildJail();
    BuildPayOrTakeAChance();
    BuildDebt();
    BuildInsufficientFund();
}

// Stores the card in its window's slot and returns a reference that holds until the slot is
// assigned again, so each window should be made once.
WindowCard& BoardWindows::Make(Window window, const std::string& name, float width, float contentHeight,
                               bool modal, Ui::Vec2 centre) {
    mCards[Index(window)] =
        std::make_unique<WindowCard>(*mScreen, name, width, contentHeight, *mPalette, modal, centre);
    return *mCards[Index(window)];
}

Ui::Label& BoardWindows::AddText(WindowCard& card, const std::string& text, float width, float height,
                                 float x) {
    Ui::Label& label = card.Content().Add<Ui::Label>("text", text);
    label.SetSize({width, height});
    label.SetPosition({x, 0});
    label.SetFontSize(32);
    label.SetWrap(true);
    label.SetColor(mPalette->mText);
    return label;
}

// The picture set here is only a start value; Fill puts in the active seat's piece and tint. The
// corner radius of 75 is half the side of 150, which makes the disc round.
Ui::Image& BoardWindows::AddPawn(WindowCard& card, float x) {
    Ui::View& disc = card.Content().Add<Ui::View>("pawnDisc");
    disc.SetSize({150, 150});
    disc.SetPosition({x, 0});
    disc.SetCornerRadius(75);
    disc.SetFill(mPalette->mBoardFace);
    disc.SetOutline(mPalette->mTileEdge, 3);
    Ui::Image& pawn = disc.Add<Ui::Image>("pawn", "piece_0");
    pawn.SetSize({110, 110});
    return pawn;
}

// The game and the turn are looked up at the tap, not when the button is built, so the windows can
// be made before there is a game. The handler holds `this`, so the object must stay at its address
// while the buttons live.
Ui::TapHandler BoardWindows::Choice(void (GameManager::*action)()) {
    return [this, action] {
        if (mGame != nullptr && mGame->IsLocalPlayerTurn()) {
            mGame->PlaySound(Sound::ButtonTap);
            (mGame->*action)();
        }
    };
}

void BoardWindows::BuildJail() {
    WindowCard& card = Make(Window::InJail, "inJailWindow", kModalWidth, 170, true);
    card.SetTitle("In Jail");
    // The disc's centre is at -410 + 36 + 75 = -299, which leaves 36 between its left edge and the
    // card's.
    mJailPawn = &AddPawn(card, -kModalWidth / 2 + 36 + 75);
    AddText(card, "Pay the fine, hand in a card, or try to roll a double.", kModalWidth - 300, 160, 90)
        .SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    card.AddButton("payFine", "Pay " + VantoraConstants::Currency + "100 Fine",
                   Choice(&GameManager::PayJail100Fine));
    card.AddButton("useCard", "Use Get Out of Jail Card", Choice(&GameManager::UseJailFreeCard));
    // The choice is the roll itself: one tap closes the window and throws the dice.
    card.AddButton("rollForDouble", "Roll for a Double", [this] {
        if (mGame != nullptr && mGame->IsLocalPlayerTurn()) {
            mGame->PlaySound(Sound::ButtonTap);
            mGame->RollForDouble();
            // Asked after RollForDouble, since the dice are thrown only if the game then allows a
            // roll.
            if (mGame->CheckRollDice()) {
                mGame->OnRollDice();
            }
        }
    });
}

void BoardWindows::BuildPayOrTakeAChance() {
    WindowCard& card = Make(Window::PayOrTakeAChance, "payOrTakeAChanceWindow", kModalWidth, 230, true);
    card.SetTitle("Community Chest");
    Ui::View& face = card.Content().Add<Ui::View>("drawnCard");
    face.SetSize({kModalWidth - 120, 220});
    face.SetCornerRadius(20);
    face.SetFill(mPalette->mBoardFace);
    face.SetOutline(mPalette->mPanel, 4);
    mChanceCardText = &face.Add<Ui::Label>("text");
    mChanceCardText->SetSize({kModalWidth - 180, 190});
    mChanceCardText->SetFontSize(34);
    mChanceCardText->SetWrap(true);
    mChanceCardText->SetColor(mPalette->mText);
    card.AddButton("payTen", "Pay " + VantoraConstants::Currency + "10 Fine",
                   Choice(&GameManager::PayCC10Fine));
    card.AddButton("takeChance", "Take a Chance", Choice(&GameManager::TakeAChance));
}

void BoardWindows::BuildDebt() {
    WindowCard& card = Make(Window::BankruptcyOrRepay, "bankruptcyOrRepayWindow", kModalWidth, 190, true);
    card.SetTitle("You Are in Debt");
    mDebtPawn = &AddPawn(card, -kModalWidth / 2 + 36 + 75);
    mDebtAmount = &card.Content().Add<Ui::Label>("debt");
    mDebtAmount->SetSize({kModalWidth - 300, 70});
    mDebtAmount->SetPosition({90, -55});
    mDebtAmount->SetFontSize(56);
    mDebtAmount->SetBold(true);
    mDebtAmount->SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    mDebtAmount->SetColor(Ui::Color::Hex(0xB3261E));
    Ui::Label& hint =
        card.Content().Add<Ui::Label>("text", "Sell or mortgage to repay it, or declare bankruptcy.");
    hint.SetSize({kModalWidth - 300, 110});
    hint.SetPosition({90, 40});
    hint.SetFontSize(30);
    hint.SetWrap(true);
    hint.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    hint.SetColor(mPalette->mText);
    card.AddButton("repay", "Repay", Choice(&GameManager::RepayDebt));
    card.AddButton("bankruptcy", "Declare Bankruptcy", Choice(&GameManager::DeclareBankruptcy));
}

void BoardWindows::BuildInsufficientFund() {
    WindowCard& card = Make(Window::InsufficientFund, "insufficientFundWindow", kModalWidth, 110, true);
    card.SetTitle("Not Enough Money");
    AddText(card, "You do not have enough money for that.", kModalWidth - 80, 100);
    // Unlike the choices made with Choice, this one has no turn check: the message can be
    // dismissed whenever there is a game.
    card.AddButton("ok", "OK", [this] {
        if (mGame != nullptr) {
            mGame->PlaySound(Sound::ButtonTap);
            mGame->CloseInsufficientFundBoard();
        }
    });
}

void BoardWindows::BuildModes(Ui::Vec2 centre, float width) {
    struct Mode {
        Window mWindow;
        const char* mName;
        const char* mTitle;
        const char* mHint;
        void (GameManager::*mClose)();
    };
    const Mode modes[] = {
        {Window::Build, "buildWindow", "Build", "Tap a lit city to build on it.",
         &GameManager::CloseBuildMode},
        {Window::Sell, "sellWindow", "Sell", "Tap a lit city to sell a building.",
         &GameManager::CloseSellMode},
        {Window::Mortgage, "mortgageWindow", "Mortgage", "Tap a lit property to mortgage it.",
         &GameManager::CloseMortgageMode},
        {Window::Redeem, "redeemWindow", "Redeem", "Tap a lit property to redeem it.",
         &GameManager::CloseRedeemMode},
    };
    for (const Mode& mode : modes) {
        WindowCard& card = Make(mode.mWindow, mode.mName, width, 100, false, centre);
        card.SetTitle(mode.mTitle);
        AddText(card, mode.mHint, width - 80, 100);
        // The member pointer is copied into the handler because `mode` refers to a local array
        // that is gone once this method returns.
        card.AddCloseControl([this, close = mode.mClose] {
            if (mGame != nullptr) {
                mGame->PlaySound(Sound::ButtonTap);
                (mGame->*close)();
                mGame->ShowPawns();
            }
        });
    }
}

// Null for a window that has no card here.
const WindowCard* BoardWindows::CardOf(Window window) const {
    return mCards[Index(window)].get();
}

// Brings a card up to date for the active seat, which need not be the local player's.
void BoardWindows::Fill(Window window) {
    if (mGame == nullptr) {
        return;
    }
    const int seat = mGame->GetActiveID();
    const Player& player = mGame->PlayerAt(seat);
    if (window == Window::InJail) {
        mJailPawn->SetPicture("piece_" + std::to_string(seat));
        mJailPawn->SetTint(mPalette->Seat(seat));
    } else if (window == Window::BankruptcyOrRepay) {
        mDebtPawn->SetPicture("piece_" + std::to_string(seat));
        mDebtPawn->SetTint(mPalette->Seat(seat));
        // Debt is a negative balance, shown without its sign: -250 reads as 250 after the
        // currency.
        mDebtAmount->SetText(VantoraConstants::Currency + std::to_string(std::abs(player.mMoney)));
    } else if (window == Window::PayOrTakeAChance) {
        // The card to decide on is the last one on the used pile; with an empty pile the text is
        // blank, as back() needs an element.
        const std::vector<Card*>& used = mGame->mCardManager->mUsedCommunityChestCards;
        mChanceCardText->SetText(used.empty() ? std::string() : used.back()->mDescription);
    }
    for (const ControlButton& entry : kControlButtons) {
        if (entry.mWindow == window) {
            RefreshButton(mGame->mCardManager->mOptions.Get(entry.mControl));
        }
    }
}

// Relies on the constructor having made the card of every window named in the table.
void BoardWindows::RefreshButton(const OptionControl& control) {
    for (const ControlButton& entry : kControlButtons) {
        if (entry.mControl != control.Id()) {
            continue;
        }
        WindowCard& card = *mCards[Index(entry.mWindow)];
        auto* button = static_cast<Ui::Button*>(card.Card().Find(entry.mButton));
        button->SetShown(control.IsShown());
        card.SetButtonUsable(*button, control.IsUsable());
    }
}

void BoardWindows::OnOptionChanged(const OptionControl& control) {
    RefreshButton(control);
}

void BoardWindows::OnWindowChanged(Window window, bool open) {
    if (IsListed(window)) {
        // Erasing first keeps each window in the list once and moves a reopened one to the top:
        // with Build and then Chat open, opening Build again gives Chat, Build.
        std::erase(mOpenWindows, window);
        if (open) {
            mOpenWindows.push_back(window);
        }
    }
    if (WindowCard* card = mCards[Index(window)].get()) {
        if (open) {
            // Filled before it is shown, so the card does not appear with an earlier seat's piece,
            // debt or text.
            Fill(window);
        }
        card->Show(open);
    }
}

void BoardWindows::Back() {
    if (mGame == nullptr) {
        return;
    }
    // With no listed window open, Back leaves the current selection mode instead; an auction is
    // not left this way.
    if (mOpenWindows.empty()) {
        const Game::IngameMode mode = mGame->GetIngameMode();
        if (mode != Game::IngameMode::None && mode != Game::IngameMode::Auction) {
            mGame->SetIngameMode(Game::IngameMode::None);
            mGame->mBoard->ToggleTilesEligibility(false);
        }
        return;
    }
    // Looks through the whole list, not just the top: while the debt decision is open, even a chat
    // opened over it stays.
    if (std::find(mOpenWindows.begin(), mOpenWindows.end(), Window::BankruptcyOrRepay) !=
        mOpenWindows.end()) {
        return;
    }
    // Taken by value, because closing the window can change the list through OnWindowChanged.
    const Window top = mOpenWindows.back();
    mGame->ShowPawns();
    // Closing the chat leaves the selection mode and the lit tiles as they were.
    if (top == Window::Chat) {
        mGame->mScreen->CloseWindow(Window::Chat);
        return;
    }
    mGame->mScreen->CloseWindow(top);
    mGame->SetIngameMode(Game::IngameMode::None);
    // Does nothing if OnWindowChanged has already removed it; otherwise it keeps the next Back
    // from meeting the same window again.
    std::erase(mOpenWindows, top);
    // The tiles keep their state while ForSale is open. That window is not listed, so the screen
    // has to be asked.
    if (!mGame->mScreen->IsOpen(Window::ForSale)) {
        mGame->mBoard->ToggleTilesEligibility(false);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
