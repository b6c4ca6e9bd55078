#pragma once

namespace Qel::Kestrav::Vantora::Storage {

// Background work (checkpoints, the session sweep) at the idle priority takes a core only when the
// requests leave one idle. A process that may not raise a thread's priority again (neither root nor
// allowed nice 0 by RLIMIT_NICE) keeps the calling thread at the normal priority.
void LowerToIdlePriority();

// The normal priority for its lifetime, for a thread that LowerToIdlePriority() lowered: background
// work holds it while it holds requests back, as at the idle priority it could wait long for a core.
class NormalPriority {
public:
    NormalPriority();
    ~NormalPriority();
    NormalPriority(const NormalPriority&) = delete;
    NormalPriority& operator=(const NormalPriority&) = delete;

private:
    bool mRaised = false;
};

}  // namespace Qel::Kestrav::Vantora::Storage
