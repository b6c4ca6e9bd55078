/*
 * Command-line entry point that maps each subcommand to one call into the simulator and its result
 * to an exit code. It takes the default skin from the environment, registers the subcommands with
 * options bound to local variables, parses, starts the skin and then tests which subcommand was
 * given. Several subcommands share the same variables, so the order of those tests matters.
 * Results go to standard output and errors to standard error. Exit code 0 means success, 1 a
 * failed command and 2 an unusable skin in the environment, while the parser picks its own code
 * for bad arguments.
 */
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "commands/CheckData.h"
#include "commands/OnlineMatch.h"
#include "commands/Replay.h"
#include "commands/SavedMatchRun.h"
#include "commands/Simulate.h"
#include "platform/DebugLog.h"
#include "platform/Resources.h"
#include "rules/VantoraConstants.h"

namespace Vantora = Qel::Kestrav::Vantora;

namespace {

// Flushes standard output first, so that a partial report appears ahead of the error when both go
// to one terminal. Returns the exit code so that callers can write `return Fail(...)`.
int Fail(const std::string& message) {
    std::cout.flush();
    std::cerr << "error: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vantora-sim: the game's rules without a window"};
    // Exactly one subcommand must be given. The last lines of main depend on this, as they run
    // `play` without testing for it.
    app.require_subcommand(1);

    // Read before parsing because it supplies the default for --skin. A bad value therefore ends
    // the program even when --skin is given.
    const std::optional<VantoraConstants::Skins> environmentSkin = VantoraConstants::SkinFromEnvironment();
    if (!environmentSkin) {
        std::cerr << "error: VANTORA_SKIN must be Corvinel or Vantora\n";
        return 2;
    }
    std::string dataDir = Vantora::Platform::Resources::DefaultDataDir().string();
    std::string skinName(VantoraConstants::NameOf(*environmentSkin));
    // Binds to the same dataDir and skinName for each command. That is harmless because a single
    // subcommand runs, and a variable keeps its default when its option is absent.
    const auto addCommonOptions = [&](CLI::App* command) {
        command->add_option("--data", dataDir,
                            "data directory (default: share/vantora beside the program, $VANTORA_DATA_DIR, "
                            "or the source tree's)");
        command->add_option("--skin", skinName, "Corvinel or Vantora (default: $VANTORA_SKIN or Corvinel)")
            ->check(CLI::IsMember({"Corvinel", "Vantora"}));
    };

    CLI::App* checkData =
        app.add_subcommand("check-data", "check the board and deck files and print the boards");
    addCommonOptions(checkData);

    // Shared by simulate, play and resume. The defaults quoted in the help texts repeat the
    // initial values in SimulationOptions, so the two have to be changed together.
    Vantora::SimulationOptions options;
    std::string recordDir;
    bool json = false;
    CLI::App* simulate = app.add_subcommand("simulate", "play computer-only games and report statistics");
    addCommonOptions(simulate);
    simulate->add_option("--games", options.mGames, "number of games (default 1)");
    simulate->add_option("--seats", options.mSeats, "seats per game, 2 to 6 (default 4)");
    // This seed goes through GameSeed for each game, while the --seed of play is used as it is. So
    // `play --seed 1` is not the first game of `simulate --seed 1`.
    simulate->add_option("--seed", options.mSeed,
                         "seed of the run; each game gets its own from it (default 1)");
    simulate->add_option("--max-turns", options.mMaxTurns,
                         "turns after which a game is capped (default 2000)");
    simulate->add_option("--record", recordDir, "write every game as a replay file into this folder");
    simulate->add_flag("--json", json, "print one JSON object instead of a readable report");

