/*
 * Builds and runs the play screen: board, player tabs, option controls, pop-ups, windows and
 * opening sequence. The constructor lays out what needs no game; Attach then supplies the game,
 * and the first OnTileChanged after it builds the ring of tiles, the centre and the pieces. Taps
 * go to the game or to its screen of windows, and the answer comes back through the On..., Show...
 * and Play... methods, which update the views and in many cases pass the call on to the fallback
 * view. Delayed steps of the opening are wrapped by Guard, so that they do nothing once the
 * presenter is gone.
 */
#include "presentation/BoardPresenter.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Options.h"
#include "rules/Piece.h"
#include "rules/Player.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

// Height kept free above the board for the player tabs, as kBottomBand is kept below it for the
// row of option controls. BuildScreen takes both off the canvas height before it sizes the board.
constexpr float kTopBand = 380.0f;
constexpr float kBottomBand = 200.0f;
constexpr float kMargin = 18.0f;
// Time each tile gets in the opening; UntilRevealStep multiplies it by the number of tiles, so a
// longer ring makes a longer opening.
constexpr double kRevealStepSeconds = 0.1;
constexpr double kCountdownSeconds = 0.4;
constexpr double kDiceSeconds = 0.25;
// Under the board: the tip line, then the roll control or Done, then the latest event, from the top.
constexpr float kTipOffset = 50;
// These offsets are measured from the board's bottom edge down to the centre of each item.
constexpr float kActionOffset = 155;
constexpr float kEventOffset = 270;
// What the band under the board needs for those three.
constexpr float kUnderBoard = kEventOffset + 60;
// The active seat's banner, when the band above the board has room for it.
constexpr float kBannerHeight = 96;
// Height of the turn clock's strip; the name label gives up twice this much so that it stays clear
// of the strip while centred.
constexpr float kBannerClock = 10;
// This array, the captions and the icons are read with the same index as OptionSlot, so a new
// control has to go into all four at the same position. Chat has to stay last, because StartGame
// drops it by shortening the row by one.
constexpr const char* kOptionNames[8] = {"Menu",   "Build", "Sell", "Mortgage",
                                         "Redeem", "Trade", "Log",  "Chat"};
// What the controls say under their icons: long words are cut short to stay legible on a phone.
constexpr const char* kOptionCaptions[8] = {"Menu",   "Build", "Sell", "Mortg.",
                                            "Redeem", "Trade", "Log",  "Chat"};
constexpr const char* kOptionIcons[8] = {"icon_menu",   "icon_build", "icon_sell", "icon_mortgage",
                                         "icon_redeem", "icon_trade", "icon_log",  "icon_chat"};
// Positions of the option controls in their row.
enum OptionSlot : std::size_t { kMenu, kBuild, kSell, kMortgage, kRedeem, kTrade, kLog, kChat };

}  // namespace

// RevealTile shows line tile / 5 at every fifth tile, so the eight lines last for 40 tiles: the
// first comes at tile 0 and the last at tile 35.
std::vector<std::string> BoardPresenter::LoadingLines(VantoraConstants::Skins skin) {
    return {"Setting Up Economy",
            skin == VantoraConstants::Skins::Vantora ? "Planning Structure"
                                                     : "Planning Construction Architecture",
            "Shipping Materials",
            "Laying Roads",
            "Electrifying Streets",
            "Electing Mayor",
            "Funding Banks",
            "Opening For " + std::string(VantoraConstants::NameOf(skin))};
}

// With no audio port given, sound goes to the fallback view. The stage, skin and palette have to
// be set before BuildScreen runs, since it reads them all.
BoardPresenter::BoardPresenter(Ui::Stage& stage, HeadlessView& fallback, VantoraConstants::Skins skin,
                               AudioPort* audio)
    : mStage(&stage),
      mFallback(&fallback),
      mAudio(audio != nullptr ? audio : &fallback),
      mSkin(skin),
      mPalette(Palette::ForSkin(skin)) {
    BuildScreen();
    mStage->SetOnBack([this] { Back(); });
}

// Offers the back key to the trade windows first, then to the other windows. False means that no
// trade window took it, no window is open and no mode is on.
bool BoardPresenter::Back() {
    if (mTrades->Back()) {
        return true;
    }
    const Game::IngameMode mode = mGame != nullptr ? mGame->GetIngameMode() : Game::IngameMode::None;
    if (mWindows->OpenWindows().empty() && mode == Game::IngameMode::None) {
        return false;
    }
    // An auction with no window open, like the debt window, keeps the key to itself.
    mWindows->Back();
    return true;
}

// The menu control is the one option that BuildControls leaves without a handler; its action comes
// from the owner of this presenter.
void BoardPresenter::SetOnMenu(Ui::TapHandler onMenu) {
    mOptions[kMenu]->SetOnTap(std::move(onMenu));
}

void BoardPresenter::SetOnGameEnded(std::function<void(bool won, bool causeOfDC)> onEnded) {
    mOnGameEnded = std::move(onEnded);
}

// The back handler and the dice's frame callback hold a plain pointer to this object and are not
// wrapped by Guard, so they have to be taken off here. The opening's timed steps need no such
// care.
BoardPresenter::~BoardPresenter() {
    mStage->SetOnBack({});
    mDiceRolling.Cancel();
    if (mScreen != nullptr) {
        mScreen->Detach();
    }
}

// Starts from the fallback's ports and replaces those handled here, so that whatever this class
// does not take over still reaches the fallback.
Ports BoardPresenter::AsPorts() {
    Ports ports = mFallback->AsPorts();
    ports.mBoardView = this;
    ports.mGameView = this;
    ports.mOptionsView = this;
    ports.mTradeView = this;
    ports.mAudio = mAudio;
    return ports;
}

