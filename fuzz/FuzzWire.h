#pragma once

#include <limits>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "online/CallQueue.h"
#include "online/CallTable.h"

namespace Qel::Kestrav::Vantora::Fuzz {

// A call name: mostly one of the catalogue, the deck order or chat, now and then anything.
inline std::string CallName(FuzzInput& in) {
    const auto calls = QueuedCalls();
    const int pick = in.Between(0, static_cast<int>(calls.size()) + 2);
    if (pick < static_cast<int>(calls.size())) {
        return std::string(calls[static_cast<std::size_t>(pick)].mName);
    }
    if (pick == static_cast<int>(calls.size())) {
        return "SendShuffleLists";
    }
    return pick == static_cast<int>(calls.size()) + 1 ? "OnSendChat" : in.Text(24);
}

// A small number most of the time, so that seats, tiles and dice come up; any 32-bit number otherwise.
inline int Number(FuzzInput& in) {
    return in.Flag() ? in.Between(-2, 40)
                     : in.Between(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

inline WireArgument Argument(FuzzInput& in) {
    switch (in.Between(0, 3)) {
        case 0:
            return Number(in);
        case 1:
            return in.Flag();
        case 2:
            return in.Text(48);
        default: {
            std::vector<int> list(static_cast<std::size_t>(in.Between(0, 20)));
            for (int& value : list) {
                value = Number(in);
            }
            return list;
        }
    }
}

// Any typed call another device could send.
inline WireCall AnyWireCall(FuzzInput& in) {
    WireCall call{CallName(in), {}};
    const int count = in.Between(0, 8);
    for (int k = 0; k < count; ++k) {
        call.mArguments.push_back(Argument(in));
    }
    return call;
}

}  // namespace Qel::Kestrav::Vantora::Fuzz
