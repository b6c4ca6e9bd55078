/*
 * Runs CheckData on the shipped data and on copies that have been broken on purpose. Each broken
 * copy starts as a new TempDataDir, gets one edit to one resource, and is then opened through
 * Platform::Resources like the real folder. The status message is compared as a whole, so these
 * tests also fix its form: resource, place in the file, key, and what is wrong. Changing a message
 * in the checker therefore means changing it here.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "commands/CheckData.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

TEST(CheckDataTest, TheShippedDataPassesAndEveryBoardIsPrinted) {
    const Platform::Resources resources(ShippedDataDir());
    std::ostringstream out;
    const Platform::Status status = CheckData(resources, out);
    // Without a passing status the printed text means little, so the test stops here and shows the
    // checker's own message.
    ASSERT_TRUE(status.IsOk()) << status.Message();
    const std::string text = out.str();
    // The texts may appear in any order. They cover the three boards with their tile counts, names
    // printed from the data, and the size of a card deck.
    for (const char* expected :
         {"Corvinel_OriginalBoard (40 tiles)", "Vantora_OriginalBoard (40 tiles)", "8Board (36 tiles)",
          "MUMBAI", "OPALCREST HEIGHTS", "Vantora_CommunityChest: 16 cards"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

// The checker is stricter than the game: it also refuses what the game reads tolerantly.
TEST(CheckDataTest, BrokenCopiesFailWithTheFileEntryAndKey) {
    // The edit receives the whole JSON document of the resource, and `message` is the full status
    // message expected afterwards. Erasing "Buyout" from entry 4 of 8Board, for example, must give
    // exactly "8Board: entry 4: Buyout: missing".
    struct Case {
        std::string resource;
        std::function<void(nlohmann::json&)> edit;
        std::string message;
    };
    // Narrows an edit of one tile to an edit of the whole board. Index and edit are captured by
    // value because the returned function runs much later, in the loop over the cases.
    const auto tile = [](int index, std::function<void(nlohmann::json&)> edit) {
        return [index, edit](nlohmann::json& board) { edit(board["Tiles"][index]); };
    };
    // Entries count from 0, so the index given to tile() is the number the message names. Since
    // only one message comes back, an edit should break a single rule, or the expected text may be
    // hidden behind another complaint.
    const Case cases[] = {
        {"Corvinel_OriginalBoard", tile(1, [](nlohmann::json& t) { t["Type"] = "Cty"; }),
         "Corvinel_OriginalBoard: entry 1: Type: unknown tile kind \"Cty\""},
        {"Vantora_OriginalBoard", tile(3, [](nlohmann::json& t) { t["Group"] = "Purple"; }),
         "Vantora_OriginalBoard: entry 3: Group: unknown group \"Purple\""},
        {"8Board", tile(4, [](nlohmann::json& t) { t.erase("Buyout"); }), "8Board: entry 4: Buyout: missing"},
        {"Corvinel_OriginalBoard", tile(6, [](nlohmann::json& t) { t["Index"] = 7; }),
         "Corvinel_OriginalBoard: entry 6: Index: is 7, but the entry's position is 6"},
        {"Corvinel_OriginalBoard", tile(6, [](nlohmann::json& t) { t["Rent"] = "1,2,3,4,5"; }),
         "Corvinel_OriginalBoard: entry 6: Rent: a City needs 6 rents, found 5"},
        {"Corvinel_OriginalBoard", tile(5, [](nlohmann::json& t) { t["Rent"] = ""; }),
         "Corvinel_OriginalBoard: entry 5: Rent: a Station needs 4 rents, found 0"},
        {"Corvinel_OriginalBoard", tile(4, [](nlohmann::json& t) { t["Cost"] = 150; }),
         "Corvinel_OriginalBoard: entry 4: Cost: the tile would print 150, but the game charges 200"},
        {"Corvinel_OriginalBoard", tile(15, [](nlohmann::json& t) { t["Name"] = "CENTRAL STATION"; }),
         "Corvinel_OriginalBoard: entry 15: Name: the event log calls this tile \"HOWRAH STATION\", found "
         "\"CENTRAL STATION\""},
        {"Vantora_OriginalBoard", tile(7, [](nlohmann::json& t) { t["Type"] = "CommunityChest"; }),
         "Vantora_OriginalBoard: entry 7: Type: the rules expect Chance here, found CommunityChest"},
        {"8Board",
         [](nlohmann::json& board) {
             // A board of 36 tiles has its corners 9 apart, at 0, 9, 18 and 27, so a copy of tile
             // 10 puts an ordinary tile on a corner.
             board["Tiles"][9] = board["Tiles"][10];
             // The copy brings its old Index of 10 along. Set to 9 it matches its position again,
             // which leaves the corner rule as the one that is broken.
             board["Tiles"][9]["Index"] = 9;
         },
         "8Board: entry 9: Type: a corner must be Go, Jail, Restroom or GotoJail"},
        {"Corvinel_OriginalBoard", tile(8, [](nlohmann::json& t) { t["Construction"] = 0; }),
         "Corvinel_OriginalBoard: entry 8: Construction: a city needs a house price above 0"},
        {"Corvinel_Chance",
         [](nlohmann::json& d) { d["ChanceCards"][11]["Description"] = "Pay your school fees."; },
         "Corvinel_Chance: entry 11: Description: card 11 must mention \"`150\": \"Pay your school fees.\""},
        {"Vantora_CommunityChest",
         [](nlohmann::json& d) {
             // The description is still there but no longer names the street, which tests the
             // check of a card's wording; the next case removes the key itself.
             d["CommunityChestCards"][14]["Description"] = "Go back to the first street.";
         },
         "Vantora_CommunityChest: entry 14: Description: card 14 must mention \"COBBLEWICK ROAD\": \"Go back "
         "to "
         "the first street.\""},
        {"Vantora_Chance", [](nlohmann::json& d) { d["ChanceCards"][2].erase("Description"); },
         "Vantora_Chance: entry 2: Description: missing"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the edits from adding up. It is edited before Resources
        // is created on it, so the checker sees the broken copy.
        TempDataDir data;
        data.Edit(c.resource, c.edit);
        const Platform::Resources resources(data.Path());
        std::ostringstream out;
        const Platform::Status status = CheckData(resources, out);
        // A copy that passes ends the whole test, while a wrong message below only marks its case
        // as failed and lets the others run.
        ASSERT_FALSE(status.IsOk()) << c.message;
        EXPECT_EQ(status.Message(), c.message);
    }
}

// Each Blue tile is moved to Green, a group the board already knows, so what breaks is a rule
// about the board as a whole. The message therefore names "Tiles" and the group but no entry.
TEST(CheckDataTest, AMissingColourGroupIsReported) {
    TempDataDir data;
    data.Edit("8Board", [](nlohmann::json& board) {
        // The loop takes references, so the change reaches the board itself and not copies of its
        // tiles.
        for (auto& tile : board["Tiles"]) {
            if (tile["Group"] == "Blue") {
                tile["Group"] = "Green";
            }
        }
    });
    const Platform::Resources resources(data.Path());
    std::ostringstream out;
    const Platform::Status status = CheckData(resources, out);
    ASSERT_FALSE(status.IsOk());
    EXPECT_EQ(status.Message(), "8Board: Tiles: the colour group Blue has no city");
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