// Order matters here: the board is placed first because the bands, banner and controls read its
// position and size, and views added later stand over earlier ones.
void BoardPresenter::BuildScreen() {
    const Vec2 canvas = mStage->CanvasSize();
    mScreen = &mStage->Root().Add<Ui::View>("boardScreen");
    mScreen->SetSize(canvas);
    mScreen->SetFill(mPalette.mBackground);

    // The board: on a phone's shape (the 16:9 preset) as wide as the screen less its margins, so that the
    // tiles' labels stay legible; never more than fits between the bands.
    const BoardPreset preset = PresetFor(canvas.y / canvas.x);
    // 16:9 is about 1.78, which selects the 900 preset, so the phone's board size is the unit the
    // other presets are scaled by.
    const float phoneBoard = PresetFor(16.0f / 9.0f).mSize;
    // The smallest limit wins. On a canvas of 1080 by 2400 the width allows 1080 - 36 = 1044 and
    // the height 2400 - 380 - 200 - 36 = 1784, so the side is 1044.
    const float side = std::min({preset.mSize / phoneBoard * (canvas.x - 2 * kMargin), canvas.x - 2 * kMargin,
                                 canvas.y - kTopBand - kBottomBand - 2 * kMargin});
    mBoard = &mScreen->Add<Ui::View>("board");
    mBoard->SetSize({side, side});
    // On a screen taller than the board and its bands need, the room left over is shared above and below
    // the board: above it stands the active seat's banner with its turn clock.
    const float spare = std::max(0.0f, canvas.y - kTopBand - kBottomBand - 2 * kMargin - side - kUnderBoard);
    // Positions count from the canvas centre with y downwards. In the 1080 by 2400 case spare is
    // 1784 - 1044 - 330 = 410, and the centre lands at -1200 + 380 + 18 + 205 + 522 = -75.
    mBoard->SetPosition({0, -canvas.y / 2 + kTopBand + kMargin + spare / 2 + side / 2});
    // What stays put between moves, drawn once while it does; dice, pieces on the move and overlays are
    // drawn above it.
    mSurface = &mBoard->Add<Ui::View>("surface");
    mSurface->SetSize({side, side});
    mSurface->SetFill(mPalette.mBoardFace);
    mSurface->SetCornerRadius(10);
    mSurface->SetOutline(mPalette.mTileEdge, 4);
    // The colour passed is the screen's own fill, which lies behind the surface; keep the two the
    // same.
    mSurface->SetCachedOver(mPalette.mBackground);

    Ui::View& band = mScreen->Add<Ui::View>("tabs");
    band.SetPosition({0, -canvas.y / 2 + kTopBand / 2 + kMargin / 2});
    band.SetSize({canvas.x, kTopBand});
    mTabs = std::make_unique<PlayerTabs>(band, mPalette, mSkin, mStage->Clock());

    // These three measure from the placed board, and the windows are added after them so that they
    // open over them.
    BuildBand();
    BuildTurnBanner(spare / 2);
    BuildControls();
    // The panel's own close control goes through OpenLog too, so the game's record of open windows
    // stays in step with what is drawn.
    mEventLog = std::make_unique<EventLogWindow>(*mScreen, Vec2{canvas.x - 80, side * 0.9f}, mPalette,
                                                 [this] { OpenLog(false); });
    mChat = std::make_unique<ChatWindow>(
        *mScreen, Vec2{canvas.x - 80, side * 0.9f}, mPalette,
        [this](const std::string& text) {
            // Before a game is attached there is nobody to send to, so the chat window gets an
            // error back.
            if (mGame == nullptr) {
                return Platform::Status::Error("the game is over");
            }
            mGame->PlaySound(Sound::ButtonTap);
            return mGame->SendChat(text);
        },
        [this] { OpenChat(false); });
    mPopups = std::make_unique<NotificationPopups>(
        *mStage, *mBoard, side * 0.86f, mPalette, mAudio,
        [this](int seat) {
            // A seat outside the game leaves this at its defaults, so the pop-up gets a
            // participant without name or pawn.
            NotificationPopups::Participant who;
            if (mGame != nullptr && seat >= 0 && seat < mGame->mPlayerCount) {
                const Player& player = mGame->PlayerAt(seat);
                who.mName = player.mName;
                who.mColor = mPalette.Seat(player.mColor);
                who.mPawn = "piece_" + std::to_string(seat);
            }
            return who;
        },
        [this](int tile) -> DeedCardView* {
            // A pop-up may be the first thing to need a deed card, so the cards are built on
            // demand before one is looked up.
            EnsureCards();
            return mDeedCards->At(tile);
        },
        [this](DeedCardView& card) { mDeedCards->Hide(card); });
    // Needs the tabs and option controls, as it sets their taps. The pop-ups' callbacks above look
    // up mDeedCards only when they run, which is why it can be created after them.
    BuildCardWindows();
    // Under the board, so that the pop-ups over the board and the lit tiles stay in sight while a mode is on.
    const Vec2 modeCentre = {0, mBoard->Position().y + side / 2 + kActionOffset};
    // The mode window shares its centre with the roll control and Done, both placed kActionOffset
    // below the board.
    mWindows = std::make_unique<BoardWindows>(*mScreen, modeCentre, side * 0.62f, mPalette);

    mStartScreen = &mScreen->Add<Ui::View>("startScreen");
    mStartScreen->SetSize(canvas);
    mStartScreen->SetFill(mPalette.mBackground.WithAlpha(0.55f));
    // While the opening runs, this full-canvas view keeps taps from the board and controls under
    // it.
    mStartScreen->SetBlocksInput(true);
    // A tap skips the opening.
    mStartScreen->SetOnTap([this] { FinishOpening(); });
    mStartScreen->SetShown(false);
    Ui::View& pill = mStartScreen->Add<Ui::View>("pill");
    pill.SetSize({900, 170});
    pill.SetCornerRadius(40);
    pill.SetFill(mPalette.mPanel.WithAlpha(0.92f));
    mLoadingText = &pill.Add<Ui::Label>("loading");
    // The longest loading lines take two lines rather than run past the pill.
    mLoadingText->SetSize({860, 150});
    mLoadingText->SetWrap(true);
    mLoadingText->SetFontSize(46);
    mLoadingText->SetBold(true);
    mLoadingText->SetColor(mPalette.mPanelText);

    mEndBanner = &mScreen->Add<Ui::View>("endBanner");
    mEndBanner->SetPosition(mBoard->Position());
    mEndBanner->SetSize({side * 0.8f, 260});
    mEndBanner->SetCornerRadius(36);
    mEndBanner->SetFill(mPalette.mPanel);
    mEndBanner->SetOutline(mPalette.mAccent, 6);
    mEndBanner->SetShown(false);
    mEndText = &mEndBanner->Add<Ui::Label>("result");
    mEndText->SetSize({side * 0.75f, 220});
    mEndText->SetFontSize(56);
    mEndText->SetBold(true);
    mEndText->SetColor(mPalette.mPanelText);
    mEndText->SetWrap(true);

    // The pop-ups that come while the device changes hands are for the person taking it.
    mPassCard = std::make_unique<PassDeviceCard>(mStage->Root(), canvas, mPalette,
                                                 [this](bool shown) { mPopups->SetHeld(shown); });
}

// Runs once, at the first tile report, because the number of tiles per side is known only from the
// game's board. Until then mTiles is empty and mBoardOverlay and the piece views are null, which
// other methods check for.
void BoardPresenter::BuildBoard() {
    const int perRow = mGame->mBoard->mNumberOfTilesInEachRow;
    // With 9 tiles per row this gives 40 slots with corners at 0, 10, 20 and 30. A side of 1044
    // makes corners of about 137.8 and tiles (1044 - 275.6) / 9, about 85.4 wide.
    mGeometry = LayOutBoard(mBoard->Size().x, perRow);
    Ui::View& ring = mSurface->Add<Ui::View>("tiles");
    ring.SetSize(mBoard->Size());
    // A slot's index is the tile's ID, so mTiles can be indexed by mTileID everywhere else.
    for (std::size_t id = 0; id < mGeometry.mSlots.size(); ++id) {
        mTiles.push_back(
            std::make_unique<TileView>(ring, mGeometry.mSlots[id], static_cast<int>(id), mPalette));
        // The tile itself ignores the tap while it is covered or animating; the purchase offer turns taps
        // off.
        mTiles.back()->Root().SetOnTap([this, id = static_cast<int>(id)] {
            // The tile is looked up at the time of the tap, and a null result, like a purchase
            // offer being open, makes the tap do nothing.
            if (Tile* tile = mTilesTappable && mGame != nullptr ? mGame->mBoard->TileAt(id) : nullptr) {
                tile->OnClick();
            }
        });
    }
    BuildCentre();
    mBoardOverlay = &mBoard->Add<Ui::View>("overlay");
    // The overlay spans just the square inside the ring, so it darkens the centre while the tiles
    // keep their brightness.
    const float inner = mBoard->Size().x - 2 * mGeometry.mCorner;
    mBoardOverlay->SetSize({inner, inner});
    mBoardOverlay->SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.35f));
    mBoardOverlay->SetShown(false);

    mPieceLayer = &mBoard->Add<Ui::View>("pieces");
    mPieceLayer->SetSize(mBoard->Size());
    const float piece = mGeometry.mTileWidth * 0.56f;
    // One view is made for every seat the array can hold, whether or not it is played; each stays
    // hidden until PlacePiece or SetPieceShown shows it.
    for (int seat = 0; seat < static_cast<int>(mPieces.size()); ++seat) {
        Ui::Image& view =
            mPieceLayer->Add<Ui::Image>("piece" + std::to_string(seat), "piece_" + std::to_string(seat));
        view.SetSize({piece, piece});
        view.SetTint(mPalette.Seat(seat));
        view.SetShown(false);
        mPieces[static_cast<std::size_t>(seat)] = &view;
    }
}

