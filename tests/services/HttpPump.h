#pragma once

#include <chrono>
#include <thread>

#include "platform/Scheduler.h"
#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Testing {

// Delivers HTTP results and runs the scheduler's due calls, as a frame would, until `done` holds. The
// limit only keeps a broken build from hanging the run; false means `done` never came.
template <typename Done>
bool PumpUntil(Services::HttpClient& http, Platform::Scheduler* scheduler, Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        http.DeliverCompleted();
        if (scheduler != nullptr) {
            scheduler->RunNext();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits, delivering nothing, until `done` holds (something another thread does); false if it never did.
template <typename Done>
bool WaitFor(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Qel::Kestrav::Vantora::Testing
