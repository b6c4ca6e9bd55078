/*
 * A listener for tests that stores the events it is given and can run a reaction to each, plus
 * helpers that turn events into text. Comparing those lines shows whether two members saw the same
 * stream, and the depth counters show whether one delivery ever started inside another.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "rooms/RoomEvent.h"
#include "rooms/RoomListener.h"

namespace Qel::Kestrav::Vantora::Rooms {

// Values print by their held type. Booleans need a branch of their own, since a stream would
// otherwise write true as 1, the same as the number 1.
inline std::string Describe(const Value& value) {
    std::ostringstream out;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::vector<int>>) {
                out << "[";
                for (int n : v) {
                    out << n << ";";
                }
                out << "]";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (v ? "true" : "false");
            } else {
                out << v;
            }
        },
        value);
    return out.str();
}

// One line per event with everything a member could act on, so that two members' streams compare as text.
inline std::string Describe(const RoomEvent& event) {
    std::ostringstream out;
    out << static_cast<int>(event.mKind) << " #" << event.mSequence << " actor " << event.mActor;
    if (!event.mCallName.empty()) {
        out << " " << event.mCallName << "(";
        for (const Value& argument : event.mArguments) {
            out << Describe(argument) << ",";
        }
        out << ")";
    }
    for (const auto& [key, value] : event.mProperties) {
        out << " " << key << "=" << Describe(value);
    }
    // The two flags are printed just for the event kind that reports them.
    if (event.mKind == RoomEvent::Kind::RoomOptionsChanged) {
        out << " visible " << event.mVisible << " open " << event.mOpen;
    }
    return out.str();
}

class RecordingListener : public RoomListener {
public:
    void OnRoomEvent(const RoomEvent& event) override {
        ++mDepth;
        if (mDepth > mMaxDepth) {
            mMaxDepth = mDepth;
        }
        // The event is stored before the reaction runs, so a reaction that looks at mEvents
        // already finds it last.
        mEvents.push_back(event);
        if (mReaction) {
            mReaction(event);
        }
        --mDepth;
    }

    std::vector<RoomEvent> OfKind(RoomEvent::Kind kind) const {
        std::vector<RoomEvent> found;
        for (const RoomEvent& event : mEvents) {
            if (event.mKind == kind) {
                found.push_back(event);
            }
        }
        return found;
    }

    // The room stream as this member received it from a stream position on.
    std::vector<std::string> Stream(std::uint64_t fromSequence = 1) const {
        std::vector<std::string> lines;
        for (const RoomEvent& event : mEvents) {
            // Sequence 0 marks events outside the room's shared stream, and these are left out.
            if (event.mSequence != 0 && event.mSequence >= fromSequence) {
                lines.push_back(Describe(event));
            }
        }
        return lines;
    }

    std::vector<RoomEvent> mEvents;
    // Called inside the delivery, so it may send further calls; when empty, events are merely
    // recorded.
    std::function<void(const RoomEvent&)> mReaction;
    int mDepth = 0;
    // Stays at 1 as long as no delivery is nested in another.
    int mMaxDepth = 0;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
