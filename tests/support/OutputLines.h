#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Qel::Kestrav::Vantora::Testing {

// The lines a child process writes to a pipe, read with a deadline; the pipe is closed with this.
class OutputLines {
public:
    OutputLines() = default;
    ~OutputLines();
    OutputLines(const OutputLines&) = delete;
    OutputLines& operator=(const OutputLines&) = delete;

    // Reads the lines from this end of a pipe from now on.
    void Attach(int readEnd);
    // The next whole line; nothing when none came within `seconds` or the writer is gone.
    std::optional<std::string> Next(double seconds);

private:
    int mReadEnd = -1;
    std::string mBuffered;
};

// Starts the program arguments[0] with its standard output going to `output`, the given "NAME=value"
// settings added to its environment, killed when the test process dies. The child's id, or -1.
int StartWithOutput(std::vector<std::string> arguments, std::vector<std::string> environment,
                    OutputLines& output);

}  // namespace Qel::Kestrav::Vantora::Testing