void BoardPresenter::BuildCentre() {
    const float inner = mBoard->Size().x - 2 * mGeometry.mCorner;
    Ui::Image& emblem = mSurface->Add<Ui::Image>("emblem", "board_centre");
    emblem.SetSize({inner * 0.9f, inner * 0.9f});
    emblem.SetOpacity(0.8f);
    // Faded over the face, it would blend every pixel every frame while the board around it changes.
    emblem.SetCachedOver(mPalette.mBoardFace);

    const Vec2 card = {inner * 0.2f, inner * 0.3f};
    // Index 0 is the chance deck and 1 the chest deck. They mirror each other: same height,
    // opposite offset and opposite tilt.
    const char* backs[2] = {"card_back_chance", "card_back_chest"};
    for (std::size_t k = 0; k < 2; ++k) {
        Ui::Image& deck = mSurface->Add<Ui::Image>(k == 0 ? "chanceDeck" : "chestDeck", backs[k]);
        deck.SetSize(card);
        deck.SetPosition({(k == 0 ? -1.0f : 1.0f) * inner * 0.28f, -inner * 0.2f});
        deck.SetRotation(k == 0 ? -10.0f : 10.0f);
        mDecks[k] = &deck;
    }
    const float die = inner * 0.14f;
    for (std::size_t k = 0; k < 2; ++k) {
        // The dice hang on the board and not on the cached surface, because a roll changes their
        // pictures and angles from frame to frame.
        Ui::Image& face = mBoard->Add<Ui::Image>("die" + std::to_string(k + 1), k == 0 ? "die_5" : "die_2");
        face.SetSize({die, die});
        // The centres are 1.2 die widths apart, which leaves a gap of a fifth of a die before
        // rotation.
        face.SetPosition({(k == 0 ? -0.6f : 0.6f) * die, inner * 0.04f});
        // PlayDiceRoll settles on these same two angles, so the dice come to rest as they were
        // first drawn; change both places together.
        face.SetRotation(k == 0 ? -8.0f : 6.0f);
        mDice[k] = &face;
    }
}

// Under the board, before the windows, which stand over it.
void BoardPresenter::BuildBand() {
    // The tip line stands under the board.
    mTipLabel = &mScreen->Add<Ui::Label>("tip");
    mTipLabel->SetSize({mBoard->Size().x, 64});
    mTipLabel->SetPosition({0, mBoard->Position().y + mBoard->Size().y / 2 + kTipOffset});
    mTipLabel->SetFontSize(36);
    mTipLabel->SetBold(true);
    mTipLabel->SetColor(mPalette.mAccent);
    mTipLabel->SetWrap(true);
    // The tip line writes into the label made above, both for tips and for refusals, so a later
    // text takes the place of an earlier one.
    mTip = std::make_unique<TipLine>(*mTipLabel, mStage->Clock());

    mLatestEvent = &mScreen->Add<Ui::Label>("latestEvent");
    mLatestEvent->SetSize({mBoard->Size().x, 76});
    mLatestEvent->SetPosition({0, mBoard->Position().y + mBoard->Size().y / 2 + kEventOffset});
    mLatestEvent->SetFontSize(28);
    mLatestEvent->SetWrap(true);
    mLatestEvent->SetColor(mPalette.mPanelText.WithAlpha(0.85f));
}

// `room` is the free height directly above the board, half of the spare height, and the banner is
// centred in it.
void BoardPresenter::BuildTurnBanner(float room) {
    mTurnBanner = &mScreen->Add<Ui::View>("turnBanner");
    mTurnBanner->SetSize({mBoard->Size().x * 0.7f, kBannerHeight});
    mTurnBanner->SetPosition({0, mBoard->Position().y - mBoard->Size().y / 2 - room / 2});
    mTurnBanner->SetCornerRadius(kBannerHeight / 2);
    // The clock strip can run the banner's full width along its foot, where the corners are round,
    // so children are clipped.
    mTurnBanner->SetClipsChildren(true);
    mTurnBanner->SetShown(false);
    mTurnName = &mTurnBanner->Add<Ui::Label>("turnName");
    mTurnName->SetSize({mTurnBanner->Size().x - 60, kBannerHeight - 2 * kBannerClock});
    mTurnName->SetFontSize(44);
    mTurnName->SetBold(true);
    // The turn clock: the share of the turn's time that is left, along the banner's foot.
    mTurnClock = &mTurnBanner->Add<Ui::View>("turnClock");
    mTurnClock->SetShown(false);
    // The banner needs 96 + 36 = 132. A canvas of 1080 by 2400 leaves 410 / 2 = 205 and shows it;
    // one of 1080 by 1920 leaves nothing, so there the turn is seen on the tabs alone.
    mBannerFits = room >= kBannerHeight + 2 * kMargin;
}

void BoardPresenter::ShowTurnBanner(int seat) {
    // Remembered even if the banner stays hidden, because SetTurnClock compares later reports with
    // it.
    mTurnSeat = seat;
    const bool shown = mBannerFits && mGame != nullptr && seat >= 0 && seat < mGame->mPlayerCount;
    mTurnBanner->SetShown(shown);
    if (!shown) {
        return;
    }
    const Player& player = mGame->PlayerAt(seat);
    const Ui::Color colour = mPalette.Seat(player.mColor);
    mTurnBanner->SetFill(colour);
    mTurnName->SetText(player.mName + "'s turn");
    mTurnName->SetColor(Palette::TextOn(colour));
    mTurnClock->SetFill(Palette::TextOn(colour));
    // The clock still has the last turn's length, so it is hidden until SetTurnClock reports a
    // share below one for this seat.
    mTurnClock->SetShown(false);
}

// Reports for a seat other than the banner's are dropped, so a late one cannot move the new turn's
// clock.
void BoardPresenter::SetTurnClock(int seat, float fill) {
    if (seat != mTurnSeat || !mTurnBanner->IsShown()) {
        return;
    }
    // A full clock is a turn that is not timed, or has only begun: nothing to count yet.
    const float left = std::clamp(fill, 0.0f, 1.0f);
    mTurnClock->SetShown(left < 1.0f);
    const float width = mTurnBanner->Size().x * left;
    mTurnClock->SetSize({width, kBannerClock});
    // Views are placed by their centre, so the strip is shifted to keep its left end fixed. With a
    // banner 700 wide and a quarter of the time left, the strip is 175 wide and centred at -262.5,
    // reaching from -350 to -175.
    mTurnClock->SetPosition(
        {(width - mTurnBanner->Size().x) / 2, mTurnBanner->Size().y / 2 - kBannerClock / 2});
}

