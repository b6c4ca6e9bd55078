#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

// The title's published settings (string keys and values), read from wherever the host keeps them.
class RemoteConfig {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    // Runs on the main thread.
    using Fetched = std::function<void(Platform::Result<Values> values)>;

    virtual ~RemoteConfig() = default;
    virtual void Fetch(Fetched fetched) = 0;
};

}  // namespace Qel::Kestrav::Vantora
