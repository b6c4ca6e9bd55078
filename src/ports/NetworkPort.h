#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

class TypedCall;

// The call queue the action operations send through: over the room when a game is online, straight back
// to this device when it is not.
class NetworkPort {
public:
    virtual ~NetworkPort() = default;
    virtual bool IsMasterClient() const = 0;
    // A call text: the call's name and its arguments separated by commas.
    virtual void Send(const std::string& callText) = 0;
    // A queued call as its procedure takes it. It is checked first against this device's state when no
    // call is waiting or on its way that could change it, and sent only when it passes; the error says
    // why it was not sent.
    virtual Platform::Status Post(const TypedCall& call) = 0;
    // A chat line of `seat` to every device of the room, this one included; an error says why it was not
    // sent.
    virtual Platform::Status SendChat(int seat, const std::string& text) = 0;
    // What the room holds for a seat: its member's name and picture, or nothing.
    virtual std::optional<std::string> MemberName(int seat) const = 0;
    virtual std::optional<std::string> MemberPicture(int seat) const = 0;
    // This device's match is over: the master role goes to the next member of the room.
    virtual void SetNewMasterClient() = 0;
    // The person is alone: the match goes on with this device only, every call coming back to it.
    virtual void SetOfflineMode() = 0;
    // The match is over for this device: it leaves the room. Offline there is no room to leave.
    virtual void LeaveService() {}
    // Calls wait in the queue from HoldCalls until ReleaseCalls: while the board opens, so that every device
    // runs the first turn's start before any call, however late its board opened.
    virtual void HoldCalls() {}
    virtual void ReleaseCalls() {}
    // The call texts this device has run, in order.
    virtual const std::vector<std::string>& ExecutedCalls() const = 0;
};

}  // namespace Qel::Kestrav::Vantora