void BoardPresenter::BuildControls() {
    const Vec2 canvas = mStage->CanvasSize();
    const float boardBottom = mBoard->Position().y + mBoard->Size().y / 2;
    // The row is first laid out for all eight controls; StartGame spaces it again once it is known
    // whether chat is shown.
    const float width = (canvas.x - 2 * kMargin) / 8.0f;
    const float rowY = canvas.y / 2 - kBottomBand / 2 - kMargin;
    for (std::size_t k = 0; k < mOptions.size(); ++k) {
        Ui::Button& button = mScreen->Add<Ui::Button>(std::string("option") + kOptionNames[k]);
        // Subtracting 3.5 centres eight positions on the canvas: they run from -3.5 to 3.5 widths.
        button.SetPosition({(static_cast<float>(k) - 3.5f) * width, rowY});
        button.SetSize({width - 10, 150});
        button.SetCornerRadius(24);
        button.SetFill(mPalette.mPanel);
        button.SetCachedOver(mPalette.mBackground);
        Ui::Image& icon = button.Add<Ui::Image>("icon", kOptionIcons[k]);
        icon.SetSize({64, 64});
        icon.SetPosition({0, -24});
        icon.SetTint(mPalette.mPanelText);
        Ui::Label& caption = button.Add<Ui::Label>("caption", kOptionCaptions[k]);
        caption.SetSize({width - 14, 40});
        caption.SetPosition({0, 46});
        caption.SetFontSize(28);
        caption.SetColor(mPalette.mPanelText);
        mOptions[k] = &button;
        // Build, sell, mortgage, redeem and trade work only in the local participant's turn.
        if (k >= kBuild && k <= kTrade) {
            // The range test relies on build to trade being neighbours in OptionSlot. Menu, log
            // and chat stay usable from the start.
            button.SetUsable(false);
        }
    }
    mOptions[kLog]->SetOnTap([this] { OpenLog(!mEventLog->IsOpen()); });
    mOptions[kChat]->SetOnTap([this] { OpenChat(!mChat->IsOpen()); });
    // A dot on the chat control says a message came since the chat was last closed.
    mChatMarker = &mOptions[kChat]->Add<Ui::View>("newMessage");
    mChatMarker->SetSize({26, 26});
    mChatMarker->SetCornerRadius(13);
    mChatMarker->SetFill(mPalette.mDebt);
    mChatMarker->SetPosition({mOptions[kChat]->Size().x / 2 - 22, -mOptions[kChat]->Size().y / 2 + 22});
    mChatMarker->SetShown(false);
    // Gives one mode control its tap. The turn is tested again at the moment of the tap, so a tap
    // that arrives after the turn has passed does nothing.
    const auto openMode = [this](std::size_t slot, Game::IngameMode mode) {
        mOptions[slot]->SetOnTap([this, mode] {
            if (mGame == nullptr || !mGame->IsLocalPlayerTurn()) {
                return;
            }
            switch (mode) {
                case Game::IngameMode::Build:
                    mGame->BuildMode();
                    break;
                case Game::IngameMode::Sell:
                    mGame->SellMode();
                    break;
                case Game::IngameMode::Mortgage:
                    mGame->MortgageMode();
                    break;
                // Redeem is the default, so any further mode needs a case of its own or it would
                // open redeeming.
                default:
                    mGame->RedeemMode();
                    break;
            }
        });
    };
    openMode(kBuild, Game::IngameMode::Build);
    openMode(kSell, Game::IngameMode::Sell);
    openMode(kMortgage, Game::IngameMode::Mortgage);
    openMode(kRedeem, Game::IngameMode::Redeem);

    // The roll control and Done share their place in the band: a turn shows one, then the other.
    const Vec2 actionPlace = {0, boardBottom + kActionOffset};
    mRollControl = &mScreen->Add<Ui::Button>("roll");
    mRollControl->SetPosition(actionPlace);
    mRollControl->SetSize({420, 100});
    mRollControl->SetCornerRadius(50);
    mRollControl->SetFill(mPalette.mAccent);
    Ui::Image& dice = mRollControl->Add<Ui::Image>("icon", "icon_dice");
    dice.SetSize({64, 64});
    dice.SetPosition({-120, 0});
    dice.SetTint(mPalette.mAccentText);
    Ui::Label& roll = mRollControl->Add<Ui::Label>("caption", "ROLL");
    roll.SetSize({260, 100});
    roll.SetPosition({30, 0});
    roll.SetFontSize(44);
    roll.SetBold(true);
    roll.SetColor(mPalette.mAccentText);
    // The tap just tells the game. The control is hidden later, when the game reports it through
    // OnDiceControlChanged.
    mRollControl->SetOnTap([this] {
        if (mGame != nullptr && mGame->IsLocalPlayerTurn()) {
            mGame->OnRollDice();
        }
    });
    mRollControl->SetShown(false);

    mDone = &mScreen->Add<Ui::Button>("done");
    mDone->SetPosition(actionPlace);
    mDone->SetSize({420, 100});
    mDone->SetCornerRadius(50);
    mDone->SetFill(mPalette.mAccent);
    Ui::Label& done = mDone->Add<Ui::Label>("caption", "DONE");
    done.SetSize(mDone->Size());
    done.SetFontSize(44);
    done.SetBold(true);
    done.SetColor(mPalette.mAccentText);
    // As with the roll control, the tap does not change the view; OnOptionChanged shows or hides
    // Done when the turn-complete option changes.
    mDone->SetOnTap([this] {
        if (mGame != nullptr && mGame->IsLocalPlayerTurn()) {
            mGame->EndTurn(false);
        }
    });
    mDone->SetShown(false);
}

// mDeedCards comes first because the offer, the card list, the preview and the trade windows all
// take a reference to it, as the auction window does in Attach. The card views are shared, and
// stay unbuilt until EnsureCards.
void BoardPresenter::BuildCardWindows() {
    mDeedCards = std::make_unique<DeedCards>(mPalette, mSkin);
    mOffer = std::make_unique<PurchaseOffer>(
        *mScreen, mBoard->Position(), *mDeedCards,
        [this](OptionId control) {
            if (mGame == nullptr || !mGame->IsLocalPlayerTurn()) {
                return;
            }
            mGame->PlaySound(Sound::ButtonTap);
            if (control == OptionId::BuyStationButton) {
                mGame->BuyStation();
            } else if (control == OptionId::BuyUtilityButton) {
                mGame->BuyUtility();
            } else {
                // Any control other than the station and utility ones buys the tile as a site.
                mGame->BuySite();
            }
        },
        [this] {
            if (mGame != nullptr && mGame->IsLocalPlayerTurn()) {
                mGame->PlaySound(Sound::ButtonTap);
                mGame->AuctionSite();
            }
        },
        [this] {
            if (mGame != nullptr) {
                mGame->MortgageForOffer();
            }
        });
    mCardList = std::make_unique<PlayerCardList>(*mScreen, *mDeedCards, [this] {
        if (mGame != nullptr) {
            mGame->PlaySound(Sound::ButtonTap);
            // With a game, the request goes to the game's screen, and the list closes when
            // OnWindowChanged reports it. Without one, nobody would report back, so the list is
            // closed directly.
            mGame->mScreen->CloseWindow(Window::PlayerCards);
        } else {
            mCardList->SetOpen(false);
        }
    });
    mPreview = std::make_unique<CardPreview>(*mScreen, mBoard->Position(), *mDeedCards,
                                             [this] { HidePreviewCard(); });
    for (int seat = 0; seat < PlayerCardList::kRows; ++seat) {
        // Rows without a player get a handler too; OpenPlayerCardList turns away seats beyond the
        // player count.
        mTabs->SetOnTap(seat, [this, seat] { OpenPlayerCardList(seat); });
    }
    mTrades = std::make_unique<TradeWindows>(*mScreen, *mDeedCards, mPalette);
    mOptions[kTrade]->SetOnTap([this] {
        if (mGame != nullptr) {
            mGame->PlaySound(Sound::ButtonTap);
            mGame->OnOfferTrade();
        }
    });
}

