#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/Resources.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::App {

// A device of an online match without a person at it: the scripted person goes from the title through the
// online screens into a room and plays its seat by tapping, on real time against a real room server.
struct OnlineClientOptions {
    std::string mServerUrl;
    // Join the private room of this code; with mCreateRoom make one; with neither a random match.
    std::optional<int> mRoomCode;
    bool mCreateRoom = false;
    int mSeats = 2;
    // Real seconds before the client gives up.
    double mSeconds = 120.0;
    // Game seconds per real second once the match runs: every wait of the game (steps, pop-ups, turn and
    // bid clocks) passes this much faster on this device.
    double mSpeed = 1.0;
    std::uint64_t mSeed = 1;
    std::string mName = "Guest";
    // Sent once through the chat window when the match is running; empty sends nothing.
    std::string mChat;
    // Where a desync report goes; empty writes none.
    std::filesystem::path mReportFolder;
    // How long a room this client creates keeps a dropped member's seat once the match runs. 0, unlike the
    // app: a client killed in a test departs at once, as the departure tests expect.
    double mGraceSeconds = 0.0;
};

// Plays the match and prints what the tests compare: the room code (when it made the room), its seat,
// chat lines and seats out as they come, and at the end the result, the knock-out order, the number of
// executed calls and the state hash after each of them. Returns 0 when the match ended on this device; on
// SIGTERM or SIGINT it reports "stopped", leaves the room and returns 128 plus the signal's number.
int RunOnlineClient(const Platform::Resources& resources, const Ui::TextMetrics& metrics,
                    const OnlineClientOptions& options, std::ostream& out);

}  // namespace Qel::Kestrav::Vantora::App
