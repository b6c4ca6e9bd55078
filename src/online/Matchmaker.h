#pragma once

#include <array>
#include <functional>
#include <string>

namespace Qel::Kestrav::Vantora {

// The matchmaking screen's logic: the clock since the search began, the five remote slots and the moment
// the search gives up on people and fills the room with computer seats. It draws nothing; the screen
// reads it after every change.
class Matchmaker {
public:
    static constexpr int kRemoteSlots = 5;
    static constexpr double kFakePlayersThreshold = 20.0;
    // How far a searching slot's reel turns each frame; from 1 it comes round to 0.
    static constexpr float kReelStep = 0.01f;

    struct Slot {
        bool mShown = false;
        bool mSearching = false;
        std::string mName = "?";
        std::string mPicture;
        // Where the slot's picture reel stands, 0 to 1: it starts at 0.2 for the first slot up to 1.0 for
        // the fifth and turns while the slot searches.
        float mReelPosition = 0.0f;
    };

    // Runs once per search, the first time the clock passes the threshold.
    void SetOnExceededTime(std::function<void()> handler) { mOnExceededTime = std::move(handler); }

    void StartFindingMatch();
    void StopFindingMatch();
    bool IsFindingMatch() const { return mIsFindingMatch; }
    // The per-frame step while searching: the clock, and the reels of the slots that search.
    void TimeHandler(double frameSeconds);
    double Timer() const { return mTimer; }
    const std::string& TimerText() const { return mTimerString; }
    static std::string FormatTimer(double seconds);

    // The local slot, and the first `count` remote slots set searching with their reels started.
    void LoadFindingMatchProfiles(int count, const std::string& name, const std::string& photo);
    // A seat's member was found: its slot stops searching. Slots count away from the local seat.
    void FoundPlayer(int localSeat, const std::string& name, const std::string& picture, int seat);
    // The seat's member left before the match: its slot searches again.
    void FindPlayerAgain(int localSeat, int seat);
    static int SlotOf(int localSeat, int seat);

    const std::string& LocalName() const { return mLocalName; }
    const std::string& LocalPicture() const { return mLocalPicture; }
    const std::array<Slot, kRemoteSlots>& Slots() const { return mSlots; }

private:
    Slot* RemoteSlot(int localSeat, int seat);

    bool mIsFindingMatch = false;
    bool mCalledFake = false;
    double mTimer = 0.0;
    std::string mTimerString = "00:00";
    std::string mLocalName;
    std::string mLocalPicture;
    std::array<Slot, kRemoteSlots> mSlots{};
    std::function<void()> mOnExceededTime;
};

}  // namespace Qel::Kestrav::Vantora