// Cheap to call before every use: it builds once, and a call made before a game is attached
// changes nothing, so a later call can still build.
void BoardPresenter::EnsureCards() {
    if (!mDeedCards->IsBuilt() && mGame != nullptr) {
        mDeedCards->Build(*mGame);
    }
}

// Opens a seat's list of cards. Taps are ignored for a bankrupt player and while a list is already
// open, so a second tab cannot swap the contents under the reader.
void BoardPresenter::OpenPlayerCardList(int seat) {
    if (mGame == nullptr || seat < 0 || seat >= mGame->mPlayerCount) {
        return;
    }
    const Player& player = mGame->PlayerAt(seat);
    if (mGame->mScreen->IsOpen(Window::PlayerCards) || player.mIsBankrupt) {
        return;
    }
    // The cards have to exist before Load puts them in the list, and the preview is hidden because
    // it draws from the same cards.
    EnsureCards();
    mGame->mScreen->OpenWindow(Window::PlayerCards);
    HidePreviewCard();
    mGame->ResetMode();
    mCardList->Load(seat, player, mPalette.Seat(player.mColor));
}

void BoardPresenter::PreviewCard(int tile) {
    EnsureCards();
    // Stays empty for a tile the bank holds and for an ID without a tile; the preview is then
    // shown without an owner.
    std::optional<CardPreview::Owner> owner;
    const Tile* shown = mGame != nullptr ? mGame->mBoard->TileAt(tile) : nullptr;
    if (shown != nullptr && shown->mTileOwner != Game::Owner::Banker) {
        // Owner values other than Banker are used directly as seat numbers.
        const Player& player = mGame->PlayerAt(static_cast<int>(shown->mTileOwner));
        owner = CardPreview::Owner{player.mName, mPalette.Seat(player.mColor)};
    }
    mPreview->Show(tile, true, owner);
    mFallback->PreviewCard(tile);
}

void BoardPresenter::HidePreviewCard() {
    mPreview->Hide();
    mFallback->HidePreviewCard();
}

void BoardPresenter::OnCardChanged(const Card& card) {
    // Cards that are not built yet need no refresh, since EnsureCards builds them from the game
    // when they are first wanted.
    if (mDeedCards->IsBuilt()) {
        mDeedCards->Refresh(card);
    }
    mFallback->OnCardChanged(card);
}

// Opens or closes the purchase offer for the current tile, and dims and covers the board around it
// to match.
void BoardPresenter::ShowForSale(bool open) {
    const int offered = mGame != nullptr ? mGame->mCurrentTileID : -1;
    if (open) {
        EnsureCards();
        mPreview->Hide();
        const Tile* tile = mGame != nullptr ? mGame->mBoard->TileAt(offered) : nullptr;
        const int price = tile != nullptr ? mGame->GetProperty(offered).mBuyout : 0;
        // What the active player lacks, never below zero: a price of 400 with 150 in hand gives
        // 250, with 500 in hand gives 0.
        const int shortBy = std::max(0, price - mGame->ActivePlayer().mMoney);
        mOffer->Open(offered, tile != nullptr ? tile->Appearance().mTileValue.mText : std::string(), shortBy,
                     mGame->ActivePlayer().HasMortgageableProperties());
    } else {
        mOffer->Close();
    }
    if (mBoardOverlay != nullptr) {
        // Two things can ask for the overlay. Closing the offer must leave it up while
        // ShowExtraBoardOverlay still wants it, and that method checks the offer in the same way.
        mBoardOverlay->SetShown(open || mExtraOverlayShown);
    }
    mTilesTappable = !open;
    for (std::size_t id = 0; id < mTiles.size(); ++id) {
        // While the offer is open every tile but the offered one is covered; closing it uncovers
        // them all.
        mTiles[id]->SetOfferCover(open && static_cast<int>(id) != offered);
    }
}

void BoardPresenter::OpenLog(bool open) {
    // A request while the panel slides is ignored.
    if (mEventLog->IsSliding()) {
        return;
    }
    if (mGame == nullptr) {
        // Without a game there is no window record to go through, so the panel is moved directly.
        // With one, OnWindowChanged moves it.
        mEventLog->SetOpen(open);
        return;
    }
    if (open) {
        mGame->ResetMode();
        mGame->mScreen->OpenWindow(Window::EventLog);
    } else {
        mGame->mScreen->CloseWindow(Window::EventLog);
    }
}

// Keeps a pointer to the game without owning it, so the game has to live as long as this presenter
// uses it. Call it before tiles are reported, since the ring cannot be built without a game.
void BoardPresenter::Attach(GameManager& game, AuctionWindow& auction) {
    mGame = &game;
    mWindows->Attach(game);
    mTrades->Attach(game);
    const Ui::Vec2 canvas = mScreen->Size();
    // Created here and not in BuildScreen because it needs both the game and the auction model;
    // OnWindowChanged therefore checks for null.
    mAuction =
        std::make_unique<AuctionHouseWindow>(*mScreen, canvas.x - 80, mPalette, auction, game, *mDeedCards);
}

void BoardPresenter::OpenChat(bool open) {
    if (mGame == nullptr) {
        mChat->SetOpen(open);
        return;
    }
    if (open) {
        mGame->mScreen->OpenWindow(Window::Chat);
    } else {
        mGame->mScreen->CloseWindow(Window::Chat);
    }
}

void BoardPresenter::OnChatMessage(int seat, const std::string& name, const std::string& text, bool own) {
    mChat->Add(seat, name, text, own);
    // Set for every message, the player's own and those read while the chat is open included;
    // closing the chat window clears it.
    mChatMarker->SetShown(true);
    mFallback->OnChatMessage(seat, name, text, own);
}

void BoardPresenter::OnTradeChanged(const TradeController& controller) {
    mTrades->OnTradeChanged(controller);
    mFallback->OnTradeChanged(controller);
}

void BoardPresenter::ShowInvalidTrade() {
    mTrades->ShowInvalidTrade();
    mFallback->ShowInvalidTrade();
}

void BoardPresenter::OnTradedMortgagesShown(const TradedMortgagesPrompt& prompt) {
    mTrades->OnTradedMortgagesShown(prompt);
    mFallback->OnTradedMortgagesShown(prompt);
}

void BoardPresenter::OnTileChanged(const Tile& tile) {
    // The first report with a game attached builds the whole ring, so this tile already has a view
    // to refresh below.
    if (mTiles.empty() && mGame != nullptr) {
        BuildBoard();
    }
    if (tile.mTileID >= 0 && static_cast<std::size_t>(tile.mTileID) < mTiles.size()) {
        mTiles[static_cast<std::size_t>(tile.mTileID)]->Refresh(tile);
    }
    mFallback->OnTileChanged(tile);
}

// The effect goes either to the tile's view or to the fallback, not to both, so that onEnd is
// handed to one player of the effect and cannot run twice.
void BoardPresenter::PlayTileEffect(const Tile& tile, TileEffect effect, std::function<void()> onEnd) {
    if (tile.mTileID < 0 || static_cast<std::size_t>(tile.mTileID) >= mTiles.size()) {
        mFallback->PlayTileEffect(tile, effect, std::move(onEnd));
        return;
    }
    mTiles[static_cast<std::size_t>(tile.mTileID)]->PlayEffect(effect, mStage->Animate(), std::move(onEnd));
}

