#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

// Downloads the profile picture of a social-network account by its id; the callback runs on the main thread.
class PictureFetch {
public:
    using Fetched = std::function<void(Platform::Result<std::vector<std::uint8_t>> picture)>;

    virtual ~PictureFetch() = default;
    virtual void FetchProfilePicture(const std::string& accountId, Fetched fetched) = 0;
};

}  // namespace Qel::Kestrav::Vantora
