#pragma once

#include <string>

#include "platform/PreferenceStore.h"
#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Services {

// The profile as the preference store keeps it between runs.
struct SavedProfile {
    static constexpr const char* kSetupKey = "ProfileSetup";
    static constexpr const char* kModeKey = "LocalPlayer_Mode";
    static constexpr const char* kIdKey = "LocalPlayer_ID";
    static constexpr const char* kNameKey = "LocalPlayer_Name";

    std::string mLoginMode;
    std::string mId;
    std::string mName;

    // Only "True" counts as a completed profile.
    static bool IsSetUp(const Platform::PreferenceStore& store);
    static SavedProfile Read(const Platform::PreferenceStore& store);
    // Marks the profile completed and writes the three values.
    Platform::Status Write(Platform::PreferenceStore& store) const;
};

}  // namespace Qel::Kestrav::Vantora::Services