void BoardPresenter::ShowExtraBoardOverlay(bool shown) {
    // Kept so that ShowForSale can put the overlay back in the right state when the offer closes.
    mExtraOverlayShown = shown;
    if (mBoardOverlay != nullptr) {
        mBoardOverlay->SetShown(shown || mOffer->IsOpen());
    }
    mFallback->ShowExtraBoardOverlay(shown);
}

void BoardPresenter::OnOptionChanged(const OptionControl& control) {
    mWindows->OnOptionChanged(control);
    if (control.Id() == OptionId::TurnComplete) {
        // Only the participant at this device can tap Done.
        mDone->SetShown(control.IsShown() && mGame != nullptr && mGame->IsLocalPlayerTurn());
        mDone->SetUsable(control.IsUsable());
    }
    mOffer->OnOptionChanged(control);
    mFallback->OnOptionChanged(control);
}

// Starts the opening: tiles and decks shrink to nothing, then grow back step by step under the
// start screen. `opened` is run by FinishOpening, at the end or when a tap skips the rest.
void BoardPresenter::StartGame(AnimateComplete opened) {
    // The fallback gets an empty handler, because the real one has to wait for the opening drawn
    // here.
    mFallback->StartGame({});
    // Only an online match and the disguised single-player one have chat; elsewhere the log takes the middle.
    const bool hasChat = mGame != nullptr && (mGame->IsOnlineMultiplayer() ||
                                              (mGame->IsSingleplayer() && mGame->IsFakeMultiplayer));
    mOptions[kChat]->SetShown(hasChat);
    // The row closes up where the chat control would stand, so no gap is left at its end.
    const std::size_t shown = hasChat ? mOptions.size() : mOptions.size() - 1;
    // On a canvas 1080 wide, eight controls stand 130.5 apart and seven about 149.1. With seven,
    // the offsets below run from -3 to 3 of these steps.
    const float pitch = (mScreen->Size().x - 2 * kMargin) / static_cast<float>(shown);
    for (std::size_t k = 0; k < shown; ++k) {
        const float x = (static_cast<float>(k) - static_cast<float>(shown - 1) / 2) * pitch;
        mOptions[k]->SetPosition({x, mOptions[k]->Position().y});
    }
    mStartScreen->SetShown(true);
    mEndBanner->SetShown(false);
    for (const auto& tile : mTiles) {
        tile->Root().SetScale({0.0f, 0.0f});
    }
    for (Ui::View* deck : mDecks) {
        if (deck != nullptr) {
            deck->SetScale({0.0f, 0.0f});
        }
    }
    PopInControls();
    // Every later step is timed from this moment, so it has to be set before the first RevealTile.
    mRevealStart = mStage->Clock().Now();
    mOpened = std::move(opened);
    // If no tiles have been built the count is 0, and RevealTile goes straight on to the decks and
    // the countdown.
    RevealTile(0, static_cast<int>(mTiles.size()));
}

// Grows one tile and schedules itself for the next; past the last tile it brings in the decks and
// hands over to Countdown.
void BoardPresenter::RevealTile(int tile, int tileCount) {
    if (tile >= tileCount) {
        for (Ui::View* deck : mDecks) {
            if (deck != nullptr) {
                mStage->Animate().ScaleTo(*deck, {1.0f, 1.0f}, 0.2, {}, Ui::Easing::EaseOut);
            }
        }
        mLoadingText->SetText("Waking Up Players");
        // With 40 tiles the countdown begins 40 * 0.1 + 0.4 = 4.4 seconds after the start.
        mRevealStep = mStage->Clock().After(UntilRevealStep(tileCount, 1),
                                            Guard([this, tileCount] { Countdown(tileCount, 3); }));
        return;
    }
    mStage->Animate().ScaleTo(mTiles[static_cast<std::size_t>(tile)]->Root(), {1.0f, 1.0f},
                              kRevealStepSeconds);
    const std::vector<std::string> lines = LoadingLines(mSkin);
    // The size check matters on rings of more than 40 tiles, where the last line simply stays up.
    if (tile % 5 == 0 && static_cast<std::size_t>(tile / 5) < lines.size()) {
        mLoadingText->SetText(lines[static_cast<std::size_t>(tile / 5)]);
    }
    mRevealStep = mStage->Clock().After(UntilRevealStep(tile + 1, 0),
                                        Guard([this, tile, tileCount] { RevealTile(tile + 1, tileCount); }));
}

// Gives the delay from now to a planned moment: the start plus `tiles` tile steps plus `waits`
// countdown steps. A step that ran late thus shortens the wait for the next one.
double BoardPresenter::UntilRevealStep(int tiles, int waits) const {
    // Counted from the start, so that frames do not add their rounding up step by step.
    return mRevealStart + tiles * kRevealStepSeconds + waits * kCountdownSeconds - mStage->Clock().Now();
}

void BoardPresenter::Countdown(int tileCount, int step) {
    if (step == 0) {
        FinishOpening();
        return;
    }
    mLoadingText->SetText("Game Starting in \n" + std::to_string(step));
    // Steps 3, 2 and 1 wait for marks 2, 3 and 4. With 40 tiles the numbers appear at 4.4, 4.8 and
    // 5.2 seconds and the opening ends at 5.6.
    mRevealStep = mStage->Clock().After(UntilRevealStep(tileCount, 5 - step),
                                        Guard([this, tileCount, step] { Countdown(tileCount, step - 1); }));
}

// Reached from the end of the countdown and from a tap on the start screen, so it has to work from
// any point of the opening. The pending steps are cancelled first, or they would go on animating
// after the screen is released.
void BoardPresenter::FinishOpening() {
    mRevealStep.Cancel();
    mTabsPopping.Cancel();
    mControlsPopping.Cancel();
    // Whatever the opening had not grown yet stands at its full size.
    std::vector<Ui::View*> grown = {mRollControl};
    for (const auto& tile : mTiles) {
        grown.push_back(&tile->Root());
    }
    grown.insert(grown.end(), mDecks.begin(), mDecks.end());
    grown.insert(grown.end(), mOptions.begin(), mOptions.end());
    for (int seat = 0; mGame != nullptr && seat < mGame->mPlayerCount; ++seat) {
        grown.push_back(&mTabs->TabView(seat));
    }
    for (Ui::View* view : grown) {
        // The decks are null if the board was never built.
        if (view != nullptr) {
            // A running animation would overwrite the scale set on the next line, so it is stopped
            // first.
            mStage->Animate().CancelAll(*view);
            view->SetScale({1.0f, 1.0f});
        }
    }
    mStartScreen->SetShown(false);
    // The handler is taken out before it is called, so it runs once per opening, and a handler
    // that starts a new opening does not have its own one cleared.
    if (AnimateComplete opened = std::exchange(mOpened, {})) {
        opened();
    }
}

