#pragma once

#include <chrono>

namespace Qel::Kestrav::Vantora::Testing {

// The end of a wait made of several smaller waits, so that together they keep to one bound.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(double seconds)
        : mEnd(Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {}

    // Negative once it has passed.
    double SecondsLeft() const { return std::chrono::duration<double>(mEnd - Clock::now()).count(); }
    // Whole milliseconds, as poll() takes them; 0 or less once it has passed.
    long long MillisecondsLeft() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(mEnd - Clock::now()).count();
    }
    bool HasPassed() const { return Clock::now() >= mEnd; }

private:
    Clock::time_point mEnd;
};

}  // namespace Qel::Kestrav::Vantora::Testing
