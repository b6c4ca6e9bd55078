/*
 * Runs the game program as a child and collects what it prints. All reading passes through
 * ReadLine, which keeps each line, so WaitFor and WaitForExit move forward through the output
 * while Line and Lines search only what was already read. Once mExitStatus is set the child has
 * been reaped and its id may belong to another process, so Kill and Signal then do nothing.
 */
#include "support/GameProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/Deadline.h"

namespace Qel::Kestrav::Vantora::Testing {

namespace {

std::vector<std::string> AsOnlineClient(std::vector<std::string> arguments) {
    // The other constructor puts the program's path in front of these, giving path, --headless,
    // --online, then the caller's arguments.
    arguments.insert(arguments.begin(), {"--headless", "--online"});
    return arguments;
}

}  // namespace

GameProcess::GameProcess(std::vector<std::string> arguments)
    : GameProcess(AsGiven{}, AsOnlineClient(std::move(arguments))) {}

GameProcess::GameProcess(AsGiven, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VANTORA_GAME_BINARY);
    mPid = StartWithOutput(std::move(arguments), {"SDL_VIDEODRIVER=offscreen"}, mOutput);
}

GameProcess::~GameProcess() {
    Kill();
}

void GameProcess::Kill() {
    if (mPid > 0 && !mExitStatus) {
        ::kill(mPid, SIGKILL);
        int status = 0;
        ::waitpid(mPid, &status, 0);
        // The shell's way of writing death by a signal: 128 + 9 = 137.
        mExitStatus = 128 + SIGKILL;
    }
}

void GameProcess::Signal(int signal) {
    if (mPid > 0 && !mExitStatus) {
        ::kill(mPid, signal);
    }
}

std::optional<std::string> GameProcess::ReadLine(double seconds) {
    std::optional<std::string> line = mOutput.Next(seconds);
    if (line) {
        mLines.push_back(*line);
    }
    return line;
}

std::optional<std::string> GameProcess::WaitFor(const std::string& prefix, double seconds) {
    const Deadline deadline(seconds);
    while (deadline.SecondsLeft() > 0) {
        // Each read gets only the time left, so many unmatched lines cannot stretch the wait.
        std::optional<std::string> line = ReadLine(deadline.SecondsLeft());
        if (!line) {
            return std::nullopt;
        }
        if (line->starts_with(prefix)) {
            return line->substr(prefix.size());
        }
    }
    return std::nullopt;
}

std::optional<int> GameProcess::WaitForExit(double seconds) {
    const Deadline deadline(seconds);
    // The output ends when the program does.
    while (ReadLine(deadline.SecondsLeft())) {
    }
    // The output can end a little before the process does, so its exit is polled for; a blocking
    // waitpid could overrun the deadline.
    while (!mExitStatus && mPid > 0 && !deadline.HasPassed()) {
        int status = 0;
        if (::waitpid(mPid, &status, WNOHANG) == mPid) {
            // An exit with 3 gives 3, and death by SIGTERM gives 128 + 15 = 143.
            mExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return mExitStatus;
}

std::optional<std::string> GameProcess::Line(const std::string& prefix) const {
    for (const std::string& line : mLines) {
        if (line.starts_with(prefix)) {
            return line.substr(prefix.size());
        }
    }
    return std::nullopt;
}

std::vector<std::string> GameProcess::Lines(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : mLines) {
        if (line.starts_with(prefix)) {
            found.push_back(line.substr(prefix.size()));
        }
    }
    return found;
}

}  // namespace Qel::Kestrav::Vantora::Testing
