/*
 * Pins the vocabulary the rules depend on: enum numbers and printed names, the parsing of tile and
 * group texts, name shortening, prices derived from a buyout, the skin's currency symbol, and the
 * turn and ownership queries. The conversions are static calls compared with literal values, while
 * the last test builds a GameManager and sets its state before each question. The skin is shared
 * by the whole process, so the test that switches it also has to switch it back.
 */
#include <gtest/gtest.h>

#include "rules/Game.h"
#include "rules/GameManager.h"
#include "rules/Property.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {
namespace {

TEST(VocabularyTest, EnumerationValuesAndNamesMatchTheirTexts) {
    EXPECT_EQ(static_cast<int>(Game::TileTypes::Go), 11);
    EXPECT_EQ(static_cast<int>(Game::Owner::Banker), 6);
    EXPECT_EQ(static_cast<int>(Game::Group::None), 9);
    EXPECT_EQ(static_cast<int>(Game::IngameMode::Auction), 5);
    EXPECT_EQ(NameOf(Game::LogType::Overspeeding), "Overspeeding");
    EXPECT_EQ(NameOf(Game::ChanceLog(7)), "Chance7");
    EXPECT_EQ(static_cast<int>(Game::CommunityChestLog(15)), 51);
    EXPECT_EQ(NameOf(Game::CommunityChestLog(15)), "CommunityChest15");
    EXPECT_EQ(NameOf(Game::LogType::TradedCard), "TradedCard");
    // Walks every number below kLogTypeCount, so a value in that range that has no name fails here
    // and its number is printed.
    for (int value = 0; value < Game::kLogTypeCount; ++value) {
        EXPECT_FALSE(NameOf(static_cast<Game::LogType>(value)).empty()) << value;
    }
}

TEST(VocabularyTest, KindAndGroupTextsMatchExactlyOrFallBackToTheFirstMember) {
    struct Case {
        const char* text;
        Game::TileTypes kind;
    };
    // The trailing space keeps "Chance " from matching Chance, so it falls back to City: texts are
    // not trimmed before they are compared.
    for (const Case& c : {Case{"Waterworks", Game::TileTypes::Waterworks},
                          Case{"GotoJail", Game::TileTypes::GotoJail}, Case{"city", Game::TileTypes::City},
                          Case{"Chance ", Game::TileTypes::City}, Case{"", Game::TileTypes::City}}) {
        EXPECT_EQ(GameManager::FetchTileType(std::string(c.text)), c.kind) << c.text;
    }
    EXPECT_EQ(GameManager::FetchTileType(std::nullopt), Game::TileTypes::City);
    EXPECT_EQ(GameManager::FetchGroup(std::string("Blue")), Game::Group::Blue);
    EXPECT_EQ(GameManager::FetchGroup(std::string("Utility")), Game::Group::Utility);
    // An unknown text and an absent one both give Brown, so a caller cannot tell them from a real
    // brown group.
    EXPECT_EQ(GameManager::FetchGroup(std::string("Purple")), Game::Group::Brown);
    EXPECT_EQ(GameManager::FetchGroup(std::nullopt), Game::Group::Brown);
}

TEST(VocabularyTest, NormalizeLengthCutsLongNamesToTheLimitWithTwoDots) {
    struct Case {
        const char* value;
        int maxLength;
        const char* expected;
    };
    // The limit counts characters, not UTF-8 bytes, and the two dots come on top of it.
    // "Alexandra" keeps 7 letters and becomes 9 characters long, while "Zoë" is 4 bytes but 3
    // characters and passes a limit of 3 uncut.
    for (const Case& c : {Case{"Rasheed", 7, "Rasheed"}, Case{"Alexandra", 7, "Alexand.."}, Case{"", 7, ""},
                          Case{"Bo", 0, ".."}, Case{"Zoë Éléonore", 7, "Zoë Élé.."}, Case{"Zoë", 3, "Zoë"}}) {
        EXPECT_EQ(GameManager::NormalizeLength(c.value, c.maxLength), c.expected) << c.value;
    }
}

TEST(VocabularyTest, DerivedPropertyValuesUseIntegerHalvesAndSinglePrecisionRedeem) {
    struct Case {
        int buyout;
        int mortgage;
        int redeem;
    };
    // Mortgage is half the buyout with the fraction dropped, and redeem adds a tenth to that and
    // drops the fraction again. A buyout of 75 gives 37, then 40.7 becomes 40; starting from the
    // uncut 37.5 would give 41.
    for (const Case& c : {Case{0, 0, 0}, Case{60, 30, 33}, Case{150, 75, 82}, Case{350, 175, 192},
                          Case{75, 37, 40}, Case{420, 210, 231}}) {
        EXPECT_EQ(Property::MortgageValueOf(c.buyout), c.mortgage) << c.buyout;
        EXPECT_EQ(Property::RedeemValueOf(c.buyout), c.redeem) << c.buyout;
    }
    EXPECT_EQ(Property::DemolitionOf(50), 25);
    EXPECT_EQ(Property::DemolitionOf(55), 27);
}

TEST(VocabularyTest, TheSkinFixesTheCurrencySymbol) {
    // Holds only while nothing earlier in the same process has left another skin selected.
    EXPECT_EQ(VantoraConstants::Skin, VantoraConstants::Skins::Corvinel);
    EXPECT_EQ(VantoraConstants::Currency, "`");
    VantoraConstants::Start(VantoraConstants::Skins::Vantora);
    EXPECT_EQ(VantoraConstants::Currency, "$");
    VantoraConstants::Start(VantoraConstants::Skins::Corvinel);
    EXPECT_EQ(VantoraConstants::Currency, "`");
    EXPECT_EQ(VantoraConstants::ParseSkin("Vantora"), VantoraConstants::Skins::Vantora);
    EXPECT_FALSE(VantoraConstants::ParseSkin("vantora").has_value());
}

TEST(VocabularyTest, GameStateQueriesFollowTheFields) {
    GameManager game;
    EXPECT_TRUE(game.IsPreGame());
    game.OnGameStarted();
    EXPECT_TRUE(game.IsInGame());
    game.OnGameEnded();
    EXPECT_TRUE(game.IsPostGame());

    game.SetGameMode(Game::GameMode::LocalMultiplayer);
    EXPECT_TRUE(game.IsLocalMultiplayer());
    EXPECT_FALSE(game.IsSingleplayer());
    // Seats count from 0 and owners from 1, so active seat 2 is Player3 and the device's seat 3 is
    // Player4.
    game.SetActiveID(2);
    game.SetPlayerID(3);
    EXPECT_FALSE(game.IsLocalPlayerTurn());
    EXPECT_TRUE(game.IsPieceTurn(Game::Owner::Player3));
    EXPECT_TRUE(game.IsLocalPlayerOwned(Game::Owner::Player4));
    game.SetPlayerID(2);
    EXPECT_TRUE(game.IsLocalPlayerTurn());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
