#pragma once

#include <string_view>

#include "ports/RemoteConfig.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora::Presentation {

// This build's version text for the skin, as the published version is written.
std::string_view LocalVersion(VantoraConstants::Skins skin);
// The published-version key of the skin.
std::string_view VersionKey(VantoraConstants::Skins skin);
// True when the published version is this build's or is not published ("None" or absent); any other
// value, older or newer, asks for an update.
bool IsLatestVersion(const RemoteConfig::Values& values, VantoraConstants::Skins skin);

}  // namespace Qel::Kestrav::Vantora::Presentation
