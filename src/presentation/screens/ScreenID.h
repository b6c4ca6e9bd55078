/*
 * Numbers the application's screens and converts between a screen's number and its text name. One
 * table serves both directions: NameOf indexes it with the enum value, and ParseScreen searches it
 * and turns the index found back into an enum value. That works only while the values run from 0
 * without gaps and the table lists the names in the same order.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Qel::Kestrav::Vantora::Presentation {

// The screens of the application, by the value the screen controller keeps as its current screen.
enum class ScreenID : int {
    // The values are also indexes into kScreenNames, so a new screen takes the next free number
    // and adds its name at the same place in the table.
    Title = 0,
    VersusPlayer = 1,
    MatchMaker = 2,
    Game = 3,
    Pause = 4,
    PostGame = 5,
    Exit = 6,
    ProfileEdit = 7,
    CreateOrJoinPrivateRoom = 8,
    CreatingRoom = 9,
    RoomCreationFailed = 10,
    PrivateRoomCreated = 11,
    WaitingForOthers = 12,
    JoinPrivateRoom = 13,
    JoiningRoom = 14,
    InvalidRoomCode = 15,
    NoInternet = 16,
    Settings = 17,
    LostConnection = 18,
    ProfileCreate = 19,
    UpdateGame = 20,
    Help = 21,
    Help2 = 22,
    // Asks before the match is left.
    LeaveGame = 23,
    // Says why the saved match cannot be resumed.
    ResumeRefused = 24,
    // The finished matches kept on this device.
    History = 25,
    // One of them replayed on the board.
    Replay = 26,
    // Over the board while the match's dropped connection is being mended; nothing can be done meanwhile.
    Reconnecting = 27,
};

// One more than the largest value, Reconnecting = 27. It sizes the name table and must grow with
// the enum.
inline constexpr int kScreenCount = 28;

// Names beyond kScreenCount fail to compile, but a missing one does not: the last entry would be
// left empty. A swapped pair also compiles and gives both screens the wrong name.
inline constexpr std::array<std::string_view, kScreenCount> kScreenNames = {"Title",
                                                                            "VersusPlayer",
                                                                            "MatchMaker",
                                                                            "Game",
                                                                            "Pause",
                                                                            "PostGame",
                                                                            "Exit",
                                                                            "ProfileEdit",
                                                                            "CreateOrJoinPrivateRoom",
                                                                            "CreatingRoom",
                                                                            "RoomCreationFailed",
                                                                            "PrivateRoomCreated",
                                                                            "WaitingForOthers",
                                                                            "JoinPrivateRoom",
                                                                            "JoiningRoom",
                                                                            "InvalidRoomCode",
                                                                            "NoInternet",
                                                                            "Settings",
                                                                            "LostConnection",
                                                                            "ProfileCreate",
                                                                            "UpdateGame",
                                                                            "Help",
                                                                            "Help2",
                                                                            "LeaveGame",
                                                                            "ResumeRefused",
                                                                            "History",
                                                                            "Replay",
                                                                            "Reconnecting"};

// There is no range check, so the value must be one of the enumerators; a number cast from outside
// 0 to 27 would read past the table. The view returned points to a string literal and stays valid
// for the whole run.
inline std::string_view NameOf(ScreenID screen) {
    return kScreenNames[static_cast<std::size_t>(screen)];
}

// The whole name must match, including case: "Help2" gives Help2 (22), "Help" gives Help (21), and
// "help" gives no value.
inline std::optional<ScreenID> ParseScreen(std::string_view name) {
    for (std::size_t k = 0; k < kScreenNames.size(); ++k) {
        if (kScreenNames[k] == name) {
            return static_cast<ScreenID>(k);
        }
    }
    return std::nullopt;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
