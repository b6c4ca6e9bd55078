/*
 * Each test loads a game from JSON resource files, then checks the board, property table, deed
 * cards and decks it produced, or the message of a load that was turned down. Data comes from the
 * shipped directory or from a TempDataDir that a test edits first. Load reads the files while the
 * game is set up, and LoadParsed goes through data parsed beforehand; several tests run both and
 * expect the same outcome. The skin is shared static state set through VantoraConstants::Start,
 * and it has to be set before the load that depends on it. The fixture's accessors are used after
 * a load has filled the game.
 */
#include <gtest/gtest.h>

#include "rules/Property.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using BoardLoadingTest = GameFixture;

// Tile, property record and card are separate objects tied together by one number, so the loop
// compares them index by index. The 40 tiles come from four sides of 9 tiles plus 4 corners.
TEST_F(BoardLoadingTest, TheFortyTileBoardFillsThePropertyTableTilesAndDeedCards) {
    LoadShipped();
    // The size checks are ASSERTs because the loops below index up to tile 39, and a shorter board
    // has to end the test here.
    ASSERT_EQ(Manager().NumberOfTiles(), 40);
    ASSERT_EQ(GetBoard().mTiles.size(), 40u);
    for (int corner : {0, 10, 20, 30}) {
        EXPECT_TRUE(GetBoard().IsCorner(corner)) << corner;
    }
    // Tile 9 is the last one before the corner at 10, so an off-by-one in the corner spacing shows
    // up here.
    EXPECT_FALSE(GetBoard().IsCorner(9));
    EXPECT_EQ(TileAt(0).mTileType, Game::TileTypes::Go);
    EXPECT_EQ(TileAt(10).mTileType, Game::TileTypes::Jail);
    EXPECT_EQ(TileAt(30).mTileType, Game::TileTypes::GotoJail);
    // Indexed by group number, with Brown as 0. The counts add up to 22 cities.
    const std::array<int, 8> groupCounts = {2, 3, 3, 3, 3, 3, 3, 2};
    for (int group = 0; group < 8; ++group) {
        EXPECT_EQ(GetBoard().GetGroupCounts(group), groupCounts[static_cast<std::size_t>(group)]) << group;
    }
    for (int id = 0; id < 40; ++id) {
        const Tile& tile = TileAt(id);
        EXPECT_EQ(tile.GetID(), id);
        EXPECT_EQ(tile.mTileOwner, Game::Owner::Banker);
        EXPECT_EQ(Manager().GetProperty(id).mID, id);
        // Tax tiles carry a card although IsAPropertyTile is false for them, so they are added to
        // the expected set separately.
        const bool hasCard = GetBoard().IsAPropertyTile(id) || tile.mTileType == Game::TileTypes::IncomeTax ||
                             tile.mTileType == Game::TileTypes::SuperTax;
        // This compares both ways, so a missing card and a surplus one both fail. It is an ASSERT
        // because the block below dereferences mCard.
        ASSERT_EQ(tile.mCard != nullptr, hasCard) << id;
        if (hasCard) {
            // The comparison is by address: a card linked to a copy of the tile, or to storage the
            // tiles have since moved out of, fails even if the contents match.
            EXPECT_EQ(tile.mCard->mTile, &tile);
            EXPECT_EQ(tile.mCard->GetCardID(), id);
            EXPECT_EQ(tile.mCard->mProperty, &Manager().GetProperty(id));
            EXPECT_EQ(tile.mCard->GetOwner(), Game::Owner::Banker);
        }
    }
    // The card table is sized by tile count, although tiles such as Chance have a null mCard.
    EXPECT_EQ(Cards().mCards.size(), 40u);
    EXPECT_EQ(TileAt(12).mCard->mCardType, Game::TileTypes::ElectricCompany);
    EXPECT_EQ(TileAt(38).mCard->mCardType, Game::TileTypes::IncomeTax);
}

