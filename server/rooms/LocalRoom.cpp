#include "rooms/LocalRoom.h"

namespace Qel::Kestrav::Vantora::Rooms {

using Platform::Result;
using Platform::Status;

namespace {

// The private service holds no other client, so the version only has to be valid.
constexpr const char* kOfflineVersion = "offline";

}  // namespace

// Connecting a fresh service with a listener and a valid version cannot fail. JoinedLobby stays queued, so
// the first Pump() tells the listener what it is told online after connecting.
LocalRoom::LocalRoom(RoomListener& listener)
    : mClient(mService.Connect(kOfflineVersion, &listener).Value()) {}

Status LocalRoom::Join(const PropertyTable& roomProperties) {
    RoomOptions options;
    options.mName = kRoomName;
    options.mMaxMembers = 1;
    options.mVisible = false;
    options.mOpen = false;
    options.mProperties = roomProperties;
    return mService.CreateRoom(mClient, options);
}

Status LocalRoom::Leave() {
    return mService.LeaveRoom(mClient);
}

Status LocalRoom::SetNickname(const std::string& nickname) {
    return mService.SetNickname(mClient, nickname);
}

Status LocalRoom::SetMemberProperties(const PropertyTable& changes) {
    return mService.SetMemberProperties(mClient, changes);
}

Status LocalRoom::SetRoomProperties(const PropertyTable& changes) {
    return mService.SetRoomProperties(mClient, changes);
}

Status LocalRoom::SetMasterClient(int actor) {
    return mService.SetMasterClient(mClient, actor);
}

Status LocalRoom::SendCall(const std::string& callName, const std::vector<Value>& arguments,
                           CallTarget target) {
    return mService.SendCall(mClient, callName, arguments, target);
}

Result<RoomState> LocalRoom::GetRoom() const {
    return mService.GetRoom(mClient);
}

bool LocalRoom::IsInRoom() const {
    return mService.IsInRoom(mClient);
}

bool LocalRoom::IsMasterClient() const {
    return mService.IsMasterClient(mClient);
}

std::size_t LocalRoom::Pump() {
    return mService.Pump();
}

}  // namespace Qel::Kestrav::Vantora::Rooms
