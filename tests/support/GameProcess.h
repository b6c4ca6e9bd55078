#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/OutputLines.h"

namespace Qel::Kestrav::Vantora::Testing {

// The real vantora program, by default as a headless online client (--headless --online plus the given
// arguments), its printed lines read as they come; killed when the test ends if it still runs.
class GameProcess {
public:
    explicit GameProcess(std::vector<std::string> arguments);
    // The real vantora program with exactly the given arguments.
    struct AsGiven {};
    GameProcess(AsGiven, std::vector<std::string> arguments);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The next printed line that starts with `prefix`, without the prefix; nothing when the output ended
    // or `seconds` passed.
    std::optional<std::string> WaitFor(const std::string& prefix, double seconds);
    // Reads every line until the program ends (at most `seconds`); its exit status then, else nothing.
    std::optional<int> WaitForExit(double seconds);
    void Kill();
    // Sends the signal to the running program.
    void Signal(int signal);
    // The value after "prefix" of the first line read so far that starts with it.
    std::optional<std::string> Line(const std::string& prefix) const;
    // Every such value, in order.
    std::vector<std::string> Lines(const std::string& prefix) const;
    const std::vector<std::string>& Output() const { return mLines; }

private:
    std::optional<std::string> ReadLine(double seconds);

    int mPid = -1;
    OutputLines mOutput;
    std::vector<std::string> mLines;
    std::optional<int> mExitStatus;
};

}  // namespace Qel::Kestrav::Vantora::Testing