// Expected prices are built from the loaded property record, not written as constants, so a price
// change in the data file does not break the test. What is pinned down is which label is shown and
// how its text is formed.
TEST_F(BoardLoadingTest, EachKindOfTileShowsItsLabels) {
    LoadShipped();
    const Property& city = Manager().GetProperty(1);
    const TileAppearance& cityLook = TileAt(1).Appearance();
    EXPECT_EQ(TileAt(1).mGroup, Game::Group::Brown);
    // A city shows its city name and hides the plain tile name. The Chance tile below does the
    // reverse.
    EXPECT_FALSE(cityLook.mTileName.mShown);
    EXPECT_EQ(GetBoard().GetCityName(1), "GUWAHATI");
    // The backquote is the currency mark of the Corvinel skin; the Vantora skin puts a dollar sign
    // in its place.
    EXPECT_EQ(cityLook.mTileValue.mText, "`" + std::to_string(city.mBuyout));
    EXPECT_EQ(cityLook.mConstructionValue.mText, "`" + std::to_string(city.mConstruction));
    // Half the construction price in integer division, so an odd price rounds down: 75 would show
    // 37.
    EXPECT_EQ(cityLook.mDestructionValue.mText, "`" + std::to_string(city.mConstruction / 2));
    EXPECT_TRUE(cityLook.mTileColorShown);
    EXPECT_FALSE(cityLook.mPicture.has_value());
    ASSERT_TRUE(city.mRentValues.has_value());
    EXPECT_EQ(city.mRentValues->size(), 6u);

    const TileAppearance& chance = TileAt(7).Appearance();
    EXPECT_EQ(GetBoard().GetTileName(7), "CHANCE");
    EXPECT_FALSE(chance.mTileCityName.mShown);
    // mPicture is optional, and an empty optional never equals an int, so this also proves that a
    // picture is set.
    EXPECT_EQ(chance.mPicture, static_cast<int>(TilePicture::Chance));
    EXPECT_EQ(TileAt(7).mGroup, Game::Group::None);
    EXPECT_FALSE(Manager().GetProperty(7).mRentValues.has_value());

    EXPECT_EQ(GetBoard().GetTileName(2), "CHEST");
    EXPECT_EQ(GetBoard().GetCityName(4), "INCOME TAX");
    EXPECT_EQ(TileAt(4).Appearance().mTileValue.mText, "PAY `200");
    EXPECT_EQ(TileAt(38).Appearance().mTileValue.mText, "PAY `100");

    // Stations and utilities keep their own name in the hidden caption, which the event log uses.
    EXPECT_EQ(GetBoard().GetCityName(15), "STATION");
    EXPECT_EQ(GetBoard().GetTileName(15), "HOWRAH STATION");
    EXPECT_FALSE(TileAt(15).Appearance().mTileName.mShown);
    EXPECT_EQ(TileAt(15).Appearance().mTileValue.mText, "`" + std::to_string(GetBoard().GetTileValue(15)));
    EXPECT_EQ(GetBoard().GetCityName(12), "ELECTRIC");
    EXPECT_EQ(GetBoard().GetCityName(28), "WATER");
    // A station has four rent values where a city has six, so code that indexes rents must take
    // the kind of tile into account.
    EXPECT_EQ(Manager().GetProperty(15).mRentValues->size(), 4u);
    EXPECT_EQ(TileAt(10).Appearance().mPicture, static_cast<int>(TilePicture::Jail));
}

