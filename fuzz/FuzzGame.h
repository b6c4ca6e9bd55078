#pragma once

#include <string>

#include "FuzzCheck.h"
#include "platform/DebugLog.h"
#include "rules/GameManager.h"
#include "rules/LedgerCheck.h"
#include "scene/GameScene.h"

namespace Qel::Kestrav::Vantora::Fuzz {

// Games write many debug lines; a fuzzer runs millions of them.
inline void QuietLog() {
    static const bool quiet = [] {
        Platform::DebugLog::SetAllEnabled(false);
        return true;
    }();
    (void)quiet;
}

inline void RequireLedger(GameScene& scene, const std::string& when) {
    const std::string broken = BrokenLedgerRule(scene.Manager(), scene.GetBoard());
    Require(broken.empty(), broken + " (" + when + ")");
}

}  // namespace Qel::Kestrav::Vantora::Fuzz
