/*
 * Stores the game speed as the text NameOf gives and reads it back through GameSpeedNamed, with
 * normal speed also standing in when there is no store.
 */
#include "services/config/GameSpeedSetting.h"

namespace Qel::Kestrav::Vantora::Services {

GameSpeed GameSpeedSetting::Read(const Platform::PreferenceStore* store) {
    if (store == nullptr) {
        return GameSpeed::Normal;
    }
    return GameSpeedNamed(store->GetString(kKey)).value_or(GameSpeed::Normal);
}

Platform::Status GameSpeedSetting::Write(Platform::PreferenceStore& store, GameSpeed speed) {
    return store.SetString(kKey, NameOf(speed));
}

}  // namespace Qel::Kestrav::Vantora::Services