TEST_F(BoardLoadingTest, BoardQueriesAnswerByTileNumber) {
    LoadShipped();
    struct Case {
        int tile;
        bool city, station, property;
    };
    // Tiles 12 and 28 are utilities, which count as property without being city or station, while
    // tile 4 is a tax tile and counts as none of them. The numbers -1 and 40 lie just outside 0 to
    // 39 and must be answered with false.
    for (const Case& c :
         {Case{1, true, false, true}, Case{5, false, true, true}, Case{12, false, false, true},
          Case{28, false, false, true}, Case{4, false, false, false}, Case{0, false, false, false},
          Case{-1, false, false, false}, Case{40, false, false, false}}) {
        EXPECT_EQ(GetBoard().IsACityTile(c.tile), c.city) << c.tile;
        EXPECT_EQ(GetBoard().IsAStationTile(c.tile), c.station) << c.tile;
        EXPECT_EQ(GetBoard().IsAPropertyTile(c.tile), c.property) << c.tile;
    }
    EXPECT_TRUE(GetBoard().IsBankOwned(1));
    EXPECT_EQ(GetBoard().GetTileValue(39), Manager().GetProperty(39).mBuyout);
    // A tile that cannot be bought has the value 0.
    EXPECT_EQ(GetBoard().GetTileValue(7), 0);
}

TEST_F(BoardLoadingTest, SkinChoosesTheBoardFileAndCurrency) {
    // The skin comes first because the load uses it to pick the resource files and to write the
    // currency into the labels.
    VantoraConstants::Start(VantoraConstants::Skins::Vantora);
    LoadShipped();
    EXPECT_EQ(GetBoard().GetCityName(39), "OPALCREST HEIGHTS");
    EXPECT_EQ(TileAt(4).Appearance().mTileValue.mText, "PAY $200");
    EXPECT_EQ(TileAt(1).Appearance().mTileValue.mText.front(), '$');
    // Card texts must carry the skin's own currency too, so no backquote may remain in them.
    EXPECT_EQ(Cards().mChanceCards.front()->mDescription.find('`'), std::string::npos);
}

// With 8 tiles between corners the board has 4 * 8 + 4 = 36 tiles, and the corners fall on 0, 9,
// 18 and 27.
TEST_F(BoardLoadingTest, TheSmallBoardHasCornersEveryNineTiles) {
    LoadShipped(8);
    ASSERT_EQ(GetBoard().mTiles.size(), 36u);
    EXPECT_EQ(Manager().NumberOfTiles(), 36);
    const Game::TileTypes corners[] = {Game::TileTypes::Go, Game::TileTypes::Jail, Game::TileTypes::Restroom,
                                       Game::TileTypes::GotoJail};
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(GetBoard().IsCorner(9 * r));
        EXPECT_EQ(TileAt(9 * r).mTileType, corners[r]) << r;
    }
    int cities = 0;
    for (int group = 0; group < 8; ++group) {
        EXPECT_GE(GetBoard().GetGroupCounts(group), 2) << group;
        cities += GetBoard().GetGroupCounts(group);
    }
    // The small board has two cities fewer than the 22 of the large one, yet each group keeps at
    // least two.
    EXPECT_EQ(cities, 20);
}

TEST_F(BoardLoadingTest, OnlyEightAndNineTilesBetweenCornersHaveABoard) {
    // An unsupported size is reported through the returned Status, and the message repeats the
    // requested number.
    const Platform::Status status = Load(ShippedDataDir(), 7);
    ASSERT_FALSE(status.IsOk());
    EXPECT_NE(status.Message().find("7 tiles between corners"), std::string::npos) << status.Message();
}

TEST_F(BoardLoadingTest, DecksAreBuiltInFileOrderThenShuffled) {
    LoadShipped();
    ASSERT_EQ(Cards().mChanceCards.size(), 16u);
    ASSERT_EQ(Cards().mCommunityChestCards.size(), 16u);
    // Card numbers are positions in the file counted from 0, given before the shuffle. These
    // pointers therefore find the same card wherever the shuffle has put it.
    EXPECT_EQ(Cards().mGetOutOfJailChanceCard->mCardID, 10);
    EXPECT_EQ(Cards().mGetOutOfJailCommunityChestCard->mCardID, 11);
    EXPECT_TRUE(Cards().mUsedChanceCards.empty());
    std::vector<int> numbers;
    for (const Card* card : Cards().mChanceCards) {
        numbers.push_back(card->mCardID);
        EXPECT_FALSE(card->mDescription.empty());
    }
    // Sorting a copy keeps the shuffled order in numbers for the last comparison.
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    // Matching 0 to 15 one by one proves that the shuffle neither lost nor duplicated a card.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(sorted[static_cast<std::size_t>(k)], k);
    }
    // A fixed seed gives one order; a shuffle that changed nothing would leave 0..15.
    EXPECT_NE(numbers, sorted);
}

