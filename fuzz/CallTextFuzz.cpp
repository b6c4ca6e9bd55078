// The call text and its typed wire form: whatever converts must convert back to the same call.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzWire.h"

using namespace Qel::Kestrav::Vantora;

// The lowest bit of the first byte picks the direction: set, the remaining bytes are taken as call
// text and go to the wire and back; clear, a typed call is built and goes to text and back. Input
// that does not convert at all is accepted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput in(data, size);
    if (in.Flag()) {
        const std::string text(in.Rest());
        const CallFields fields(text);
        // The answer is dropped, because arbitrary fields only have to get through the check.
        if (const CallDefinition* definition = FindQueuedCall(fields.Name())) {
            (void)IsWellFormed(*definition, fields);
        }
        if (const std::optional<WireCall> call = CallQueue::ToWire(text)) {
            const std::optional<std::string> back = CallQueue::FromWire(*call);
            Fuzz::Require(back.has_value(),
                          "a call text converted to the wire does not convert back: " + text);
            // Wire forms are compared, not texts, so a spelling may change if the call stays the
            // same.
            Fuzz::Require(CallQueue::ToWire(*back) == call,
                          "the wire form of " + text + " changed on its way back");
        }
    } else {
        const WireCall call = Fuzz::AnyWireCall(in);
        if (const std::optional<std::string> text = CallQueue::FromWire(call)) {
            Fuzz::Require(CallQueue::ToWire(*text) == call, "a typed " + call.mName + " became the text " +
                                                                *text + ", which reads as another call");
        }
    }
    return 0;
}