    CLI::App* play = app.add_subcommand("play", "play one computer-only game and print its event log");
    addCommonOptions(play);
    play->add_option("--seats", options.mSeats, "seats, 2 to 6 (default 4)");
    play->add_option("--seed", options.mSeed, "the game's seed, as a simulation reports it (default 1)");
    play->add_option("--max-turns", options.mMaxTurns, "turns after which the game stops (default 2000)");
    // Shared by play and resume: --save and the resume file both fill mFile. The two call limits
    // take effect only in a saved run, as PlayOne does not receive them.
    Vantora::SavedRunOptions savedRun;
    play->add_option("--save", savedRun.mFile,
                     "save the game into this file after every call, as the app saves an offline match; "
                     "then print its call count and state and log hashes instead of the log");
    play->add_option("--kill-after-calls", savedRun.mKillAfterCalls,
                     "with --save: the process kills itself (SIGKILL) once this many calls are saved");
    play->add_option("--stop-after-calls", savedRun.mStopAfterCalls,
                     "with --save: stop once this many calls are saved");

    bool playOn = false;
    CLI::App* resume = app.add_subcommand(
        "resume", "rebuild a saved match and print its call count and state and log hashes");
    // There is no --skin here, because ResumeSavedGame takes the skin from the save.
    resume->add_option("--data", dataDir,
                       "data directory (default: share/vantora beside the program, $VANTORA_DATA_DIR, or the "
                       "source tree's)");
    resume->add_option("file", savedRun.mFile, "the saved match")->required();
    resume->add_flag("--play-on", playOn, "then play it on to its end, saving it after every call");
    resume->add_option("--max-turns", options.mMaxTurns, "with --play-on: turns after which it stops");

    std::string replayFile;
    bool printLog = false;
    bool printState = false;
    CLI::App* replay =
        app.add_subcommand("replay", "re-execute a recorded game and print its log or final state");
    replay->add_option("--data", dataDir,
                       "data directory (default: share/vantora beside the program, $VANTORA_DATA_DIR, or the "
                       "source tree's)");
    replay->add_option("file", replayFile, "the replay file")->required();
    replay->add_flag("--log", printLog, "print the event log, oldest first, one entry per line");
    replay->add_flag("--state", printState, "print the final state as one JSON object");

    Vantora::OnlineSoakOptions soakOptions;
    CLI::App* soak =
        app.add_subcommand("soak", "play seeded online matches on several devices and check they agree");
    soak->add_option("--data", dataDir,
                     "data directory (default: share/vantora beside the program, $VANTORA_DATA_DIR, or the "
                     "source tree's)");
    soak->add_option("--games", soakOptions.mMatches, "number of matches (default 100)");
    soak->add_option("--seats", soakOptions.mSeats, "seats per match, 2 to 6 (default 4)");
    soak->add_option("--people", soakOptions.mPeople,
                     "devices per match; the master's computer plays the rest (default all)");
    soak->add_option("--seed", soakOptions.mSeed, "seed of the run (default 1)");
    soak->add_option("--max-turns", soakOptions.mMaxTurns, "turns after which a match stops (default 2000)");
    soak->add_option("--lag", soakOptions.mDeliveryLag,
                     "each device receives each event of the room up to this many seconds late (default 0)");
    soak->add_flag("--departure", soakOptions.mDeparture,
                   "one device of each match leaves it, at a moment and seat drawn from the match's seed");
    // Kept as text for the parser and copied into soakOptions after parsing.
    std::string soakReports;
    soak->add_option("--desync-reports", soakReports,
                     "write the calls every device ran and dropped into DIR/seed-S for each failed match");

    // The macro returns from main on bad arguments and also after printing --help. The bound
    // variables hold the user's values only from here on.
    CLI11_PARSE(app, argc, argv);