// What the game tolerates: the readings it defines for odd values.
TEST_F(BoardLoadingTest, TolerantReadingsOfOddEntries) {
    TempDataDir data;
    // Each edit touches a different tile, so every reading can be checked on its own after a
    // single load. The resource is named without its .json ending.
    data.Edit("Corvinel_OriginalBoard", [](nlohmann::json& board) {
        auto& tiles = board["Tiles"];
        tiles[1]["Type"] = "Cty";
        // A group name the game does not know reads as Brown. A known group that is not a colour,
        // such as Utility, is refused instead, as the next test shows.
        tiles[3]["Group"] = "Purple";
        // A missing price reads as 0, and the redeem value follows it to 0.
        tiles[6].erase("Buyout");
        // Spaces around a number and a leading plus sign are accepted, and negative numbers are
        // kept, giving 5, -3, 7.
        tiles[8]["Rent"] = " 5, -3,+7";
        tiles[9]["Rent"] = "";
        tiles[11].erase("Type");
    });
    ASSERT_TRUE(Load(data.Path()).IsOk());
    // An unknown kind leaves a plain unowned tile with its template labels; the record reads as a city.
    EXPECT_EQ(Manager().GetProperty(1).mType, Game::TileTypes::City);
    EXPECT_EQ(TileAt(1).mTileType, Game::TileTypes::City);
    EXPECT_FALSE(TileAt(1).Appearance().mTileColorShown);
    EXPECT_FALSE(TileAt(1).Appearance().mConstructionValue.mShown);
    EXPECT_EQ(GetBoard().GetGroupCounts(0), 1);  // tile 1 is no city now; tile 3 still counts as Brown
    EXPECT_EQ(Manager().GetProperty(3).mGroup, Game::Group::Brown);
    EXPECT_EQ(TileAt(3).mGroup, Game::Group::Brown);
    EXPECT_EQ(Manager().GetProperty(6).mBuyout, 0);
    EXPECT_EQ(Manager().GetProperty(6).mRedeemValue, 0);
    EXPECT_EQ(*Manager().GetProperty(8).mRentValues, (std::vector<int>{5, -3, 7}));
    EXPECT_FALSE(Manager().GetProperty(9).mRentValues.has_value());
    EXPECT_EQ(Manager().GetProperty(11).mType, Game::TileTypes::City);
}

