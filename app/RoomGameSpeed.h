#pragma once

#include <string>
#include <variant>

#include "rooms/RoomEvent.h"
#include "rooms/RoomListener.h"
#include "rules/GameSpeed.h"
#include "services/net/RoomClient.h"

namespace Qel::Kestrav::Vantora::App {

// An online match goes at its room's speed, so that every device of it paces the match alike: the device
// that makes a room sets the room's property "gamespeed" the moment the room exists, before it can send
// any start of the match, and every device reads it as the match starts. It stands between the room client
// and the online flow and passes every event on.
class RoomGameSpeed final : public Rooms::RoomListener {
public:
    static constexpr const char* kProperty = "gamespeed";

    RoomGameSpeed(Services::RoomClient& client, Rooms::RoomListener& flow) : mClient(&client), mFlow(&flow) {
        client.SetListener(this);
    }
    RoomGameSpeed(const RoomGameSpeed&) = delete;
    RoomGameSpeed& operator=(const RoomGameSpeed&) = delete;

    // The speed of the rooms this device makes, and of a match it plays without a room.
    void SetHostSpeed(GameSpeed speed) { mHostSpeed = speed; }

    // The room's speed; a room that names none, or no speed, plays at normal speed.
    GameSpeed MatchSpeed() const {
        const auto& room = mClient->Room();
        if (!room || mClient->IsOffline()) {
            return mHostSpeed;
        }
        const auto found = room->mProperties.find(kProperty);
        const std::string* name =
            found == room->mProperties.end() ? nullptr : std::get_if<std::string>(&found->second);
        return name != nullptr ? GameSpeedNamed(*name).value_or(GameSpeed::Normal) : GameSpeed::Normal;
    }

    void OnRoomEvent(const Rooms::RoomEvent& event) override {
        if (event.mKind == Rooms::RoomEvent::Kind::CreatedRoom) {
            mClient->SetRoomProperties({{kProperty, std::string(NameOf(mHostSpeed))}});
        }
        mFlow->OnRoomEvent(event);
    }

private:
    Services::RoomClient* mClient;
    Rooms::RoomListener* mFlow;
    GameSpeed mHostSpeed = GameSpeed::Normal;
};

}  // namespace Qel::Kestrav::Vantora::App
