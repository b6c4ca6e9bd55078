#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/TemporaryDirectory.h"

extern char** environ;

namespace Qel::Kestrav::Vantora::Testing {
namespace {

std::filesystem::path SimProgram() {
    return VANTORA_SIM_BINARY;
}

struct SimRun {
    // The signal that ended the process, or none when it exited.
    std::optional<int> mSignal;
    int mExitCode = 0;
    std::string mOutput;
};

// Starts vantora-sim with the arguments, its standard output into `output`; killed with SIGKILL after
// `killAfter` when that is given and it still runs.
SimRun RunSim(const std::vector<std::string>& arguments, const std::filesystem::path& output,
              std::optional<std::chrono::milliseconds> killAfter = std::nullopt) {
    const std::string program = SimProgram().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    SimRun run;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.mExitCode = -1;
        return run;
    }
    if (killAfter) {
        std::this_thread::sleep_for(*killAfter);
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        run.mSignal = WTERMSIG(status);
    } else {
        run.mExitCode = WEXITSTATUS(status);
    }
    run.mOutput = Platform::TemporaryDirectory::Read(output);
    return run;
}

// The value after "key " on its line of the output.
std::string Field(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(key + " ")) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

class ResumeProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(SimProgram())) << SimProgram() << " is not built";
    }

    // What an uninterrupted run of the same game holds once `calls` calls are saved.
    SimRun Uninterrupted(std::vector<std::string> game, const std::string& calls) {
        game.insert(game.begin(), "play");
        for (const std::string& argument : {std::string("--save"), (mFolder.Path() / "whole.json").string(),
                                            std::string("--stop-after-calls"), calls}) {
            game.push_back(argument);
        }
        return RunSim(game, mFolder.Path() / "whole.txt");
    }

    Platform::TemporaryDirectory mFolder;
};

// A game killed with SIGKILL right after one of its saves comes back, in a new process, to the state and the
// event log an uninterrupted run has at that call, and plays on from there to its end, which removes the
// save.
TEST_F(ResumeProcessTest, AGameKilledAfterACallResumesToTheSameStateAndLog) {
    struct Case {
        const char* mSeed;
        const char* mCalls;
    };
    for (const Case& c : std::vector<Case>{{"5", "1"}, {"5", "37"}, {"9", "250"}, {"23", "600"}}) {
        SCOPED_TRACE(std::string("seed ") + c.mSeed + ", killed after call " + c.mCalls);
        const std::filesystem::path save = mFolder.Path() / "saved.json";
        const SimRun killed =
            RunSim({"play", "--seed", c.mSeed, "--save", save.string(), "--kill-after-calls", c.mCalls},
                   mFolder.Path() / "killed.txt");
        ASSERT_EQ(killed.mSignal, SIGKILL);
        const SimRun resumed = RunSim({"resume", save.string()}, mFolder.Path() / "resumed.txt");
        ASSERT_EQ(resumed.mExitCode, 0);
        const SimRun whole = Uninterrupted({"--seed", c.mSeed}, c.mCalls);
        ASSERT_EQ(whole.mExitCode, 0);
        EXPECT_EQ(Field(resumed.mOutput, "calls"), c.mCalls);
        EXPECT_EQ(Field(whole.mOutput, "calls"), c.mCalls);
        EXPECT_EQ(Field(resumed.mOutput, "state"), Field(whole.mOutput, "state"));
        EXPECT_EQ(Field(resumed.mOutput, "log"), Field(whole.mOutput, "log"));
        EXPECT_FALSE(Field(resumed.mOutput, "state").empty());

        const SimRun playedOn = RunSim({"resume", save.string(), "--play-on"}, mFolder.Path() / "on.txt");
        EXPECT_EQ(playedOn.mExitCode, 0);
        EXPECT_GT(std::stoul("0" + Field(playedOn.mOutput, "calls")), std::stoul(c.mCalls));
        EXPECT_FALSE(std::filesystem::exists(save)) << "a finished game keeps no save";
    }
}

// Killed at moments nobody chose, in the middle of a write too, the save is always whole: it is the game as
// it stood after some call, and resumes to exactly that.
TEST_F(ResumeProcessTest, AGameKilledAtAnyMomentLeavesAWholeSave) {
    int resumedSaves = 0;
    for (const int milliseconds : {15, 30, 45, 60, 90}) {
        SCOPED_TRACE(std::to_string(milliseconds) + " ms");
        const std::filesystem::path save =
            mFolder.Path() / ("timed" + std::to_string(milliseconds) + ".json");
        const SimRun killed = RunSim({"play", "--seed", "31", "--seats", "6", "--save", save.string()},
                                     mFolder.Path() / "killed.txt", std::chrono::milliseconds(milliseconds));
        if (!killed.mSignal || !std::filesystem::exists(save)) {
            continue;
        }
        const SimRun resumed = RunSim({"resume", save.string()}, mFolder.Path() / "resumed.txt");
        ASSERT_EQ(resumed.mExitCode, 0) << "a save killed mid-run was refused";
        const std::string calls = Field(resumed.mOutput, "calls");
        const SimRun whole = Uninterrupted({"--seed", "31", "--seats", "6"}, calls);
        EXPECT_EQ(Field(whole.mOutput, "calls"), calls);
        EXPECT_EQ(Field(resumed.mOutput, "state"), Field(whole.mOutput, "state"));
        EXPECT_EQ(Field(resumed.mOutput, "log"), Field(whole.mOutput, "log"));
        ++resumedSaves;
    }
    EXPECT_GT(resumedSaves, 0) << "no run was killed while it played";
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
