#pragma once

#include <cstddef>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Storage {

// A user-data update kept only within the key budget. `runInTransaction(body)` runs body in one
// transaction (with whatever the store's body takes) and rolls it back when body fails; `writeAndCount`
// writes the values in that transaction and says how many keys the account then holds. False, and nothing
// kept, when that is more than `maxKeys`.
template <typename RunInTransaction, typename WriteAndCount>
Platform::Result<bool> UpdateWithinKeyBudget(RunInTransaction runInTransaction, WriteAndCount writeAndCount,
                                             std::size_t maxKeys) {
    bool overBudget = false;
    const Platform::Status done = runInTransaction([&](auto&... transaction) -> Platform::Status {
        const Platform::Result<std::size_t> held = writeAndCount(transaction...);
        if (!held) {
            return held.ToStatus();
        }
        if (held.Value() > maxKeys) {
            // Failing the body rolls the writes back.
            overBudget = true;
            return Platform::Status::Error("over the key budget");
        }
        return Platform::Status::Ok();
    });
    if (overBudget) {
        return false;
    }
    if (!done) {
        return done;
    }
    return true;
}

}  // namespace Qel::Kestrav::Vantora::Storage