// Runs two sequences side by side, both kept in members so that FinishOpening can cancel them.
// Each tab takes 0.4 seconds, so four seats take 1.6.
void BoardPresenter::PopInControls() {
    // The seats' tabs come in one after another, beside the controls.
    Platform::Sequence tabs = mStage->Clock().Sequence();
    const int seats = mGame != nullptr ? mGame->mPlayerCount : 0;
    for (int seat = 0; seat < seats; ++seat) {
        Ui::View& tab = mTabs->TabView(seat);
        tab.SetScale({0.0f, 0.0f});
        tabs.Then(Guard([this, &tab] {
                mStage->Animate().ScaleTo(tab, {1.0f, 1.5f}, 0.1);
            }))
            .Wait(0.2)
            .Then(Guard([this, &tab] {
                mStage->Animate().ScaleTo(tab, {1.0f, 1.0f}, 0.1);
            }))
            .Wait(0.2);
    }
    mTabsPopping = tabs.Start();
    // Each control pops in turn, then the dice control.
    Platform::Sequence pops = mStage->Clock().Sequence();
    // Eight controls at 0.2 seconds each bring the dice control in after 1.6 seconds. A hidden
    // chat control still takes its turn.
    for (Ui::Button* button : mOptions) {
        pops.Then(Guard([this, button] {
                mStage->Animate().ScaleTo(*button, {1.0f, 1.3f}, 0.1);
            }))
            .Wait(0.1)
            .Then(Guard([this, button] {
                mStage->Animate().ScaleTo(*button, {1.0f, 1.0f}, 0.1);
            }))
            .Wait(0.1);
    }
    pops.Then(Guard([this] {
            mStage->Animate().ScaleTo(*mRollControl, {1.3f, 1.3f}, 0.1);
        }))
        .Wait(0.3)
        .Then(Guard([this] {
            mStage->Animate().ScaleTo(*mRollControl, {1.0f, 1.0f}, 0.2);
        }));
    mControlsPopping = pops.Start();
}

// Picks the result text, shows the banner, then tells the fallback and last the owner's handler,
// so that a handler which leaves the screen finds the work here done.
void BoardPresenter::OnGameEnded(bool won, bool causeOfDC) {
    std::string result = won ? "You won!" : causeOfDC ? "Disconnected" : "Game over";
    if (mGame != nullptr) {
        const auto standing = [this](int seat) { return !mGame->PlayerAt(seat).mIsBankrupt; };
        int left = 0;
        int winner = -1;
        for (int seat = 0; seat < mGame->mPlayerCount; ++seat) {
            if (standing(seat)) {
                ++left;
                // Holds the last standing seat found, which is the winner only if exactly one is
                // left; that is why `left` is tested before it is used.
                winner = seat;
            }
        }
        // A watched game has nobody at this device to have won: it names the winner.
        if (left == 1 && (!won || mGame->GetLocalID() < 0)) {
            // This also replaces "Disconnected" when a single player remains. With several still
            // standing, the text chosen at the top is kept.
            result = mGame->PlayerAt(winner).mName + " wins!";
        }
    }
    mEndText->SetText(result);
    mEndBanner->SetShown(true);
    mEndBanner->SetScale({0.3f, 0.3f});
    mStage->Animate().ScaleTo(*mEndBanner, {1.0f, 1.0f}, 0.3, {}, Ui::Easing::EaseOut);
    mFallback->OnGameEnded(won, causeOfDC);
    if (mOnGameEnded) {
        mOnGameEnded(won, causeOfDC);
    }
}

void BoardPresenter::SetPlayerName(int seat, const std::string& name, const std::string& picture) {
    mTabs->SetPlayer(seat, name, picture);
    mFallback->SetPlayerName(seat, name, picture);
}

void BoardPresenter::SetMoneyStats(int seat, int from, int to, bool isInit, bool overrideAnimation) {
    mTabs->SetMoney(seat, from, to, isInit, overrideAnimation);
    mFallback->SetMoneyStats(seat, from, to, isInit, overrideAnimation);
}

void BoardPresenter::PlayPanelEffect(int seat, PanelEffect effect) {
    mTabs->PlayEffect(seat, effect);
}

void BoardPresenter::ShowSeatOut(int seat, const std::string& cause) {
    mTabs->ShowOut(seat, cause);
    mFallback->ShowSeatOut(seat, cause);
}

void BoardPresenter::ReflectTurnIndicatorChanges(int activeSeat, int seatCount) {
    mTabs->SetActive(activeSeat, seatCount);
    // Sets the banner's seat, which has to happen before SetTurnFill reports for the new turn can
    // reach the banner's clock.
    ShowTurnBanner(activeSeat);
    mFallback->ReflectTurnIndicatorChanges(activeSeat, seatCount);
}

void BoardPresenter::PassDeviceTo(int seat) {
    // A seat outside the game shows no card, though the fallback is still told.
    if (mGame != nullptr && seat >= 0 && seat < mGame->mPlayerCount) {
        const Player& player = mGame->PlayerAt(seat);
        mPassCard->Show(player.mName, player.mPicture, mPalette.Seat(player.mColor));
    }
    mFallback->PassDeviceTo(seat);
}

void BoardPresenter::SetTurnFill(int seat, float fill) {
    mTabs->SetTurnFill(seat, fill);
    SetTurnClock(seat, fill);
    mFallback->SetTurnFill(seat, fill);
}

// Here the game's record of open windows becomes visible: the methods that open or close a window
// ask the game's screen, and the panels move when the change arrives here.
void BoardPresenter::OnWindowChanged(Window window, bool open) {
    if (window == Window::EventLog) {
        mEventLog->SetOpen(open);
    } else if (window == Window::ForSale) {
        ShowForSale(open);
    } else if (window == Window::PlayerCards) {
        mCardList->SetOpen(open);
    }
    if (window == Window::Auction && mAuction != nullptr) {
        // A computer's auction may be the first time this device shows a deed card.
        EnsureCards();
        mAuction->SetOpen(open);
    }
    if (window == Window::Chat) {
        mChat->SetOpen(open);
        if (!open) {
            // Cleared on closing and not on opening, so messages that arrive while the chat is
            // open do not leave the dot behind.
            mChatMarker->SetShown(false);
        }
    }
    if (open && (window == Window::TradeOffer || window == Window::TradeDecision)) {
        // The trade windows draw deed cards, so these have to be built before mTrades hears of the
        // change.
        EnsureCards();
    }
    mTrades->OnWindowChanged(window, open);
    mWindows->OnWindowChanged(window, open);
    mFallback->OnWindowChanged(window, open);
}

void BoardPresenter::ShowTip(Tip tip) {
    // Tips are for the participant at this device; a watched game, with none, shows every seat's.
    const bool forThisDevice =
        mGame == nullptr || mGame->GetLocalID() < 0 || mGame->mActiveID == mGame->GetLocalID();
    // Tip::None always passes, so a tip can be cleared even when the turn has gone to a seat on
    // another device.
    if (tip == Tip::None || forThisDevice) {
        mTip->Show(tip);
    }
    mFallback->ShowTip(tip);
}

void BoardPresenter::ShowRefusal(const std::string& reason) {
    mTip->ShowText(reason);
}

void BoardPresenter::AddNotification(const NotificationDetails& details) {
    // A pop-up takes the place of a card being previewed.
    if (mPreview->IsShown()) {
        HidePreviewCard();
    }
    mPopups->Add(details);
    mFallback->AddNotification(details);
}

void BoardPresenter::ShowDrawnCard(const Card& card) {
    mPopups->ShowDrawnCard(card);
    mFallback->ShowDrawnCard(card);
}

void BoardPresenter::PlayScreenEffect(ScreenEffect effect) {
    mPopups->PlayScreenEffect(effect);
    mFallback->PlayScreenEffect(effect);
}