// What the game refuses: one clear message naming the file, the entry and the key.
TEST_F(BoardLoadingTest, BrokenFilesAreRefusedWithOneClearMessage) {
    struct Case {
        const char* what;
        std::function<void(const TempDataDir&)> breakIt;
        std::string message;
    };
    // Builds a breakIt function that changes one tile. The tile number and the edit are captured
    // by value because the function runs later, from the case loop, when this call's parameters
    // are gone.
    const auto editTile = [](int tile, std::function<void(nlohmann::json&)> edit) {
        return [tile, edit](const TempDataDir& data) {
            data.Edit("Corvinel_OriginalBoard", [&](nlohmann::json& board) { edit(board["Tiles"][tile]); });
        };
    };
    // The marker becomes an array nested 10,000 deep (20 KB of brackets) in the file's text.
    const auto nestDeep = [](std::string resource, std::function<void(nlohmann::json&)> mark) {
        return [resource, mark](const TempDataDir& data) {
            nlohmann::json document = data.Read(resource);
            mark(document);
            std::string text = document.dump();
            // The marker includes its quotes, so the brackets replace the whole string and become
            // a real array instead of text containing brackets.
            const std::string marker = "\"NESTED\"";
            // The outermost array holds a single element, the next array, which is why the
            // expected messages say "an array of 1 entry" whatever the depth.
            text.replace(text.find(marker), marker.size(), std::string(10000, '[') + std::string(10000, ']'));
            data.WriteText(resource, text);
        };
    };
    const Case cases[] = {
        {"price nested 10,000 deep",
         nestDeep("Corvinel_OriginalBoard", [](nlohmann::json& b) { b["Tiles"][6]["Buyout"] = "NESTED"; }),
         "Corvinel_OriginalBoard: entry 6: Buyout: expected a whole number, found an array of 1 entry"},
        {"name nested 10,000 deep",
         nestDeep("Corvinel_OriginalBoard", [](nlohmann::json& b) { b["Tiles"][6]["Name"] = "NESTED"; }),
         "Corvinel_OriginalBoard: entry 6: Name: expected a text, found an array of 1 entry"},
        {"card text nested 10,000 deep",
         nestDeep("Corvinel_Chance",
                  [](nlohmann::json& d) { d["ChanceCards"][3]["Description"] = "NESTED"; }),
         "Corvinel_Chance: entry 3: Description: expected a text, found an array of 1 entry"},
        {"card text an object",
         [](const TempDataDir& data) {
             data.Edit("Corvinel_Chance", [](nlohmann::json& d) {
                 // A braced list of pairs that each start with a string becomes a JSON object in
                 // nlohmann::json, not an array of arrays.
                 d["ChanceCards"][3]["Description"] = {{"a", 1}, {"b", 2}};
             });
         },
         "Corvinel_Chance: entry 3: Description: expected a text, found an object of 2 keys"},
        {"city in a non-colour group", editTile(1, [](nlohmann::json& t) { t["Group"] = "Utility"; }),
         "Corvinel_OriginalBoard: entry 1: Group: a city needs one of the eight colour groups, not "
         "\"Utility\""},
        {"rent piece not a number", editTile(3, [](nlohmann::json& t) { t["Rent"] = "5,x,7"; }),
         "Corvinel_OriginalBoard: entry 3: Rent: \"x\" is not a whole number"},
        {"rent piece empty", editTile(3, [](nlohmann::json& t) { t["Rent"] = "5,,7"; }),
         "Corvinel_OriginalBoard: entry 3: Rent: \"\" is not a whole number"},
        {"price as text", editTile(6, [](nlohmann::json& t) { t["Buyout"] = "110"; }),
         "Corvinel_OriginalBoard: entry 6: Buyout: expected a whole number, found \"110\""},
        {"name as number", editTile(6, [](nlohmann::json& t) { t["Name"] = 5; }),
         "Corvinel_OriginalBoard: entry 6: Name: expected a text, found 5"},
        {"entry not an object", editTile(2, [](nlohmann::json& t) { t = 12; }),
         "Corvinel_OriginalBoard: entry 2: expected a JSON object"},
        {"more entries than tiles",
         [](const TempDataDir& data) {
             // The copy of tile 1 lands at index 40, the first one past the valid range 0 to 39,
             // and that is the entry the message names.
             data.Edit("Corvinel_OriginalBoard",
                       [](nlohmann::json& b) { b["Tiles"].push_back(b["Tiles"][1]); });
         },
         "Corvinel_OriginalBoard: entry 40: Index: more entries than the board's 40 tiles"},
        {"fewer entries than tiles",
         [](const TempDataDir& data) {
             // Removing the last tile leaves entries 0 to 38 in place, so the count is the one
             // thing wrong and the message names the array instead of an entry.
             data.Edit("Corvinel_OriginalBoard", [](nlohmann::json& b) { b["Tiles"].erase(39); });
         },
         "Corvinel_OriginalBoard: Tiles: 39 entries, but the board has 40 tiles"},
        {"no tile array",
         [](const TempDataDir& data) {
             data.Write("Corvinel_OriginalBoard", nlohmann::json{{"Tile", 1}});
         },
         "Corvinel_OriginalBoard: Tiles: missing or not an array"},
        {"deck of 15 cards",
         [](const TempDataDir& data) {
             data.Edit("Corvinel_Chance", [](nlohmann::json& d) { d["ChanceCards"].erase(0); });
         },
         "Corvinel_Chance: ChanceCards: a deck holds exactly 16 cards, found 15"},
        {"card text as number",
         [](const TempDataDir& data) {
             data.Edit("Corvinel_CommunityChest",
                       [](nlohmann::json& d) { d["CommunityChestCards"][4]["Description"] = 4; });
         },
         "Corvinel_CommunityChest: entry 4: Description: expected a text, found 4"},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case keeps one broken entry from hiding the next.
        TempDataDir data;
        c.breakIt(data);
        // Both load routes read the same broken files and must give the identical message.
        for (const bool parsedFirst : {false, true}) {
            const Platform::Status status = parsedFirst ? LoadParsed(data.Path()) : Load(data.Path());
            ASSERT_FALSE(status.IsOk()) << c.what << (parsedFirst ? " (parsed first)" : "");
            EXPECT_EQ(status.Message(), c.message) << c.what << (parsedFirst ? " (parsed first)" : "");
        }
    }
}

