#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Qel::Kestrav::Vantora::Storage {

// One step of the schema. Steps are applied in version order, each in its own transaction, and recorded
// in schema_migrations; a released step is never edited, a change is a new step.
struct Migration {
    std::int64_t mVersion;
    std::string_view mSql;
};

std::span<const Migration> SqliteMigrations();
std::span<const Migration> PostgresMigrations();

}  // namespace Qel::Kestrav::Vantora::Storage
