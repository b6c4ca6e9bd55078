/*
 * Picks the storage backend from the prefix of the database setting and returns the opened store
 * behind the common Store interface; a failed open comes back as its own status.
 */
#include "storage/OpenStore.h"

#include <string_view>

#include "storage/PostgresStore.h"
#include "storage/SqliteStore.h"

namespace Qel::Kestrav::Vantora::Storage {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

template <typename Concrete>
Platform::Result<std::unique_ptr<Store>> AsStore(Platform::Result<std::unique_ptr<Concrete>> opened) {
    if (!opened) {
        return opened.ToStatus();
    }
    return std::unique_ptr<Store>(std::move(opened.Value()));
}

}  // namespace

Platform::Result<std::unique_ptr<Store>> OpenStore(const std::string& database, bool syncEveryCommit,
                                                   std::size_t postgresConnections) {
    if (StartsWith(database, "postgresql://") || StartsWith(database, "postgres://")) {
        return AsStore(PostgresStore::Open(database, postgresConnections));
    }
    // The prefix is optional: "sqlite:game.db" and "game.db" both open game.db. "sqlite:" alone
    // and an empty setting both leave an empty path, which is refused below instead of reaching
    // SQLite.
    std::string_view file = database;
    if (StartsWith(file, "sqlite:")) {
        file.remove_prefix(7);
    }
    if (file.empty()) {
        return Platform::Result<std::unique_ptr<Store>>::Error("The database setting names no file.");
    }
    return AsStore(SqliteStore::Open(std::string(file), syncEveryCommit));
}

}  // namespace Qel::Kestrav::Vantora::Storage