// Only part of the message is compared, since the rest may hold the parser's or the system's own
// wording.
TEST_F(BoardLoadingTest, MissingOrUnparsableFilesNameThePathOrPosition) {
    for (const bool parsedFirst : {false, true}) {
        const auto load = [&](const TempDataDir& data) {
            return parsedFirst ? LoadParsed(data.Path()) : Load(data.Path());
        };
        {
            TempDataDir data;
            std::filesystem::remove(data.Path() / "Corvinel_OriginalBoard.json");
            const Platform::Status status = load(data);
            ASSERT_FALSE(status.IsOk());
            // The expected path is joined the same way as the one removed, so the separators match
            // on each platform.
            EXPECT_NE(status.Message().find((data.Path() / "Corvinel_OriginalBoard.json").string()),
                      std::string::npos)
                << status.Message();
        }
        {
            TempDataDir data;
            // The array and object are never closed, so parsing fails at the end of the text. This
            // file belongs to the Vantora skin, which is why the skin is switched before the load.
            data.WriteText("Vantora_Chance", "{\"ChanceCards\": [");
            VantoraConstants::Start(VantoraConstants::Skins::Vantora);
            const Platform::Status status = load(data);
            // The skin is put back before the ASSERT, which would leave the test on failure. The
            // second pass also needs Corvinel again, because its first block removes a Corvinel
            // file.
            VantoraConstants::Start(VantoraConstants::Skins::Corvinel);
            ASSERT_FALSE(status.IsOk());
            EXPECT_NE(status.Message().find("Vantora_Chance"), std::string::npos) << status.Message();
        }
    }
}

