#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

// Downloads the profile picture of a social-network account by its id, `pixels` wide and high; the callback
// runs on the main thread.
class PictureFetch {
public:
    using Fetched = std::function<void(Platform::Result<std::vector<std::uint8_t>> picture)>;
    // The sizes the game asks for: a profile (the person's own, or another's on a matchmaking slot), and a
    // seat of a match.
    static constexpr int kProfilePixels = 500;
    static constexpr int kSeatPixels = 300;

    virtual ~PictureFetch() = default;
    virtual void FetchProfilePicture(const std::string& accountId, int pixels, Fetched fetched) = 0;
};

}  // namespace Qel::Kestrav::Vantora