void BoardPresenter::OnDiceControlChanged(bool shown) {
    mRollControl->SetShown(shown);
    // The control can be in sight during another participant's turn, but it takes taps only in the
    // local one's.
    mRollControl->SetUsable(mGame != nullptr && mGame->IsLocalPlayerTurn());
    mFallback->OnDiceControlChanged(shown);
}

void BoardPresenter::OnPlayerOptionsChanged(bool enabled) {
    for (std::size_t k : {kBuild, kSell, kMortgage, kRedeem}) {
        mOptions[k]->SetUsable(enabled);
    }
    // Trade is left out of the loop above because it depends on more than `enabled`; it is worked
    // out afresh instead.
    RefreshTradeControl();
    mFallback->OnPlayerOptionsChanged(enabled);
}

// The argument goes only to the fallback. The control itself reads the game's screen, so that
// state has to be up to date before this is called.
void BoardPresenter::OnTradeControlChanged(bool usable) {
    RefreshTradeControl();
    mFallback->OnTradeControlChanged(usable);
}

// Trading needs the player options enabled, the trade control usable and the local player out of
// debt. A watched game has a negative local ID and so counts as having no debt, which also keeps
// PlayerAt from a negative seat.
void BoardPresenter::RefreshTradeControl() {
    if (mGame == nullptr) {
        return;
    }
    const int local = mGame->GetLocalID();
    const bool inDebt = local >= 0 && mGame->PlayerAt(local).mIsInDebt;
    mOptions[kTrade]->SetUsable(mGame->mScreen->ArePlayerOptionsEnabled() &&
                                mGame->mScreen->IsTradeControlUsable() && !inDebt);
}

void BoardPresenter::PlayDiceRoll(int die1, int die2) {
    // A new roll takes over from one still tumbling; otherwise two callbacks would set the same
    // faces.
    mDiceRolling.Cancel();
    const double start = mStage->Clock().Now();
    // The faces tumble for the roll's quarter second, then settle on the thrown numbers.
    mDiceRolling = mStage->Clock().EveryFrame([this, start, die1, die2](double) {
        const double elapsed = mStage->Clock().Now() - start;
        if (elapsed >= kDiceSeconds) {
            mDice[0]->SetPicture("die_" + std::to_string(die1));
            mDice[1]->SetPicture("die_" + std::to_string(die2));
            mDice[0]->SetRotation(-8.0f);
            mDice[1]->SetRotation(6.0f);
            mDiceRolling.Cancel();
            return;
        }
        // Forty tumble steps a second, whatever the frame rate, so a roll passes through about
        // ten.
        const int tumble = static_cast<int>(elapsed * 40.0);
        // The remainder plus one always names a face from 1 to 6. With a throw of 3 and 5 at
        // tumble 4, the faces are (3 + 4) % 6 + 1 = 2 and (5 + 8) % 6 + 1 = 2.
        mDice[0]->SetPicture("die_" + std::to_string((die1 + tumble) % 6 + 1));
        mDice[1]->SetPicture("die_" + std::to_string((die2 + 2 * tumble) % 6 + 1));
        mDice[0]->SetRotation(static_cast<float>(tumble * 37 % 360));
        mDice[1]->SetRotation(static_cast<float>(-tumble * 29 % 360));
    });
    // The fallback is told at once, while the faces here are still tumbling.
    mFallback->PlayDiceRoll(die1, die2);
}

// Wraps a delayed action so that it is skipped once this object is destroyed. The weak pointer to
// mAlive expires with the presenter, and holding it does not keep the presenter alive.
std::function<void()> BoardPresenter::Guard(std::function<void()> action) const {
    return [alive = std::weak_ptr<bool>(mAlive), action = std::move(action)]() mutable {
        if (!alive.expired()) {
            action();
        }
    };
}

// The owner's value serves as the index into mPieces; callers check its range before using it.
int BoardPresenter::SeatOf(const Piece& piece) const {
    return static_cast<int>(piece.PieceOwner);
}

// Moves a piece's view under the tile's visitors area, the tile's pieces area or the free layer
// over the board. Does nothing before the board is built.
void BoardPresenter::PlacePiece(const Piece& piece, PieceArea area) {
    const int seat = SeatOf(piece);
    if (mTiles.empty() || seat < 0 || seat >= static_cast<int>(mPieces.size())) {
        return;
    }
    Ui::View& view = *mPieces[static_cast<std::size_t>(seat)];
    // The remainder keeps the index on the ring: on 40 tiles, ID 40 means tile 0 again.
    const TileView& tile = *mTiles[static_cast<std::size_t>(piece.GetTileID()) % mTiles.size()];
    Ui::View& holder = area == PieceArea::FreeRoam   ? *mPieceLayer
                       : area == PieceArea::Visitors ? static_cast<Ui::View&>(tile.Visitors())
                                                     : static_cast<Ui::View&>(tile.Pieces());
    view.SetRotation(0);
    view.SetShown(piece.mShown);
    view.SetParent(holder, area == PieceArea::FreeRoam);
    if (area != PieceArea::FreeRoam) {
        // A jump may have been cut off while the piece was enlarged, so a piece set down on a tile
        // goes back to full size.
        view.SetScale({1.0f, 1.0f});
    }
}

// Moves a piece one step to `tile` in twice `halfSeconds`: with 0.15 it travels for 0.3 seconds,
// growing in the first half and shrinking in the second.
void BoardPresenter::JumpPiece(const Piece& piece, int tile, double halfSeconds, bool fast) {
    const int seat = SeatOf(piece);
    if (mTiles.empty() || seat < 0 || seat >= static_cast<int>(mPieces.size())) {
        return;
    }
    Ui::View& view = *mPieces[static_cast<std::size_t>(seat)];
    if (view.Parent() != mPieceLayer) {
        // The target is in board units from the board's centre. The piece layer shares that frame,
        // a tile's holder does not, so the piece has to be on the layer before it moves.
        view.SetParent(*mPieceLayer, true);
    }
    const Vec2 target = mGeometry.mSlots[static_cast<std::size_t>(tile) % mGeometry.mSlots.size()].mCentre;
    Ui::Animator& animate = mStage->Animate();
    animate.MoveTo(view, target, 2 * halfSeconds, {}, fast ? Ui::Easing::Linear : Ui::Easing::EaseInOut);
    // Up for the first half of the step, down for the second.
    const float lift = fast ? 1.1f : 1.35f;
    // Shrinking starts when growing ends, so the two scalings do not fight over the view; the move
    // runs beside both.
    animate.ScaleTo(view, {lift, lift}, halfSeconds, [&animate, &view, halfSeconds] {
        animate.ScaleTo(view, {1.0f, 1.0f}, halfSeconds);
    });
    mFallback->JumpPiece(piece, tile, halfSeconds, fast);
}

void BoardPresenter::SetPieceShown(const Piece& piece, bool shown) {
    const int seat = SeatOf(piece);
    // The views are null until BuildBoard has run, so the pointer is checked as well as the range.
    if (seat >= 0 && seat < static_cast<int>(mPieces.size()) && mPieces[static_cast<std::size_t>(seat)]) {
        mPieces[static_cast<std::size_t>(seat)]->SetShown(shown);
    }
    mFallback->SetPieceShown(piece, shown);
}

// Every entry goes into the full log, and the newest also replaces the line under the board, so it
// can be read with the log closed.
void BoardPresenter::OnLogEntry(const std::string& text) {
    mEventLog->Add(text);
    mLatestEvent->SetText(text);
    mFallback->OnLogEntry(text);
}

}  // namespace Qel::Kestrav::Vantora::Presentation
