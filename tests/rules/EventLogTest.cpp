/*
 * Checks the sentences of the game's event log and the list that collects them. Two tables, one
 * per skin, pair a log kind and its arguments with the exact line expected from ComposeLogText.
 * The first table, together with a short list of kinds that have no text, also serves to prove
 * that the enumeration is covered completely. The last two tests add entries to an EventLog and
 * read them back in both orders. The wording depends on the active skin, so the fixture sets it
 * around each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rules/EventLog.h"
#include "rules/Game.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {
namespace {

using LogType = Game::LogType;

// Holds the arguments of one ComposeLogText call and the line it must give. For Mortgage with
// "Ann", "JAIPUR" and 120, the name opens the line, the text fills in the place and the amount
// follows the currency sign: "Ann mortgaged JAIPUR for `120."
struct LogCase {
    LogType logType;
    const char* name;
    // The content depends on the kind: the place for a purchase, the payee for PayRent, "(Chance)"
    // for JailCardUse. For SoldHouse it is a whole phrase with its own leading blank, " sold 2
    // houses at X", which is joined straight to the name.
    const char* text;
    int amount;
    // The match is exact, down to the bold mark that opens the card lines and the final full stop.
    // Rewording a sentence that carries money or a skin's place needs the same change in both
    // tables.
    const char* expected;
};

// Amounts differ from case to case so that a text reading the wrong argument shows; the fixed amounts of
// Chance2, Pay10 and JailFine100 are given a different amount to show that it is ignored.
const std::vector<LogCase> kCorvinelCases = {
    {LogType::Roll, "Ann", "", 7, "Ann rolled a 7."},
    {LogType::RolledDouble, "Ann", "", 6, "Ann rolled a 6(DOUBLE)."},
    {LogType::BoughtCity, "Ann", "JAIPUR", 240, "Ann bought JAIPUR for `240."},
    {LogType::BoughtUtility, "Bo", "WATER WORKS", 150, "Bo bought WATER WORKS for `150."},
    {LogType::BoughtStation, "Cy", "HOWRAH STATION", 200, "Cy bought HOWRAH STATION for `200."},
    {LogType::BuiltHouse, "Ann", "MUMBAI", 200, "Ann has built a house on MUMBAI."},
    {LogType::BuiltHotel, "Ann", "LUDHIANA", 100, "Ann has built a hotel on LUDHIANA."},
    {LogType::SoldHouse, "Ann", " sold 2 houses at X", 50, "Ann sold 2 houses at X for `50."},
    {LogType::SoldHotel, "Ann", "GUWAHATI", 25, "Ann sold a Hotel at GUWAHATI for `25."},
    {LogType::Chance, "Ann", "", 0, "Ann drew a CHANCE card."},
    {LogType::CommunityChest, "Ann", "", 0, "Ann drew a COMMUNITY CHEST card."},
    {LogType::GoToJail, "Ann", "", 0, "Ann got sent to the JAIL."},
    {LogType::Salary, "Ann", "", 200, "Ann was paid SALARY of `200."},
    {LogType::Restroom, "Ann", "", 0, "Ann checked into a rest room."},
    {LogType::PayRent, "Ann", "Player3", 28, "Ann paid Player3 `28 in rent."},
    {LogType::IncomeTax, "Ann", "", 200, "Ann paid `200 in INCOME TAX."},
    {LogType::SuperTax, "Ann", "", 100, "Ann paid `100 in SUPER TAX."},
    {LogType::Overspeeding, "Ann", "", 0, "Ann got sent to JAIL for OVERSPEEDING."},
    {Game::ChanceLog(0), "Ann", "", 0, "<b>Ann had to advance to GO."},
    {Game::ChanceLog(1), "Ann", "", 0, "<b>Ann took a trip to HOWRAH STATION."},
    {Game::ChanceLog(2), "Ann", "", 999, "<b>Ann got paid `50 by the bank."},
    {Game::ChanceLog(3), "Ann", "", 345, "<b>Ann got assessed for STREET REPAIRS for a total of `345."},
    {Game::ChanceLog(4), "Ann", "", 125, "<b>Ann had to make GENERAL REPAIRS for `125."},
    {Game::ChanceLog(5), "Ann", "", 0, "<b>Ann had to advance to JAIPUR."},
    {Game::ChanceLog(6), "Ann", "", 100, "<b>Ann won a crossword competition with a prize of `100."},
    {Game::ChanceLog(7), "Ann", "", 0, "<b>Ann had to go back three places."},
    {Game::ChanceLog(8), "Ann", "", 0, "<b>Ann got sent to JAIL."},
    {Game::ChanceLog(9), "Ann", "", 15, "<b>Ann got fined `15 for SPEEDING."},
    {Game::ChanceLog(10), "Ann", "", 0, "<b>Ann got a GET OUT OF JAIL FREE card."},
    {Game::ChanceLog(11), "Ann", "", 150, "<b>Ann had to pay school fees of `150."},
    {Game::ChanceLog(12), "Ann", "", 0, "<b>Ann had advance to MUMBAI."},
    {Game::ChanceLog(13), "Ann", "", 150, "<b>Ann received `150 on a building loan maturity."},
    {Game::ChanceLog(14), "Ann", "", 20, "<b>Ann fined for `20 for drunk in charge."},
    {Game::ChanceLog(15), "Ann", "", 0, "<b>Ann had to advance to LUDHIANA."},
    {Game::CommunityChestLog(0), "Ann", "", 200, "<b>Ann received `200 because of a Bank error."},
    {Game::CommunityChestLog(1), "Ann", "", 30,
     "<b>Ann received `30 for Birthday celebrations from each player."},
    {Game::CommunityChestLog(2), "Ann", "", 10, "<b>Ann has to pay a `10 FINE or TAKE A CHANCE."},
    {Game::CommunityChestLog(3), "Ann", "", 11, "<b>Ann won `11 by finishing second in a Beauty Contest."},
    {Game::CommunityChestLog(4), "Ann", "", 0, "<b>Ann had to advance to GO."},
    {Game::CommunityChestLog(5), "Ann", "", 50, "<b>Ann had to pay insurance premium of `50."},
    {Game::CommunityChestLog(6), "Ann", "", 101, "<b>Ann had to pay the hospital `101."},
    {Game::CommunityChestLog(7), "Ann", "", 51, "<b>Ann had to pay the doctor `51."},
    {Game::CommunityChestLog(8), "Ann", "", 102, "<b>Ann inherited `102."},
    {Game::CommunityChestLog(9), "Ann", "", 52, "<b>Ann received `52 from sale of Stock."},
    {Game::CommunityChestLog(10), "Ann", "", 25, "<b>Ann received interest of `25."},
    {Game::CommunityChestLog(11), "Ann", "", 0, "<b>Ann got a GET OUT OF JAIL FREE card."},
    {Game::CommunityChestLog(12), "Ann", "", 20, "<b>Ann received an Income Tax refund of `20."},
    {Game::CommunityChestLog(13), "Ann", "", 0, "<b>Ann got sent to JAIL."},
    {Game::CommunityChestLog(14), "Ann", "", 0, "<b>Ann had to go back to GUWAHATI."},
    {Game::CommunityChestLog(15), "Ann", "", 103, "<b>Ann received `103 on Annuity Maturity."},
    {LogType::Mortgage, "Ann", "JAIPUR", 120, "Ann mortgaged JAIPUR for `120."},
    {LogType::Redeem, "Ann", "JAIPUR", 132, "Ann redeemed JAIPUR for `132."},
    {LogType::Pay10, "Ann", "", 999, "Ann choose to pay the `10 FINE."},
    {LogType::TookAChance, "Ann", "", 0, "Ann took a CHANCE card."},
    {LogType::AuctionWon, "Dee", "MUMBAI", 410, "Dee won the auction on MUMBAI for `410."},
    {LogType::JailFine100, "Ann", "", 999, "Ann paid a fine of `100 to get out of JAIL."},
    {LogType::JailCardUse, "Ann", "(Chance)", 0, "Ann used a GET OUT OF JAIL FREE card (Chance)."},
    {LogType::RedeemAll, "Ann", "", 264,
     "Ann redeemed all Sites they received from the previous trade for `264."},
    {LogType::KeepMortgaged, "Ann", "", 12,
     "Ann decided to keep the Sites mortgaged and paid `12 to the Bank."},
    {LogType::TradedCard, "Ann", "GUWAHATI", 0, "Ann is the new owner of GUWAHATI."},
};

// ComposeLogText gives an empty string for these. A kind that gets a sentence must move from here
// to kCorvinelCases, because the coverage test accepts a kind in one of the two lists but not in
// both.
const std::vector<LogType> kUnloggedTypes = {LogType::SoldUtility, LogType::Jail, LogType::JailFine50};

// Only the entries that name a skin's place or carry money differ between the skins.
const std::vector<LogCase> kVantoraCases = {
    {LogType::BoughtCity, "Ann", "OPALCREST HEIGHTS", 400, "Ann bought OPALCREST HEIGHTS for $400."},
    {LogType::BoughtUtility, "Ann", "WATER WORKS", 150, "Ann bought WATER WORKS for $150."},
    {LogType::BoughtStation, "Ann", "BRASSHAVEN STATION", 200, "Ann bought BRASSHAVEN STATION for $200."},
    {LogType::SoldHouse, "Ann", " sold a house at LARKSPIRE PARADE", 50,
     "Ann sold a house at LARKSPIRE PARADE for $50."},
    {LogType::SoldHotel, "Ann", "OPALCREST HEIGHTS", 100, "Ann sold a Hotel at OPALCREST HEIGHTS for $100."},
    {LogType::Salary, "Ann", "", 200, "Ann was paid SALARY of $200."},
    {LogType::PayRent, "Ann", "Player3", 28, "Ann paid Player3 $28 in rent."},
    {LogType::IncomeTax, "Ann", "", 200, "Ann paid $200 in INCOME TAX."},
    {LogType::SuperTax, "Ann", "", 100, "Ann paid $100 in SUPER TAX."},
    {Game::ChanceLog(1), "Ann", "", 0, "<b>Ann took a trip to BRASSHAVEN STATION."},
    {Game::ChanceLog(2), "Ann", "", 999, "<b>Ann got paid $50 by the bank."},
    {Game::ChanceLog(3), "Ann", "", 345, "<b>Ann got assessed for STREET REPAIRS for a total of $345."},
    {Game::ChanceLog(4), "Ann", "", 125, "<b>Ann had to make GENERAL REPAIRS for $125."},
    {Game::ChanceLog(5), "Ann", "", 0, "<b>Ann had to advance to LAMPLIGHTER SQUARE."},
    {Game::ChanceLog(6), "Ann", "", 100, "<b>Ann won a crossword competition with a prize of $100."},
    {Game::ChanceLog(9), "Ann", "", 15, "<b>Ann got fined $15 for SPEEDING."},
    {Game::ChanceLog(11), "Ann", "", 150, "<b>Ann had to pay school fees of $150."},
    {Game::ChanceLog(12), "Ann", "", 0, "<b>Ann had advance to OPALCREST HEIGHTS."},
    {Game::ChanceLog(13), "Ann", "", 150, "<b>Ann received $150 on a building loan maturity."},
    {Game::ChanceLog(14), "Ann", "", 20, "<b>Ann fined for $20 for drunk in charge."},
    {Game::ChanceLog(15), "Ann", "", 0, "<b>Ann had to advance to LARKSPIRE PARADE."},
    {Game::CommunityChestLog(0), "Ann", "", 200, "<b>Ann received $200 because of a Bank error."},
    {Game::CommunityChestLog(1), "Ann", "", 30,
     "<b>Ann received $30 for Birthday celebrations from each player."},
    {Game::CommunityChestLog(2), "Ann", "", 10, "<b>Ann has to pay a $10 FINE or TAKE A CHANCE."},
    {Game::CommunityChestLog(3), "Ann", "", 11, "<b>Ann won $11 by finishing second in a Beauty Contest."},
    {Game::CommunityChestLog(5), "Ann", "", 50, "<b>Ann had to pay insurance premium of $50."},
    {Game::CommunityChestLog(6), "Ann", "", 101, "<b>Ann had to pay the hospital $101."},
    {Game::CommunityChestLog(7), "Ann", "", 51, "<b>Ann had to pay the doctor $51."},
    {Game::CommunityChestLog(8), "Ann", "", 102, "<b>Ann inherited $102."},
    {Game::CommunityChestLog(9), "Ann", "", 52, "<b>Ann received $52 from sale of Stock."},
    {Game::CommunityChestLog(10), "Ann", "", 25, "<b>Ann received interest of $25."},
    {Game::CommunityChestLog(12), "Ann", "", 20, "<b>Ann received an Income Tax refund of $20."},
    {Game::CommunityChestLog(14), "Ann", "", 0, "<b>Ann had to go back to COBBLEWICK ROAD."},
    {Game::CommunityChestLog(15), "Ann", "", 103, "<b>Ann received $103 on Annuity Maturity."},
    {LogType::Mortgage, "Ann", "OPALCREST HEIGHTS", 200, "Ann mortgaged OPALCREST HEIGHTS for $200."},
    {LogType::Redeem, "Ann", "OPALCREST HEIGHTS", 220, "Ann redeemed OPALCREST HEIGHTS for $220."},
    {LogType::Pay10, "Ann", "", 999, "Ann choose to pay the $10 FINE."},
    {LogType::AuctionWon, "Ann", "LARKSPIRE PARADE", 90, "Ann won the auction on LARKSPIRE PARADE for $90."},
    {LogType::JailFine100, "Ann", "", 999, "Ann paid a fine of $100 to get out of JAIL."},
    {LogType::RedeemAll, "Ann", "", 264,
     "Ann redeemed all Sites they received from the previous trade for $264."},
    {LogType::KeepMortgaged, "Ann", "", 12,
     "Ann decided to keep the Sites mortgaged and paid $12 to the Bank."},
};

// The skin is process-wide, so every test leaves it at the default.
class EventLogTest : public ::testing::Test {
protected:
    // Starting from a known skin keeps the result independent of what ran earlier in the same
    // process.
    void SetUp() override { VantoraConstants::Start(VantoraConstants::Skins::Corvinel); }
    // GoogleTest calls this after a failed test too, so the Vantora test cannot leave its skin
    // behind for the next one.
    void TearDown() override { VantoraConstants::Start(VantoraConstants::Skins::Corvinel); }
};

TEST_F(EventLogTest, EveryLoggedKindHasItsExactCorvinelText) {
    for (const LogCase& c : kCorvinelCases) {
        EXPECT_EQ(ComposeLogText(c.logType, c.name, c.text, c.amount), c.expected) << NameOf(c.logType);
    }
}

// Guards the table against changes to the enumeration: a new value below kLogTypeCount without a
// row is counted 0 times, and a kind listed twice is counted 2 times. Because the card rows go
// through ChanceLog and CommunityChestLog, it also shows that their indexes 0 to 15 land on 32
// different values that no other row uses.
TEST_F(EventLogTest, TheCasesCoverEveryValueOfTheEnumerationOnce) {
    // A multiset keeps repeats; a plain set would merge two rows of the same kind and hide the
    // duplicate.
    std::multiset<int> covered;
    for (const LogCase& c : kCorvinelCases) {
        covered.insert(static_cast<int>(c.logType));
    }
    for (LogType logType : kUnloggedTypes) {
        covered.insert(static_cast<int>(logType));
    }
    for (int value = 0; value < Game::kLogTypeCount; ++value) {
        EXPECT_EQ(covered.count(value), 1u) << NameOf(static_cast<LogType>(value));
    }
    // The loop looks only at values inside the range, so the total is checked as well: 60 rows and
    // 3 kinds without text make 63, and a stray value outside the range would push the sum above
    // the count.
    EXPECT_EQ(covered.size(), static_cast<std::size_t>(Game::kLogTypeCount));
}

// The arguments are filled in although the kinds have no sentence, to show that neither the name
// nor the place nor the amount leaks into the result.
TEST_F(EventLogTest, KindsNoRuleLogsHaveNoText) {
    for (LogType logType : kUnloggedTypes) {
        EXPECT_EQ(ComposeLogText(logType, "Ann", "JAIPUR", 50), "") << NameOf(logType);
    }
}

// The switch happens after the fixture has set Corvinel, so the lines must be built from the skin
// in force at the call. Chance index 1, for example, names HOWRAH STATION before the switch and
// BRASSHAVEN STATION after it, and the sign before an amount changes from ` to $.
TEST_F(EventLogTest, TheVantoraSkinNamesItsOwnPlacesAndCurrency) {
    VantoraConstants::Start(VantoraConstants::Skins::Vantora);
    // For purchases and sales the place name comes in with the row's text. The card rows pass an
    // empty text, so there the place has to come from the skin itself.
    for (const LogCase& c : kVantoraCases) {
        EXPECT_EQ(ComposeLogText(c.logType, c.name, c.text, c.amount), c.expected) << NameOf(c.logType);
    }
}

// Amounts get no digit grouping and no special form for zero: 1234567 stays seven digits in a row,
// 0 is written out, and the minus of -200 stands between the currency sign and the digits.
TEST_F(EventLogTest, AmountsAreWrittenInPlainDecimalEvenWhenNegative) {
    EXPECT_EQ(ComposeLogText(LogType::Salary, "Ann", "", -200), "Ann was paid SALARY of `-200.");
    EXPECT_EQ(ComposeLogText(LogType::Mortgage, "Ann", "JAIPUR", 0), "Ann mortgaged JAIPUR for `0.");
    EXPECT_EQ(ComposeLogText(LogType::Roll, "Ann", "", 1234567), "Ann rolled a 1234567.");
}

TEST_F(EventLogTest, NamesAndTextsAreCopiedUnchanged) {
    // Empty arguments leave the sentence's own blanks in place, so the line begins with a space
    // and ends in a space and a full stop.
    EXPECT_EQ(ComposeLogText(LogType::TradedCard, "", "", 0), " is the new owner of .");
    // Two blanks in a row, letters outside ASCII and trailing dots must all survive, which rules
    // out trimming or tidying of names.
    EXPECT_EQ(ComposeLogText(LogType::PayRent, "Zoë  Élé..", "Player 6", 5),
              "Zoë  Élé.. paid Player 6 `5 in rent.");
    // Markup in a name is passed on as ordinary characters, directly behind the mark that opens
    // the card line.
    EXPECT_EQ(ComposeLogText(Game::ChanceLog(8), "<i>", "", 0), "<b><i> got sent to JAIL.");
}

// The size and both lists are checked on the empty log, while Newest is read only once an entry
// exists. After a roll of 8, the JAIPUR purchase and a roll of 4, the newest-first list is the
// exact reverse of the oldest-first one.
TEST_F(EventLogTest, TheLogListsItsEntriesNewestFirstAndOldestFirst) {
    EventLog log;
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_TRUE(log.NewestFirst().empty());
    EXPECT_TRUE(log.OldestFirst().empty());

    log.Add(LogType::Roll, "Ann", "", 8);
    EXPECT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Newest(), "Ann rolled a 8.");

    log.Add(LogType::BoughtCity, "Ann", "JAIPUR", 240);
    log.Add(LogType::Roll, "Bo", "", 4);
    EXPECT_EQ(log.Size(), 3u);
    EXPECT_EQ(log.Newest(), "Bo rolled a 4.");
    EXPECT_EQ(log.NewestFirst(),
              (std::vector<std::string>{"Bo rolled a 4.", "Ann bought JAIPUR for `240.", "Ann rolled a 8."}));
    EXPECT_EQ(log.OldestFirst(),
              (std::vector<std::string>{"Ann rolled a 8.", "Ann bought JAIPUR for `240.", "Bo rolled a 4."}));
}

// Add neither merges repeats nor skips kinds without a text. SoldUtility gives an empty string
// that still takes a slot, so the size reaches 3 and Newest returns the empty line.
TEST_F(EventLogTest, EqualEntriesAreKeptAsSeparateEntries) {
    EventLog log;
    log.Add(LogType::RolledDouble, "Ann", "", 6);
    log.Add(LogType::RolledDouble, "Ann", "", 6);
    log.Add(LogType::SoldUtility, "Ann", "", 6);
    EXPECT_EQ(log.Size(), 3u);
    EXPECT_EQ(log.Newest(), "");
    EXPECT_EQ(log.OldestFirst(),
              (std::vector<std::string>{"Ann rolled a 6(DOUBLE).", "Ann rolled a 6(DOUBLE).", ""}));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
