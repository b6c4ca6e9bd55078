#pragma once

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Testing {

// Games write many debug lines that would only drown the test output; the defaults come back afterwards.
class QuietDebugLog {
public:
    QuietDebugLog() { Platform::DebugLog::SetAllEnabled(false); }
    ~QuietDebugLog() { Platform::DebugLog::RestoreDefaults(); }
    QuietDebugLog(const QuietDebugLog&) = delete;
    QuietDebugLog& operator=(const QuietDebugLog&) = delete;
};

}  // namespace Qel::Kestrav::Vantora::Testing
