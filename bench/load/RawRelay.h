#pragma once

namespace Qel::Kestrav::Vantora::Load {

// The yardstick of the room server: a room relay written straight on Boost.Beast, one thread, with only
// what the load clients use (connect, create or join a room by name, a call relayed to every member), each
// relayed call encoded once and shared by its members' queues. Serves on 127.0.0.1:`port` (0: a free one,
// printed) until it is killed.
int ServeRawRelay(int port);

}  // namespace Qel::Kestrav::Vantora::Load
