/*
 * Runs the search clock and the state of the remote slots. LoadFindingMatchProfiles resets the
 * slots, StartFindingMatch zeroes the clock, and TimeHandler then advances both until
 * StopFindingMatch. FoundPlayer and FindPlayerAgain switch a single slot between found and
 * searching, and both reach it through RemoteSlot.
 */
#include "online/Matchmaker.h"

#include <cmath>

namespace Qel::Kestrav::Vantora {

void Matchmaker::StartFindingMatch() {
    mCalledFake = false;
    mIsFindingMatch = true;
    mTimer = 0.0;
    mTimerString = FormatTimer(0.0);
}

void Matchmaker::StopFindingMatch() {
    mCalledFake = false;
    mIsFindingMatch = false;
}

std::string Matchmaker::FormatTimer(double seconds) {
    // Fractions are cut off, not rounded: 75.9 seconds gives 1 and 15, so "01:15", and 600 gives
    // "10:00".
    const int minutes = static_cast<int>(seconds / 60.0);
    const int rest = static_cast<int>(std::fmod(seconds, 60.0));
    const std::string minuteText = minutes == 0   ? "00:"
                                   : minutes < 10 ? "0" + std::to_string(minutes) + ":"
                                                  : std::to_string(minutes) + ":";
    return minuteText + (rest < 10 ? "0" : "") + std::to_string(rest);
}

void Matchmaker::TimeHandler(double frameSeconds) {
    if (!mIsFindingMatch) {
        return;
    }
    mTimer += frameSeconds;
    mTimerString = FormatTimer(mTimer);
    for (Slot& slot : mSlots) {
        if (slot.mShown && slot.mSearching) {
            slot.mReelPosition += kReelStep;
            if (slot.mReelPosition >= 1.0f) {
                slot.mReelPosition = 0.0f;
            }
        }
    }
    if (mTimer > kFakePlayersThreshold && !mCalledFake) {
        // Set before the handler runs, so that a handler which starts a new search keeps the
        // cleared flag of that search.
        mCalledFake = true;
        if (mOnExceededTime) {
            mOnExceededTime();
        }
    }
}

void Matchmaker::LoadFindingMatchProfiles(int count, const std::string& name, const std::string& photo) {
    mLocalName = name;
    mLocalPicture = photo;
    for (int k = 0; k < kRemoteSlots; ++k) {
        Slot& slot = mSlots[static_cast<std::size_t>(k)];
        slot = Slot{};
        slot.mShown = k < count;
        slot.mSearching = slot.mShown;
        slot.mReelPosition = slot.mShown ? 0.2f * static_cast<float>(k + 1) : 0.0f;
    }
}

int Matchmaker::SlotOf(int localSeat, int seat) {
    // With local seat 2, seats 0, 1 and 3 map to slots 2, 1 and 3. The local seat maps to its own
    // number, here 2, which is why RemoteSlot has to refuse it separately.
    return seat < localSeat ? localSeat - seat : seat;
}

Matchmaker::Slot* Matchmaker::RemoteSlot(int localSeat, int seat) {
    const int number = SlotOf(localSeat, seat);
    if (number < 1 || number > kRemoteSlots || seat == localSeat) {
        return nullptr;
    }
    // Slot numbers start at 1, array indices at 0.
    return &mSlots[static_cast<std::size_t>(number - 1)];
}

void Matchmaker::FoundPlayer(int localSeat, const std::string& name, const std::string& picture, int seat) {
    Slot* slot = RemoteSlot(localSeat, seat);
    if (slot == nullptr) {
        return;
    }
    slot->mName = name.empty() ? "Guest" : name;
    slot->mPicture = picture;
    slot->mSearching = false;
}

void Matchmaker::FindPlayerAgain(int localSeat, int seat) {
    Slot* slot = RemoteSlot(localSeat, seat);
    if (slot == nullptr) {
        return;
    }
    slot->mName = "?";
    slot->mPicture.clear();
    slot->mSearching = true;
}

}  // namespace Qel::Kestrav::Vantora
