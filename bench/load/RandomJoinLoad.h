#pragma once

#include <string>
#include <vector>

namespace Qel::Kestrav::Vantora::Load {

struct RandomJoinSettings {
    // The nodes' ports on 127.0.0.1; device k connects first to mPorts[k % size].
    std::vector<int> mPorts;
    int mDevices = 400;
    // Event loops of the tool, each with its share of the devices, so that the tool is not what limits.
    int mThreads = 4;
    double mWarmupSeconds = 1.0;
    double mSeconds = 5.0;
    // A device whose room has not filled by then leaves it and looks again.
    double mGiveUpSeconds = 5.0;
    std::string mVersion = "load";
    // Names the figures' line.
    std::string mLabel;
};

// Devices looking for a random room of 4 again and again, as the game does; prints one line of figures.
// Returns the process's exit status: 1 when a device met an error or lost its connection.
int RunRandomJoins(const RandomJoinSettings& settings);

}  // namespace Qel::Kestrav::Vantora::Load