    // The dereference relies on the name being a known one: it is either the default from NameOf
    // or has passed the IsMember check.
    const VantoraConstants::Skins skin = *VantoraConstants::ParseSkin(skinName);
    // CheckData and SoakOnline are called below without a skin argument, so it is started here.
    // The play, simulate and resume paths start theirs again from the options or the save.
    VantoraConstants::Start(skin);
    options.mSkin = skin;
    const Vantora::Platform::Resources resources(dataDir);
    // Handled before the debug log is switched off, so check-data keeps that output.
    if (checkData->parsed()) {
        const Vantora::Platform::Status status = Vantora::CheckData(resources, std::cout);
        if (!status) {
            return Fail(status.Message());
        }
        std::cout << "all data files are valid\n";
        return 0;
    }
    // The debug log would drown the report and cost time in thousands of games.
    Vantora::Platform::DebugLog::SetAllEnabled(false);
    if (soak->parsed()) {
        // Checked here because the parser sets no range on these options. Zero people is accepted,
        // and so is a number equal to the seats.
        if (soakOptions.mSeats < 2 || soakOptions.mSeats > 6 || soakOptions.mPeople < 0 ||
            soakOptions.mPeople > soakOptions.mSeats || soakOptions.mDeliveryLag < 0.0) {
            return Fail("--seats must be 2 to 6, --people at most the seats and --lag not negative");
        }
        soakOptions.mReportFolder = soakReports;
        const Vantora::OnlineSoakReport report = Vantora::SoakOnline(resources, soakOptions);
        std::cout << report.mMatches << " online matches of " << soakOptions.mSeats
                  << " seats: " << report.mFinished << " finished, " << report.mComparisons
                  << " state comparisons, " << report.mFailures.size() << " failures\n";
        for (const std::string& failure : report.mFailures) {
            std::cout << "failure: " << failure << "\n";
        }
        // Any failed match makes the exit code 1, so a script can detect it without reading the
        // text.
        return report.mFailures.empty() ? 0 : 1;
    }
    if (replay->parsed()) {
        const auto file = Vantora::ReadReplayFile(replayFile);
        if (!file) {
            return Fail(file.Message());
        }
        const auto outcome = Vantora::ReplayGame(resources, file.Value());
        if (!outcome) {
            return Fail(outcome.Message());
        }
        const Vantora::ReplayOutcome& replayed = outcome.Value();
        // The two lists run in parallel, so one index serves both. Dropped calls go to standard
        // error, which keeps standard output to the log and state, and they do not change the exit
        // code.
        for (std::size_t k = 0; k < replayed.mDroppedCalls.size(); ++k) {
            std::cerr << "dropped call: " << replayed.mDroppedCalls[k] << ": " << replayed.mDropReasons[k]
                      << "\n";
        }
        if (printLog) {
            for (const std::string& line : outcome.Value().mLog) {
                std::cout << line << "\n";
            }
        }
        // Printed after the log and on a single line, so with both flags the state is the last
        // line of output. With neither flag, standard output stays empty.
        if (printState) {
            std::cout << outcome.Value().mState.dump() << "\n";
        }
        return 0;
    }
    // Must be tested before the --save check below: resume also fills savedRun.mFile and would
    // otherwise start a new game over the save.
    if (resume->parsed()) {
        const Vantora::Platform::Status resumed =
            Vantora::ResumeSavedGame(resources, options, savedRun, playOn, std::cout);
        return resumed ? 0 : Fail(resumed.Message());
    }
    // With resume already handled, only `play --save` can have set this path.
    if (!savedRun.mFile.empty()) {
        const Vantora::Platform::Status played =
            Vantora::PlaySavedGame(resources, options, savedRun, std::cout);
        return played ? 0 : Fail(played.Message());
    }
    if (simulate->parsed()) {
        // mRecordDir is set only when a folder was given, because Simulate takes any value in it
        // as a request to create the folder and write replays.
        if (!recordDir.empty()) {
            options.mRecordDir = recordDir;
        }
        const auto report = Vantora::Simulate(resources, options);
        if (!report) {
            return Fail(report.Message());
        }
        // ToText ends with its own line break and ToJson does not, so one is added to the JSON.
        std::cout << (json ? report.Value().ToJson() + "\n" : report.Value().ToText());
        // Only stalled games make the run fail; games that reach the turn cap are a normal result.
        return report.Value().mStalledSeeds.empty() ? 0 : 1;
    }
    const Vantora::Platform::Status played = Vantora::PlayOne(resources, options, std::cout);
    return played ? 0 : Fail(played.Message());
}
