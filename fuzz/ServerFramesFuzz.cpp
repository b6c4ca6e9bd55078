// The room server's frames from several connections, as the relay reads them (no sockets): any text is
// answered or refused, never a crash, and everything the server sends back is a message of the protocol.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "net/RelayHub.h"
#include "protocol/Protocol.h"

using namespace Qel::Kestrav::Vantora;

namespace {

// Takes the place of the sockets. Each outgoing frame is decoded as a client would decode it, and
// a close is ignored: the hub hears of a closed connection only when the input draws that step.
class CheckingOutlet final : public Net::ConnectionOutlet {
public:
    void Deliver(Net::ConnectionId, const Net::Frame& frame) override {
        Fuzz::Require(Protocol::DecodeServerMessage(*frame).has_value(),
                      "the server sent a frame its clients cannot read: " + *frame);
    }
    void Close(Net::ConnectionId, Net::CloseKind, const std::string&) override {}
};

// Frames that are requests of the protocol more often than random bytes would be.
const char* const kFrames[] = {
    R"({"op":"connect","version":"v1","nickname":"a"})",
    R"({"op":"connect","version":"v2"})",
    R"({"op":"createRoom","name":"r","maxMembers":4,"properties":{"k":1},"lobbyProperties":["k"]})",
    R"({"op":"createRoom","maxMembers":2,"visible":false})",
    R"({"op":"joinRoom","name":"r"})",
    R"({"op":"joinRandomRoom","properties":{"k":1},"maxMembers":4})",
    R"({"op":"leaveRoom"})",
    R"({"op":"setMemberProperties","properties":{"seat":[1,2]}})",
    R"({"op":"setRoomProperties","properties":{"k":"v"}})",
    R"({"op":"setRoomOpen","open":false})",
    R"({"op":"setRoomVisible","visible":true})",
    R"({"op":"setMasterClient","actor":2})",
    R"({"op":"call","name":"OnRollDice","args":[3,4,false],"to":"all"})",
    R"({"op":"call","name":"OnSendChat","args":[0,"hi"],"to":"others"})",
    R"({"op":"call","name":"X","args":[[1,2]],"to":1})",
    R"({"op":"listRooms"})",
    R"({"op":"ping","id":7})",
    R"({"op":"setNickname","nickname":"b"})",
    R"({"op":"disconnect"})",
    R"({"op":"reportDesync","callCount":10})",
    R"({"op":"createRoom","name":"m","maxMembers":3,"graceSeconds":1.5,"spectators":true})",
    R"({"op":"joinRoom","name":"m"})",
    R"({"op":"call","name":"StartMatch","beginsMatch":true})",
    R"({"op":"watch","name":"m"})",
    R"({"op":"rejoin","room":"m","token":"00","after":3})",
    R"({"op":"listMatches"})",
    R"({"op":"listSpectators"})",
};

}  // namespace

// Feeds one input to a hub with small limits. The outlet and the clock are declared before the
// hub, which uses both, so they are still there when it is destroyed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Fuzz::FuzzInput in(bytes, size);
    Net::ServerLimits limits;
    limits.mMaxConnections = static_cast<std::size_t>(in.Between(1, 6));
    limits.mRooms.mMaxRooms = static_cast<std::size_t>(in.Between(1, 4));
    // Low rates on a clock that moves only by step 4 let a short run of frames use up a
    // connection's allowance.
    limits.mMessageBurst = in.Between(1, 40);
    limits.mMessagesPerSecond = in.Between(1, 40);
    CheckingOutlet outlet;
    double now = 0;
    Net::RelayHub hub(limits, outlet, [&now] { return now; });

    for (int step = 0; step < 300 && !in.Empty(); ++step) {
        // Six ids against a limit of one to six connections: some opens can exceed the limit, and
        // frames also arrive for ids that were never opened or are already closed.
        const auto connection = static_cast<Net::ConnectionId>(in.Between(1, 6));
        // Draws of 7, 8 and 9 all reach the default, so ready-made requests come up more often
        // than any other step.
        switch (in.Between(0, 9)) {
            case 0:
                (void)hub.Open(connection);
                break;
            case 1: {
                const std::string text = in.Text(2048);
                hub.OnText(connection, text);
                // What the decoder reads, it writes again as a request that reads the same way.
                const Protocol::DecodedRequest decoded = Protocol::DecodeRequest(text);
                if (decoded.mRequest) {
                    // The comparison is between two encodings and not with the input, whose
                    // spacing or key order may differ although the request is the same. After one
                    // trip through the encoder the text must no longer change.
                    const std::string again = Protocol::EncodeRequest(*decoded.mRequest);
                    const Protocol::DecodedRequest reread = Protocol::DecodeRequest(again);
                    Fuzz::Require(reread.mRequest.has_value(),
                                  "a request written again does not read: " + again);
                    Fuzz::Require(Protocol::EncodeRequest(*reread.mRequest) == again,
                                  "a request changed on its way through the encoder: " + again);
                }
                break;
            }
            case 2:
                // Binary frames are reported by their size alone, so there is no content to make
                // up.
                hub.OnBinary(connection, static_cast<std::size_t>(in.Between(0, 100000)));
                break;
            case 3:
                hub.OnClosed(connection, "gone");
                break;
            case 4:
                // Milliseconds to seconds: a draw of 1500 moves the clock by 1.5. The tick follows
                // at once, so deadlines are weighed against the new time.
                now += in.Between(0, 3000) / 1000.0;
                hub.Tick();
                break;
            case 5:
                // A drain concerns the whole hub, so it needs a second draw of 0 out of 0 to 15
                // and leaves many runs undisturbed.
                if (in.Between(0, 15) == 0) {
                    hub.Drain("closing");
                }
                break;
            case 6:
                (void)hub.MetricsText();
                break;
            default:
                hub.OnText(connection, kFrames[in.Between(0, std::size(kFrames) - 1)]);
        }
    }
    return 0;
}
