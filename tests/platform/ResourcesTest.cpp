/*
 * Checks how resource names turn into files below a data directory, how failed reads and parses
 * are reported, and which data directory is the default. The fixture points a Resources at a
 * temporary directory that the tests fill themselves. Failures come back as a Result with a
 * message, so tests check IsOk before touching Value. The second suite varies VANTORA_DATA_DIR
 * through EnvironmentOverride, which puts the old value back when the test ends.
 */
#include "platform/Resources.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EnvironmentOverride.h"
#include "TemporaryDirectory.h"

namespace Qel::Kestrav::Vantora::Platform {
namespace {

using ::testing::HasSubstr;

class ResourcesTest : public ::testing::Test {
protected:
    TemporaryDirectory mData;
    // Built from the path of mData, so it has to be declared after it.
    Resources mResources{mData.Path()};
};

TEST_F(ResourcesTest, ReadsTextAndJsonByName) {
    mData.Write("Tiny_Board.json", "{\"tiles\": [1, 2, 3]}");

    EXPECT_EQ(mResources.PathOf("Tiny_Board"), mData.Path() / "Tiny_Board.json");
    const Result<std::string> text = mResources.ReadText("Tiny_Board");
    ASSERT_TRUE(text.IsOk()) << text.Message();
    EXPECT_EQ(text.Value(), "{\"tiles\": [1, 2, 3]}");
    const Result<nlohmann::json> json = mResources.ReadJson("Tiny_Board");
    ASSERT_TRUE(json.IsOk()) << json.Message();
    EXPECT_EQ(json.Value().at("tiles").at(2), 3);
}

TEST_F(ResourcesTest, MissingFileNamesTheFullPathSearched) {
    const Result<std::string> text = mResources.ReadText("Corvinel_Chance");
    ASSERT_FALSE(text.IsOk());
    EXPECT_EQ(text.Message(), "cannot read resource \"Corvinel_Chance\": no file at " +
                                  (mData.Path() / "Corvinel_Chance.json").string());
    // ReadJson hands on the message of the failed read unchanged, so callers see the same text
    // from both methods.
    EXPECT_EQ(mResources.ReadJson("Corvinel_Chance").Message(), text.Message());

    // Something does exist at this path, so the error must differ from the one for a missing file.
    std::filesystem::create_directory(mData.Path() / "Folder.json");
    EXPECT_THAT(mResources.ReadText("Folder").Message(), HasSubstr("is not a regular file"));
}

TEST_F(ResourcesTest, ParseErrorNamesTheFileAndTheBytePosition) {
    mData.Write("Broken.json", "{\"a\": 1,\n \"b\": tru }");
    const Result<nlohmann::json> json = mResources.ReadJson("Broken");
    ASSERT_FALSE(json.IsOk());
    EXPECT_THAT(json.Message(), HasSubstr((mData.Path() / "Broken.json").string()));
    // Bytes count from 1 and the line break is one of them: "tru" fills bytes 16 to 18, and the
    // parser fails on the space at 19, where it needed an "e".
    EXPECT_THAT(json.Message(), HasSubstr("at byte 19"));
    EXPECT_THAT(json.Message(), ::testing::Not(HasSubstr("json.exception")));
}

TEST_F(ResourcesTest, NamesThatCouldLeaveTheDataDirectoryAreRefused) {
    mData.Write("secret.json", "{}");
    // The file secret.json lies one level above inner, so "../secret" would point at a real file
    // if the name were resolved. The inner folder itself is not created here, so the expected
    // message has to come from checking the name, not from a failed lookup.
    const Resources inner(mData.Path() / "inner");
    // Even "x..y", which has no separator, is refused. The last name needs its length of 3 to
    // carry the embedded null.
    const std::vector<std::string> names = {"",     "../secret",   "..",   "a/b",
                                            "a\\b", "/etc/passwd", "x..y", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        const Result<std::string> text = inner.ReadText(name);
        ASSERT_FALSE(text.IsOk()) << name;
        EXPECT_THAT(text.Message(), HasSubstr("invalid resource name")) << name;
    }
}

TEST(ResourcesDataDirTest, EnvironmentOverridesTheSourceDataDirectoryWhenNotEmpty) {
    EnvironmentOverride environment;
    environment.Set("VANTORA_DATA_DIR", std::nullopt);
    EXPECT_EQ(Resources::DefaultDataDir(), std::filesystem::path(VANTORA_SOURCE_DATA_DIR));
    // An empty value behaves like an unset one and does not select an empty path.
    environment.Set("VANTORA_DATA_DIR", "");
    EXPECT_EQ(Resources::DefaultDataDir(), std::filesystem::path(VANTORA_SOURCE_DATA_DIR));
    environment.Set("VANTORA_DATA_DIR", "/opt/vantora/data");
    EXPECT_EQ(Resources::DefaultDataDir(), std::filesystem::path("/opt/vantora/data"));
    EXPECT_EQ(Resources(Resources::DefaultDataDir()).DataDir(), std::filesystem::path("/opt/vantora/data"));
}

TEST(ResourcesDataDirTest, AnInstalledTreeFindsItsDataBesideTheProgramBeforeTheEnvironment) {
    TemporaryDirectory prefix;
    const std::filesystem::path program = prefix.Path() / "bin" / "vantora";
    const std::filesystem::path installed = prefix.Path() / "share" / "vantora";
    // The answer is worked out from the path alone, bin/vantora to share/vantora; neither exists
    // at this point.
    EXPECT_EQ(Resources::InstalledDataDirFor(program), installed);

    EnvironmentOverride environment;
    environment.Set("VANTORA_DATA_DIR", "/opt/vantora/data");
    // Nothing installed yet: the environment, then the source tree, as for a developer build.
    EXPECT_EQ(Resources::DefaultDataDirFor(program), std::filesystem::path("/opt/vantora/data"));
    environment.Set("VANTORA_DATA_DIR", std::nullopt);
    EXPECT_EQ(Resources::DefaultDataDirFor(program), std::filesystem::path(VANTORA_SOURCE_DATA_DIR));

    // Once the folder exists it wins, whether the variable is unset or set.
    std::filesystem::create_directories(installed);
    EXPECT_EQ(Resources::DefaultDataDirFor(program), installed);
    environment.Set("VANTORA_DATA_DIR", "/opt/vantora/data");
    EXPECT_EQ(Resources::DefaultDataDirFor(program), installed);
    // Without a program path there is no installed folder to look for, so the environment decides.
    EXPECT_EQ(Resources::DefaultDataDirFor({}), std::filesystem::path("/opt/vantora/data"));

    // A file where the folder would be is not a data folder.
    std::filesystem::remove_all(installed);
    // The share folder survived the removal above, so the stream can create a plain file under the
    // data folder's name.
    std::ofstream(installed) << "not a folder";
    EXPECT_EQ(Resources::DefaultDataDirFor(program), std::filesystem::path("/opt/vantora/data"));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Platform
