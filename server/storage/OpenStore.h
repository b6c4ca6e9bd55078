#pragma once

#include <memory>
#include <string>

#include "platform/Result.h"
#include "storage/Store.h"

namespace Qel::Kestrav::Vantora::Storage {

// The store a database setting names: "postgresql://..." (or "postgres://...") for PostgreSQL, otherwise
// an SQLite file ("sqlite:PATH" or a bare PATH). The schema is brought up to date before it returns.
// PostgreSQL opens `postgresConnections` connections, served at once.
Platform::Result<std::unique_ptr<Store>> OpenStore(const std::string& database, bool syncEveryCommit = false,
                                                   std::size_t postgresConnections = 1);

}  // namespace Qel::Kestrav::Vantora::Storage
