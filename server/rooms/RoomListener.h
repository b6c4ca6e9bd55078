#pragma once

#include "rooms/RoomEvent.h"

namespace Qel::Kestrav::Vantora::Rooms {

// Receives the events of one client; called only from the host's delivery pump, never from inside the
// operation that caused the event.
class RoomListener {
public:
    virtual ~RoomListener() = default;
    virtual void OnRoomEvent(const RoomEvent& event) = 0;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
