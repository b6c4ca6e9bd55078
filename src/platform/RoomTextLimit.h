#pragma once

#include <cstddef>

namespace Qel::Kestrav::Vantora::Platform {

// The longest string value, in bytes, that the room service carries in a call; it refuses a longer one.
// The game's own fields stop there so that what a person types is never refused for its length.
inline constexpr std::size_t kMaxRoomStringBytes = 4096;

}  // namespace Qel::Kestrav::Vantora::Platform
