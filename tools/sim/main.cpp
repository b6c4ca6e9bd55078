#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "commands/CheckData.h"
#include "platform/Resources.h"
#include "rules/VantoraConstants.h"

namespace Vantora = Qel::Kestrav::Vantora;

int main(int argc, char** argv) {
    CLI::App app{"vantora-sim: the game's rules without a window"};
    app.require_subcommand(1);

    std::string dataDir = Vantora::Platform::Resources::DefaultDataDir().string();
    const std::optional<VantoraConstants::Skins> environmentSkin = VantoraConstants::SkinFromEnvironment();
    if (!environmentSkin) {
        std::cerr << "error: VANTORA_SKIN must be Corvinel or Vantora\n";
        return 2;
    }
    std::string skinName(VantoraConstants::NameOf(*environmentSkin));

    CLI::App* checkData =
        app.add_subcommand("check-data", "check the board and deck files and print the boards");
    checkData->add_option("--data", dataDir,
                          "data directory (default: $VANTORA_DATA_DIR or the source tree's)");
    checkData->add_option("--skin", skinName, "skin whose currency the skin-neutral board's table uses")
        ->check(CLI::IsMember({"Corvinel", "Vantora"}));

    CLI11_PARSE(app, argc, argv);

    VantoraConstants::Start(*VantoraConstants::ParseSkin(skinName));
    if (checkData->parsed()) {
        const Vantora::Platform::Resources resources(dataDir);
        const Vantora::Platform::Status status = Vantora::CheckData(resources, std::cout);
        if (!status) {
            std::cout.flush();
            std::cerr << "error: " << status.Message() << "\n";
            return 1;
        }
        std::cout << "all data files are valid\n";
    }
    return 0;
}
