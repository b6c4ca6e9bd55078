#pragma once

#include <functional>
#include <utility>

namespace Qel::Kestrav::Vantora {

// Completion callbacks: actions that animate, wait for a person or are replicated report their end
// through these. Any of them may be empty; an empty one is skipped.
using JobQueueComplete = std::function<void()>;
using RollAnimationComplete = std::function<void(JobQueueComplete job)>;
using AnimateComplete = std::function<void()>;
using VFXComplete = std::function<void()>;
using AuctionComplete = std::function<void(JobQueueComplete job, int id, int money)>;
using DecisionComplete = std::function<void()>;
using NotificationComplete = std::function<void()>;

template <typename Callback, typename... Args>
void Signal(const Callback& callback, Args&&... args) {
    if (callback) {
        callback(std::forward<Args>(args)...);
    }
}

}  // namespace Qel::Kestrav::Vantora
