/*
 * Decides whether this build is current by looking up the skin's own key in the remote values and
 * comparing that text exactly with the version built in here.
 */
#include "presentation/screens/VersionCheck.h"

namespace Qel::Kestrav::Vantora::Presentation {

std::string_view LocalVersion(VantoraConstants::Skins skin) {
    return skin == VantoraConstants::Skins::Corvinel ? "1.3" : "1.0";
}

std::string_view VersionKey(VantoraConstants::Skins skin) {
    return skin == VantoraConstants::Skins::Corvinel ? "GameVersion" : "GameVersion_ReSkin1";
}

bool IsLatestVersion(const RemoteConfig::Values& values, VantoraConstants::Skins skin) {
    const auto found = values.find(VersionKey(skin));
    // An absent key becomes the text "None", so one test below covers both cases.
    const std::string_view published = found == values.end() ? std::string_view("None") : found->second;
    return published == "None" || published == LocalVersion(skin);
}

}  // namespace Qel::Kestrav::Vantora::Presentation
