/*
 * Changes environment variables for the lifetime of an object. Set notes a variable's original
 * state before applying the new one, and the destructor applies the noted states again.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace Qel::Kestrav::Vantora::Platform {

// Sets or unsets environment variables for a test and restores what was there before.
class EnvironmentOverride {
public:
    EnvironmentOverride() = default;
    ~EnvironmentOverride() {
        for (const auto& [name, value] : mSaved) {
            Apply(name, value);
        }
    }
    // A copy would restore the same variables a second time, at a different moment.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

    // An empty optional unsets the variable.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first Set of a name records it: after setting HOME to a and then b, the value
        // from before a returns.
        if (mSaved.find(name) == mSaved.end()) {
            const char* current = std::getenv(name.c_str());
            mSaved[name] = current ? std::optional<std::string>(current) : std::nullopt;
        }
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::map<std::string, std::optional<std::string>> mSaved;
};

}  // namespace Qel::Kestrav::Vantora::Platform
