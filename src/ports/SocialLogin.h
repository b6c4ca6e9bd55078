#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

// What a social-network login gives the profile: the person's first name and picture.
struct SocialProfile {
    std::string mId;
    std::string mFirstName;
    // The encoded picture (PNG or JPEG); empty when it could not be fetched, which means the default avatar.
    std::vector<std::uint8_t> mPicture;
};

// A login confirmed on another device: the game shows a short code and an address, the person confirms there.
// Every callback runs on the main thread. A failure (cancelled, expired, refused, unreachable) leaves nothing
// changed on the caller's side.
class SocialLogin {
public:
    struct DeviceCode {
        std::string mUserCode;
        std::string mAddress;
    };
    using CodeReady = std::function<void(const DeviceCode& code)>;
    using Finished = std::function<void(Platform::Result<SocialProfile> profile)>;

    virtual ~SocialLogin() = default;
    // False when the login is not configured on this build or machine; Begin then finishes with a failure.
    virtual bool IsAvailable() const = 0;
    virtual void Begin(CodeReady codeReady, Finished finished) = 0;
    // Stops a login under way; its Finished is not called.
    virtual void Cancel() = 0;
};

}  // namespace Qel::Kestrav::Vantora
