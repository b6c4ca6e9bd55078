#pragma once

#include "platform/PreferenceStore.h"
#include "platform/Result.h"
#include "rules/GameSpeed.h"

namespace Qel::Kestrav::Vantora::Services {

// The speed this device plays its own games at and sets on the rooms it makes, as the preference store
// keeps it: the speed's name.
struct GameSpeedSetting {
    static constexpr const char* kKey = "GameSpeed";

    // A missing or unknown name is normal speed.
    static GameSpeed Read(const Platform::PreferenceStore* store);
    static Platform::Status Write(Platform::PreferenceStore& store, GameSpeed speed);
};

}  // namespace Qel::Kestrav::Vantora::Services
