/*
 * Turns the seats after the first into JSON text and back; reading overlays the kept entries on
 * seats the caller has already made and never adds or removes one.
 */
#include "services/config/PassDeviceSeatSettings.h"

#include <nlohmann/json.hpp>

namespace Qel::Kestrav::Vantora::Services {
namespace {

bool IsGuestPicture(const std::string& picture) {
    for (int number = 0; number < kGuestPictureCount; ++number) {
        if (picture == GuestPicture(number)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void PassDeviceSeatSettings::Read(const Platform::PreferenceStore* store, std::vector<LocalSeat>& seats) {
    if (store == nullptr) {
        return;
    }
    // With exceptions off, text that is not JSON parses to a discarded value, which is no array,
    // so it ends at the check below.
    const nlohmann::json kept = nlohmann::json::parse(store->GetString(kKey), nullptr, false);
    if (!kept.is_array()) {
        return;
    }
    // Entry k belongs to seat k + 1: with four seats at most entries 0 to 2 are used, and the sum
    // keeps the bound right for an empty list, where size() - 1 would wrap.
    for (std::size_t k = 0; k < kept.size() && k + 1 < seats.size(); ++k) {
        const nlohmann::json& entry = kept[k];
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            entry["name"].get<std::string>().size() > kMaxNameBytes || !entry.contains("computer") ||
            !entry["computer"].is_boolean()) {
            continue;
        }
        LocalSeat& seat = seats[k + 1];
        seat.mName = entry["name"].get<std::string>();
        seat.mIsComputer = entry["computer"].get<bool>();
        if (entry.contains("picture") && entry["picture"].is_string() &&
            IsGuestPicture(entry["picture"].get<std::string>())) {
            seat.mPicture = entry["picture"].get<std::string>();
        }
    }
}

Platform::Status PassDeviceSeatSettings::Write(Platform::PreferenceStore& store,
                                               const std::vector<LocalSeat>& seats) {
    nlohmann::json kept = nlohmann::json::array();
    for (std::size_t k = 1; k < seats.size(); ++k) {
        kept.push_back(
            {{"name", seats[k].mName}, {"picture", seats[k].mPicture}, {"computer", seats[k].mIsComputer}});
    }
    return store.SetString(kKey, kept.dump());
}

}  // namespace Qel::Kestrav::Vantora::Services