// Everything a scene reads from the files, in an order that also shows the seeded shuffles.
std::vector<std::string> Contents(GameFixture& fixture) {
    std::vector<std::string> lines;
    for (const Property& p : fixture.Manager().mProperties) {
        std::string rents;
        // A property without rents contributes no numbers.
        for (int rent : p.mRentValues.value_or(std::vector<int>())) {
            rents += std::to_string(rent) + " ";
        }
        lines.push_back(std::to_string(p.mID) + " " + std::string(NameOf(p.mType)) + " " + p.mName + " " +
                        std::to_string(p.mBuyout) + " " + std::to_string(p.mConstruction) + " " +
                        std::string(NameOf(p.mGroup)) + " " + rents);
    }
    for (const Tile& tile : fixture.GetBoard().mTiles) {
        const TileAppearance& look = tile.Appearance();
        // A missing picture is written as -1 and a missing card as a dash, so a difference in
        // presence changes the line.
        lines.push_back(std::string(NameOf(tile.mTileType)) + " " + look.mTileName.mText + " " +
                        look.mTileCityName.mText + " " + look.mTileValue.mText + " " +
                        std::to_string(look.mPicture.value_or(-1)) + " " + (tile.mCard ? "card" : "-"));
    }
    // The decks are listed in their current order without sorting, so two loads match only if
    // their shuffles match too.
    for (const auto* deck : {&fixture.Cards().mChanceCards, &fixture.Cards().mCommunityChestCards}) {
        for (const Card* card : *deck) {
            lines.push_back(std::to_string(card->mCardID) + " " + card->mDescription);
        }
    }
    return lines;
}

TEST_F(BoardLoadingTest, ParsedDataBuildsTheSameGameAsReadingTheFiles) {
    struct Case {
        VantoraConstants::Skins skin;
        int tilesPerRow;
    };
    for (const Case& c :
         {Case{VantoraConstants::Skins::Corvinel, 9}, Case{VantoraConstants::Skins::Vantora, 9},
          Case{VantoraConstants::Skins::Corvinel, 8}}) {
        VantoraConstants::Start(c.skin);
        ASSERT_TRUE(Load(ShippedDataDir(), c.tilesPerRow).IsOk());
        // The lines are copies, taken before the second load sets up the game again, so they
        // remain valid for the comparison.
        const std::vector<std::string> read = Contents(*this);
        ASSERT_TRUE(LoadParsed(ShippedDataDir(), c.tilesPerRow).IsOk());
        EXPECT_EQ(Contents(*this), read) << VantoraConstants::NameOf(c.skin) << " " << c.tilesPerRow;
        // One line per property, one per tile and 32 for the two decks of 16: 2 * 40 + 32 = 112
        // with 9 tiles per row, and 2 * 36 + 32 = 104 with 8. Without this, two empty lists would
        // count as equal.
        ASSERT_EQ(read.size(), static_cast<std::size_t>(2 * (4 * c.tilesPerRow + 4) + 32));
    }
}

// The data is parsed once for Corvinel with 9 tiles, then offered to scenes that differ first in
// skin and then in size. The scene is built by hand here so that its settings can disagree with
// the data.
TEST_F(BoardLoadingTest, ParsedDataOfAnotherSkinOrBoardSizeIsRefused) {
    Platform::Resources resources(ShippedDataDir());
    Platform::Result<GameData> data = GameData::Load(resources, VantoraConstants::Skins::Corvinel, 9);
    ASSERT_TRUE(data.IsOk()) << data.Message();
    // The fixture owns the parsed data because mScene, also a fixture member, is built from it and
    // used after this statement.
    mData = std::make_unique<GameData>(std::move(data.Value()));
    struct Case {
        VantoraConstants::Skins skin;
        int tilesPerRow;
        std::string message;
    };
    const Case cases[] = {
        {VantoraConstants::Skins::Vantora, 9,
         "the game data was read for Corvinel with 9 tiles between corners, but the game is Vantora with 9"},
        {VantoraConstants::Skins::Corvinel, 8,
         "the game data was read for Corvinel with 9 tiles between corners, but the game is Corvinel with 8"},
    };
    for (const Case& c : cases) {
        VantoraConstants::Start(c.skin);
        GameSettings settings;
        settings.mTilesPerRow = c.tilesPerRow;
        mScene = std::make_unique<GameScene>(*mData, mScheduler, mView.AsPorts(), settings);
        // Building the scene with mismatched data raises no error; the disagreement is reported by
        // the Status of this call.
        const Platform::Status status = mScene->LoadGameData();
        ASSERT_FALSE(status.IsOk()) << c.message;
        EXPECT_EQ(status.Message(), c.message);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
