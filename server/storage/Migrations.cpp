#include "storage/Migrations.h"

namespace Qel::Kestrav::Vantora::Storage {

namespace {

// The two dialects keep the same tables, columns and indexes. The rank index is in leaderboard order, so a
// window around a player reads a few index entries on each side of it whatever the number of accounts.
constexpr Migration kSqlite[] = {
    {1, R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    custom_id_digest TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL);
CREATE TABLE sessions (
    ticket_digest TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    expires_at INTEGER NOT NULL);
CREATE INDEX sessions_expiry ON sessions (expires_at);
CREATE TABLE user_data (
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    is_public INTEGER NOT NULL,
    PRIMARY KEY (account_id, key));
CREATE TABLE statistics (
    name TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    value INTEGER NOT NULL,
    PRIMARY KEY (name, account_id));
CREATE INDEX statistics_rank ON statistics (name, value DESC, account_id);
CREATE TABLE title_config (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
)sql"},
};

constexpr Migration kPostgres[] = {
    {1, R"sql(
CREATE TABLE accounts (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    custom_id_digest TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL);
CREATE TABLE sessions (
    ticket_digest TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    expires_at BIGINT NOT NULL);
CREATE INDEX sessions_expiry ON sessions (expires_at);
CREATE TABLE user_data (
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    is_public BOOLEAN NOT NULL,
    PRIMARY KEY (account_id, key));
CREATE TABLE statistics (
    name TEXT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    value BIGINT NOT NULL,
    PRIMARY KEY (name, account_id));
CREATE INDEX statistics_rank ON statistics (name, value DESC, account_id);
CREATE TABLE title_config (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
)sql"},
    // A PostgreSQL text cannot hold NUL, which a JSON string value may: values are kept as their UTF-8 bytes.
    {2, R"sql(
ALTER TABLE user_data ALTER COLUMN value TYPE BYTEA USING convert_to(value, 'UTF8');
)sql"},
};

}  // namespace

// The array has static storage duration, so the span stays valid for the whole run of the program.
std::span<const Migration> SqliteMigrations() {
    return kSqlite;
}

std::span<const Migration> PostgresMigrations() {
    return kPostgres;
}

}  // namespace Qel::Kestrav::Vantora::Storage
