/*
 * Starts a child program with its standard output on a pipe and cuts what arrives into lines.
 * StartWithOutput hands the pipe's read end to an OutputLines, which owns it from then on. Next
 * serves buffered text first and waits on the pipe only when no whole line is left.
 */
#include "support/OutputLines.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "support/Deadline.h"

namespace Qel::Kestrav::Vantora::Testing {

OutputLines::~OutputLines() {
    if (mReadEnd >= 0) {
        ::close(mReadEnd);
    }
}

void OutputLines::Attach(int readEnd) {
    mReadEnd = readEnd;
}

std::optional<std::string> OutputLines::Next(double seconds) {
    const Deadline deadline(seconds);
    while (true) {
        // Looked for before the time is checked, so lines already buffered are returned even with
        // no time left. From "ab\ncd" this returns "ab" and keeps "cd" until its newline comes.
        if (const std::size_t end = mBuffered.find('\n'); end != std::string::npos) {
            std::string line = mBuffered.substr(0, end);
            mBuffered.erase(0, end + 1);
            return line;
        }
        const long long left = deadline.MillisecondsLeft();
        if (left <= 0 || mReadEnd < 0) {
            return std::nullopt;
        }
        pollfd wait{mReadEnd, POLLIN, 0};
        // The time left was rounded down: 2.7 ms counts as 2, and waiting 3 covers it.
        const int ready = ::poll(&wait, 1, static_cast<int>(left) + 1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t got = ::read(mReadEnd, chunk, sizeof chunk);
        if (got <= 0) {
            return std::nullopt;
        }
        mBuffered.append(chunk, static_cast<std::size_t>(got));
    }
}

int StartWithOutput(std::vector<std::string> arguments, std::vector<std::string> environment,
                    OutputLines& output) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return -1;
    }
    const int pid = ::fork();
    if (pid == 0) {
        // A test that dies (a crash, a time-out) must not leave its children running.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A shell's background job ignores SIGINT, and the ignoring is inherited: the child starts as it
        // would from a terminal.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        // putenv keeps the pointer rather than a copy, so the strings must live until execv.
        for (std::string& setting : environment) {
            ::putenv(setting.data());
        }
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent's own write end is closed by now; left open, it would keep the reader from ever
    // seeing the output end.
    output.Attach(pipeEnds[0]);
    return pid;
}

}  // namespace Qel::Kestrav::Vantora::Testing
