#pragma once

#include <string>

namespace Qel::Kestrav::Vantora {

// The game backend's sign-in with the local profile; it runs every time the main scene starts with a
// completed profile, and again when the profile is completed.
class BackendLogin {
public:
    virtual ~BackendLogin() = default;
    virtual void Login(const std::string& name, const std::string& loginMode, const std::string& id) = 0;
};

}  // namespace Qel::Kestrav::Vantora
