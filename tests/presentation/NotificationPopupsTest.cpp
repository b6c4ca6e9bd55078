/*
 * Checks how game notifications turn into pop-ups, effects and sounds, in virtual time that moves
 * only as the scheduler runs its calls. One group of tests adds hand-made entries to a pop-up
 * queue over an empty board, with a test-owned seat list and a sound recorder standing in for the
 * game. The other launches a whole watched game and steps it until the rules announce something. A
 * check made right after an add, tap or release, with no scheduler step between, proves that the
 * change happens at once. Running the scheduler until idle drains the queue before the next case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShownGame.h"
#include "presentation/NotificationPopups.h"
#include "rules/Card.h"
#include "rules/GameManager.h"
#include "support/GameFixture.h"
#include "ui/Label.h"
#include "ui/Stage.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::NotificationPopups;
using Presentation::Palette;
using Type = NotificationType;

// Keeps the sounds in the order they were asked for, so a test can compare the whole list and
// catch a missing, extra or repeated one.
class RecordedSounds final : public AudioPort {
public:
    void Play(Sound sound) override { mPlayed.push_back(sound); }
    std::vector<Sound> mPlayed;
};

// Builds an entry as the rules would announce it. A player2 of -1 stands for no second seat, as in
// a tax or a purchase, while rent and trades name both seats.
NotificationDetails Entry(Type type, int player1, int player2 = -1, int cost = 0,
                          std::vector<int> opts = {}) {
    NotificationDetails details;
    details.type = type;
    details.player1 = player1;
    details.player2 = player2;
    details.cost = cost;
    details.additionalOpts = std::move(opts);
    return details;
}

// The pop-ups over a bare board on a stage, with four named seats.
class NotificationPopupsTest : public ::testing::Test {
public:
    // The board view has to be on the stage before the pop-ups are built over it. The seat
    // callback looks into mSeats at the time of the call and throws on a seat outside the list.
    // The deed card callback returns null and its counterpart does nothing, so a bought-site
    // pop-up here has to work without a card.
    NotificationPopupsTest() {
        mScheduler.SetFrameSeconds(kFrame);
        mStage.SetWindowSize(540, 960);
        Ui::View& board = mStage.Root().Add<Ui::View>("board");
        board.SetSize({972, 972});
        mPopups = std::make_unique<NotificationPopups>(
            mStage, board, 836, mPalette, &mSounds,
            [this](int seat) { return mSeats.at(static_cast<std::size_t>(seat)); },
            [](int) -> Presentation::DeedCardView* { return nullptr; }, [](Presentation::DeedCardView&) {});
    }

    // Which pop-up or effect is up now, by its name; empty when none is.
    std::string Shown() const {
        // Takes the first visible child in child order, so if two were up at once only the earlier
        // one would be named.
        for (const auto& child : mStage.Root().Find("notifications")->Children()) {
            if (child->IsShown()) {
                return child->Name();
            }
        }
        return "";
    }
    // Virtual time jumps to the next due call, so a stretch of time is marked by a call of its own.
    void RunFor(double seconds) {
        bool over = false;
        // The flag is captured by reference, which holds because the loop ends only once this call
        // has run or the scheduler has nothing left to run. Either way no pending call can touch
        // the flag after the return.
        mScheduler.After(seconds, [&over] { over = true; });
        while (!over && mScheduler.RunNext()) {
        }
    }
    // The cast is unchecked: the pop-up has to exist for this type and hold a label under this
    // name.
    const Ui::Label& LabelOf(Type type, const char* name) const {
        return *static_cast<const Ui::Label*>(mPopups->PopupOf(type)->Find(name));
    }

    static constexpr double kFrame = 1.0 / 60.0;
    QuietDebugLog mQuiet;
    // Members are destroyed in reverse order, so the scheduler and metrics come before the stage
    // that uses them, and the pop-ups come last because they refer to the stage, the sounds and,
    // through their callback, the seats.
    Platform::Scheduler mScheduler;
    Ui::ApproximateMetrics mMetrics;
    Ui::Stage mStage{mScheduler, mMetrics};
    Palette mPalette = Palette::ForSkin(VantoraConstants::Skin);
    RecordedSounds mSounds;
    std::vector<NotificationPopups::Participant> mSeats = {{"Ann", Ui::Color::Hex(0x2979FF), "piece_0"},
                                                           {"Bob", Ui::Color::Hex(0xFF4D4D), "piece_1"},
                                                           {"Cy", Ui::Color::Hex(0x00C853), "piece_2"},
                                                           {"Dee", Ui::Color::Hex(0xAA00FF), "piece_3"}};
    std::unique_ptr<NotificationPopups> mPopups;
};

// Entries added in one step, or while one shows, come up one at a time in order, each for its whole time.
TEST_F(NotificationPopupsTest, TheQueueShowsEveryEntryInTurnForItsTime) {
    // Each grows for five frames, then stays two seconds.
    const double popup = 5 * kFrame + 2.0;
    struct Case {
        const char* name;
        std::vector<NotificationDetails> atOnce;
        std::vector<NotificationDetails> later;  // added one second in
        std::vector<std::string> order;
        std::vector<double> seconds;
    };
    // A pop-up is expected to last 5/60 + 2.0, about 2.083 seconds, and the salary effect 1.4. In
    // the last case the later entries arrive about one second in, while the first pop-up still has
    // about a second to go. Neighbouring entries need different names, since the loop below
    // notices a change by name alone.
    const std::vector<Case> cases = {
        {"three in one step",
         {Entry(Type::PaidRent, 0, 1, 0), Entry(Type::PaidTax, 1, -1, 200), Entry(Type::GoToJail, 2)},
         {},
         {"popupPaidRent", "popupPaidTax", "popupGoToJail"},
         {popup, popup, popup}},
        {"an effect takes its turn",
         {Entry(Type::BoughtSite, 0, -1, 60), Entry(Type::Salary, 0), Entry(Type::TimedOut, 3)},
         {},
         {"popupBoughtSite", "salaryEffect", "popupTimedOut"},
         {popup, 1.4, popup}},
        {"added while one shows",
         {Entry(Type::Overspeeding, 1)},
         {Entry(Type::UseCard, 2), Entry(Type::KickedOut, 3)},
         {"popupOverspeeding", "popupUseCard", "popupKickedOut"},
         {popup, popup, popup}},
    };
    // The cases share one set of pop-ups, so each must end with an empty queue or its leftovers
    // would show up in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const NotificationDetails& entry : c.atOnce) {
            mPopups->Add(entry);
        }
        const double start = mScheduler.Now();
        bool addedLater = c.later.empty();
        std::vector<std::string> order;
        std::vector<double> opened;
        std::vector<double> seconds;
        float peak = 0.0f;
        while (mScheduler.RunNext()) {
            if (!addedLater && mScheduler.Now() - start >= 1.0) {
                for (const NotificationDetails& entry : c.later) {
                    mPopups->Add(entry);
                }
                addedLater = true;
            }
            const std::string shown = Shown();
            // Fewer durations than names means the last one opened has not been timed yet. This
            // catches both a direct switch to the next pop-up and a gap with nothing up, and the
            // size check keeps a gap from being timed twice. It must come before the block that
            // records the opening, which changes order.back().
            if (!order.empty() && seconds.size() < order.size() && shown != order.back()) {
                seconds.push_back(mScheduler.Now() - opened.back());
            }
            if (!shown.empty() && (order.empty() || shown != order.back())) {
                order.push_back(shown);
                opened.push_back(mScheduler.Now());
            }
            // The scale is sampled after each scheduler step to catch the overshoot: the pop-up
            // grows to 1.2 and is back at 1.0 by the end.
            if (shown == "popupPaidRent") {
                peak = std::max(peak, mPopups->PopupOf(Type::PaidRent)->Scale().x);
            }
        }
        EXPECT_EQ(order, c.order);
        ASSERT_EQ(seconds.size(), c.seconds.size());
        for (std::size_t k = 0; k < seconds.size(); ++k) {
            // Opening and closing are seen only after a scheduler step, so a measured time can be
            // off by about a frame; one and a half frames, 25 ms, are allowed.
            EXPECT_NEAR(seconds[k], c.seconds[k], 1.5 * kFrame) << order[k];
        }
        EXPECT_EQ(mPopups->Queued(), 0u);
        EXPECT_FALSE(mPopups->IsPlaying());
        if (std::string(c.name) == "three in one step") {
            EXPECT_FLOAT_EQ(peak, 1.2f);
            EXPECT_FLOAT_EQ(mPopups->PopupOf(Type::PaidRent)->Scale().x, 1.0f);
        }
    }
}

// While the device changes hands the pop-ups wait for the person taking it: the one shown finishes, what
// comes meanwhile shows only once the queue is let go, in order.
TEST_F(NotificationPopupsTest, AHeldQueueShowsNothingNewUntilItIsLetGo) {
    mPopups->Add(Entry(Type::PaidRent, 0, 1, 10));
    // The rent pop-up is already up when the hold begins, so it may finish. The two entries added
    // next must still be counted as queued after it has gone.
    mPopups->SetHeld(true);
    mPopups->Add(Entry(Type::PaidTax, 1, -1, 200));
    mPopups->Add(Entry(Type::GoToJail, 2));
    EXPECT_EQ(Shown(), "popupPaidRent");
    mScheduler.RunUntilIdle(30.0);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(mPopups->IsPlaying());
    EXPECT_EQ(mPopups->Queued(), 2u);
    mPopups->SetHeld(false);
    // No scheduler step lies between the release and this check, so letting go must itself bring
    // up the next entry.
    EXPECT_EQ(Shown(), "popupPaidTax");
    mScheduler.RunUntilIdle(30.0);
    EXPECT_EQ(mPopups->Queued(), 0u);
    EXPECT_FALSE(mPopups->IsPlaying());
}

TEST_F(NotificationPopupsTest, TheTradePopupListsWhatEachSideGets) {
    const std::string cur = VantoraConstants::Currency;
    struct Case {
        std::vector<int> opts;  // cards to the initiator, cards to the decider, money of each
        std::string money1, money2;
        bool cards1Shown;
        std::string count1, word1;
        bool cards2Shown;
        std::string count2, word2;
    };
    // The amounts cross over: each side's line shows what the other side pays. In the first case
    // the initiator gives 0 and the decider 50, so "+ 50" with the currency stands on the
    // initiator's line and the decider's stays empty. A zero amount writes no text, a zero card
    // count hides its cards, and a count of one takes the singular word.
    for (const Case& c : {
             Case{{2, 1, 0, 50}, "+ " + cur + "50", "", true, "2", "CARDS", true, "1", "CARD"},
             Case{{1, 1, 0, 0}, "", "", true, "1", "CARD", true, "1", "CARD"},
             Case{{0, 3, 120, 0}, "", "+ " + cur + "120", false, "", "", true, "3", "CARDS"},
         }) {
        // Folds the options into one number to tell the cases apart in a failure: 2150, 1100 and
        // 420.
        SCOPED_TRACE(c.opts[0] * 1000 + c.opts[1] * 100 + c.opts[2] + c.opts[3]);
        mPopups->Add(Entry(Type::Traded, 0, 1, 0, c.opts));
        const Ui::View& popup = *mPopups->PopupOf(Type::Traded);
        ASSERT_TRUE(popup.IsShown());
        EXPECT_EQ(LabelOf(Type::Traded, "param1").Text(), c.money1);
        EXPECT_EQ(LabelOf(Type::Traded, "param2").Text(), c.money2);
        EXPECT_EQ(popup.Find("cards1")->IsShown(), c.cards1Shown);
        EXPECT_EQ(popup.Find("cards2")->IsShown(), c.cards2Shown);
        if (c.cards1Shown) {
            EXPECT_EQ(LabelOf(Type::Traded, "param3").Text(), c.count1);
            EXPECT_EQ(LabelOf(Type::Traded, "param3Add").Text(), c.word1);
        }
        EXPECT_EQ(LabelOf(Type::Traded, "param4").Text(), c.count2);
        EXPECT_EQ(LabelOf(Type::Traded, "param4Add").Text(), c.word2);
        EXPECT_EQ(LabelOf(Type::Traded, "name").Text(), "Ann");
        // Both seats have a label called "name", and a search from the pop-up finds the
        // initiator's, so the decider's is looked up inside its own tab.
        EXPECT_EQ(static_cast<const Ui::Label*>(popup.Find("player2")->Find("name"))->Text(), "Bob");
        // The pop-up has to be gone before the next case, whose entry would otherwise wait in the
        // queue and leave the old texts to be read.
        mScheduler.RunUntilIdle();
    }
}

TEST_F(NotificationPopupsTest, CostLinesWriteTheCurrencyAndTheirOwnWords) {
    const std::string cur = VantoraConstants::Currency;
    struct Case {
        Type type;
        int cost;
        std::string text;
    };
    for (const Case& c : {Case{Type::BoughtSite, 150, cur + "150"}, Case{Type::PaidRent, 0, cur + "0"},
                          Case{Type::PaidTax, 75, "paid " + cur + "75 to the bank."},
                          // The fine's amount is part of the text, not the entry's cost.
                          Case{Type::Paid100Fine, 0, "paid " + cur + "100 to get out of jail."},
                          Case{Type::UseCard, 0, "used get out of jail free card."},
                          // The entry of a time-out carries how many more remove the seat.
                          Case{Type::TimedOut, 2, "ran out of time."},
                          Case{Type::TimedOut, 1, "ran out of time. The next time-out removes the seat."}}) {
        // Only rent gets a second seat here. The two time-out entries use the same pop-up one
        // after the other, so the second also proves that its text is written anew.
        mPopups->Add(Entry(c.type, 2, c.type == Type::PaidRent ? 3 : -1, c.cost));
        ASSERT_TRUE(mPopups->PopupOf(c.type)->IsShown()) << NameOf(c.type);
        EXPECT_EQ(LabelOf(c.type, "cost").Text(), c.text);
        mScheduler.RunUntilIdle();
    }
}

TEST_F(NotificationPopupsTest, NamesAndColoursAreReadWhenAnEntryIsShown) {
    mPopups->Add(Entry(Type::DeclaredBankruptcy, 0));
    mPopups->Add(Entry(Type::Disconnected, 1));
    // Seat 1 changes while its entry still waits behind the bankruptcy pop-up. Had the name and
    // colour been taken when the entry was added, the tab would say Bob.
    mSeats[1] = {"Bobby", Ui::Color::Hex(0x00BFA5), "piece_1"};
    RunFor(1.0);
    ASSERT_TRUE(mPopups->PopupOf(Type::DeclaredBankruptcy)->IsShown());
    mScheduler.RunUntilIdle();
    // The pop-up has closed by now, but its views keep what was last written to them.
    const Ui::View& tab = *mPopups->PopupOf(Type::Disconnected)->Find("player");
    EXPECT_EQ(static_cast<const Ui::Label*>(tab.Find("name"))->Text(), "Bobby");
    EXPECT_EQ(tab.Fill(), Ui::Color::Hex(0x00BFA5));
}

// The drawn card comes up at once, over a queued pop-up, and leaves the queue as it was.
TEST_F(NotificationPopupsTest, ADrawnCardPopsUpOutsideTheQueue) {
    mPopups->Add(Entry(Type::JustVisiting, 0));
    mPopups->Add(Entry(Type::PaidOffDebt, 1));
    Card card;
    card.mCardType = Game::TileTypes::Chance;
    card.mDescription = "Advance to Go.";
    RunFor(1.0);
    mPopups->ShowDrawnCard(card);
    const Ui::View& drawn = mPopups->DrawnCardPopup(true);
    EXPECT_TRUE(drawn.IsShown());
    EXPECT_FALSE(mPopups->DrawnCardPopup(false).IsShown());
    EXPECT_EQ(static_cast<const Ui::Label*>(drawn.Find("text"))->Text(), "Advance to Go.");
    // Checked before the scheduler runs again, so the card must stand at its full scale from the
    // start.
    EXPECT_FLOAT_EQ(drawn.Find("cardParent")->Scale().x, NotificationPopups::kDrawnCardScale);
    EXPECT_TRUE(mPopups->PopupOf(Type::JustVisiting)->IsShown());
    // The count includes the entry on show: one up and one waiting make two.
    EXPECT_EQ(mPopups->Queued(), 2u);
    // That makes 2.5 seconds since the first pop-up opened, past its 2.083, so the second is up.
    // The card has been there for 1.5 seconds and must not have closed with the first.
    RunFor(1.5);
    EXPECT_TRUE(mPopups->PopupOf(Type::PaidOffDebt)->IsShown());
    EXPECT_TRUE(drawn.IsShown());
    mScheduler.RunUntilIdle();
    EXPECT_FALSE(drawn.IsShown());
    EXPECT_EQ(mPopups->Queued(), 0u);
}

// A tap closes the pop-up it lands on: the next queued one comes up at once, and the closed one's own
// time running out later closes nothing.
TEST_F(NotificationPopupsTest, ATapClosesThePopupAndTheNextComesUpAtOnce) {
    mPopups->Add(Entry(Type::PaidRent, 0, 1, 10));
    mPopups->Add(Entry(Type::PaidTax, 1, -1, 200));
    Card card;
    card.mCardType = Game::TileTypes::Chance;
    card.mDescription = "Advance to Go.";
    mPopups->ShowDrawnCard(card);
    // The rent pop-up is tapped away at 0.2 seconds, and the tax one opens at that moment. At 2.2
    // the rent one's own time, 2.083, has passed, while the tax one is due to close at about
    // 2.283.
    RunFor(0.2);
    const Ui::View& drawn = mPopups->DrawnCardPopup(true);
    ASSERT_TRUE(Ui::TapView(mStage, drawn));
    EXPECT_FALSE(drawn.IsShown());
    EXPECT_EQ(Shown(), "popupPaidRent");

    ASSERT_TRUE(Ui::TapView(mStage, *mPopups->PopupOf(Type::PaidRent)));
    EXPECT_EQ(Shown(), "popupPaidTax");
    EXPECT_EQ(mPopups->Queued(), 1u);
    const double taxOpened = mScheduler.Now();
    // The tax pop-up keeps its whole time although the rent one's would have run out meanwhile.
    RunFor(2.0);
    EXPECT_EQ(Shown(), "popupPaidTax");
    mScheduler.RunUntilIdle();
    EXPECT_EQ(Shown(), "");
    // The clock rests at the last call that ran, so this measures the tax pop-up's whole time and
    // would also fail if a closed pop-up had left a later call behind.
    EXPECT_NEAR(mScheduler.Now() - taxOpened, 5 * kFrame + 2.0, 1.5 * kFrame);
    EXPECT_EQ(mPopups->Queued(), 0u);
    EXPECT_FALSE(mPopups->IsPlaying());
}

TEST_F(NotificationPopupsTest, EffectsPlayWithTheirSoundsAndTheJailLightsPlayAtOnce) {
    mPopups->Add(Entry(Type::TradeDeclined, 0, 1));
    mPopups->Add(Entry(Type::ReachedJail, 0));
    EXPECT_TRUE(mPopups->EffectOf(Type::TradeDeclined).IsPlaying());
    mScheduler.RunUntilIdle();
    // The whole list is compared, so the queued jail entry must add no sound of its own.
    EXPECT_EQ(mSounds.mPlayed, std::vector<Sound>{Sound::TradeDeclined});
    EXPECT_EQ(mPopups->Queued(), 0u);
    mPopups->PlayScreenEffect(ScreenEffect::ReachedJail);
    EXPECT_TRUE(mStage.Root().Find("policeLightRed")->IsShown());
    EXPECT_TRUE(mStage.Root().Find("policeLightBlue")->IsShown());
    // The lights run outside the queue: they are up while the queue counts as idle.
    EXPECT_FALSE(mPopups->IsPlaying());
    mScheduler.RunUntilIdle();
    EXPECT_FALSE(mStage.Root().Find("policeLightBlue")->IsShown());
}

// A watched mGame on the board screen.
class BoardScreenPopupsTest : public ::testing::Test {
public:
    BoardScreenPopupsTest() { mScheduler.SetFrameSeconds(1.0 / 60.0); }
    // Launching here rather than in the constructor allows a fatal assertion, which GoogleTest
    // permits only in functions returning void.
    void SetUp() override { ASSERT_TRUE(mGame.Launch().IsOk()); }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    Ui::ApproximateMetrics mMetrics;
    App::ShownGame mGame{mResources, mScheduler, mMetrics, 540, 960, 11};
};

// On the board screen, what the rules announce comes up while the record still gets it.
TEST_F(BoardScreenPopupsTest, TheGamesNotificationsComeUpOnTheBoard) {
    // Stops at the step that records the first notification, because running on could close its
    // pop-up before the checks. The limit of 600 virtual seconds ends the wait if nothing is
    // announced.
    while (mGame.Record().Notifications().empty() && mScheduler.Now() < 600 && mScheduler.RunNext()) {
    }
    ASSERT_FALSE(mGame.Record().Notifications().empty());
    const NotificationDetails& first = mGame.Record().Notifications().front();
    const Ui::View* popup = mGame.Presenter().Popups().PopupOf(first.type);
    ASSERT_NE(popup, nullptr) << NameOf(first.type);
    EXPECT_TRUE(popup->IsShown()) << NameOf(first.type);
    EXPECT_TRUE(mGame.Presenter().Popups().IsPlaying());
}

// A bought tile's own deed card view stands in the pop-up while it is up and goes back when it closes.
TEST_F(BoardScreenPopupsTest, TheLandBoughtPopupShowsTheTilesDeedCard) {
    const Ui::View* popup = mGame.Presenter().Popups().PopupOf(NotificationType::BoughtSite);
    ASSERT_NE(popup, nullptr);
    while (!popup->IsShown() && mScheduler.Now() < 600 && mScheduler.RunNext()) {
    }
    ASSERT_TRUE(popup->IsShown());
    const Ui::View& holder = *popup->Find("cardParent");
    ASSERT_EQ(holder.Children().size(), 1u);
    const Ui::View* title = holder.Children()[0]->Find("tileName");
    ASSERT_NE(title, nullptr);
    // The text is copied while the card is still in the pop-up, as the view leaves the holder on
    // closing.
    const std::string bought = static_cast<const Ui::Label*>(title)->Text();
    EXPECT_FALSE(bought.empty());
    // Needs no time limit, since an open pop-up closes when its time runs out.
    while (popup->IsShown() && mScheduler.RunNext()) {
    }
    EXPECT_TRUE(holder.Children().empty());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
