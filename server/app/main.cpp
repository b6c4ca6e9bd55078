/*
 * Turns the command line and the environment into settings and runs the server with them. Options
 * write straight into the settings structures, the addresses are checked next, and then the room
 * server, the optional backend and the optional Redis directory start in that order, because the
 * later two need the port the first one really got. The config subcommand stores one value and
 * exits without starting a server. The exit code is 2 for a malformed address and 1 when a part
 * fails to start or the value cannot be stored; errors of the command line itself use CLI11's own
 * codes.
 */
#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "backend/BackendNode.h"
#include "net/LogLine.h"
#include "net/RedisDirectory.h"
#include "net/WebSocketServer.h"

namespace {

using namespace Qel::Kestrav::Vantora;

// "ADDR:PORT", the port after the last colon so that a bracketed IPv6 address also reads.
bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    // Refuses a text without a colon, with nothing before the last one or with nothing after it.
    // The host is written before the port is checked, so after a false return the caller must not
    // use it.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        return false;
    }
    host = text.substr(0, colon);
    // The brackets only separate an IPv6 address from its port, so [x]:80 gives the host x. An
    // empty pair stays as it is, since the size must exceed 2.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string digits = text.substr(colon + 1);
    // At most five characters, all digits, and at least one by the check on the colon: std::stoul
    // can neither throw nor overflow here. It also keeps out signs and spaces, which std::stoul
    // would accept.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::stoul(digits);
    // Five digits reach 99999. Without this check 65536 would be cut to port 0 by the cast below.
    if (value > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "vantora-server: the room service of online play. Clients connect to ws://ADDR:PORT/ (wss:// with "
        "--tls-cert and --tls-key); with --web-root the same address serves the web page at "
        "http://ADDR:PORT/. "
        "Every option can also be set by the environment variable named with it."};
    // The values already in these structures are the defaults. capture_default_str() copies them
    // into the help text when an option is added, so a default has to be set before its add_option
    // call.
    Net::ServerSettings settings;
    std::string listen = "127.0.0.1:7770";
    std::string admin = "127.0.0.1:7771";
    // An alias, so the options below write into settings itself. The server must therefore be
    // built after the parse.
    Net::ServerLimits& limits = settings.mLimits;
    // These two are parsed into locals that start from the defaults, and are copied back into the
    // limits after the parse.
    int maxMembers = limits.mRooms.mMaxMembers;
    std::size_t maxRooms = limits.mRooms.mMaxRooms;
    cli.add_option("--listen", listen, "address of the room service, ADDR:PORT (port 0: any free port)")
        ->envname("VANTORA_LISTEN")
        ->capture_default_str();
    cli.add_option("--admin-listen", admin, "address of GET /health and GET /metrics, ADDR:PORT")
        ->envname("VANTORA_ADMIN_LISTEN")
        ->capture_default_str();
    // An empty path means no TLS. That both files are given together is not checked here but left
    // to the servers that load them.
    cli.add_option("--tls-cert", settings.mTlsCertificateFile,
                   "PEM certificate chain; with --tls-key: wss only")
        ->envname("VANTORA_TLS_CERT");
    cli.add_option("--tls-key", settings.mTlsKeyFile, "PEM private key of the certificate")
        ->envname("VANTORA_TLS_KEY");
    // The folder is checked during the parse, so a wrong path ends the program before anything
    // listens.
    cli.add_option(
           "--web-root", settings.mWebRoot,
           "folder of the web page (index.html and its files) served by plain HTTP GET on the --listen "
           "address, beside the WebSocket rooms at /; read once at start; unset: no files are served")
        ->envname("VANTORA_WEB_ROOT")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--idle-timeout", settings.mIdleTimeoutSeconds,
                   "seconds without a frame (pings are sent half-way) before a client counts as gone")
        ->envname("VANTORA_IDLE_TIMEOUT")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--drain-timeout", settings.mDrainSeconds,
                   "seconds clients get to close after SIGTERM before the server exits")
        ->envname("VANTORA_DRAIN_TIMEOUT")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    // The accepted range is 64 to 16777216 bytes, which is 16 MiB.
    cli.add_option("--max-message-bytes", limits.mMaxMessageBytes,
                   "largest frame or message a client may send")
        ->envname("VANTORA_MAX_MESSAGE_BYTES")
        ->check(CLI::Range(64, 16 * 1024 * 1024))
        ->capture_default_str();
    cli.add_option("--max-rate", limits.mMessagesPerSecond,
                   "messages a second a connection may send, sustained")
        ->envname("VANTORA_MAX_RATE")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--rate-burst", limits.mMessageBurst, "messages a connection may send at once")
        ->envname("VANTORA_RATE_BURST")
        ->check(CLI::Range(1.0, 1e9))
        ->capture_default_str();
    cli.add_option("--max-connections", limits.mMaxConnections, "open connections at once")
        ->envname("VANTORA_MAX_CONNECTIONS")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--max-send-queue-bytes", limits.mMaxSendQueueBytes,
                   "bytes waiting for a client that does not read before it is dropped")
        ->envname("VANTORA_MAX_SEND_QUEUE_BYTES")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--max-send-queue-total-bytes", limits.mMaxSendQueueBytesTotal,
                   "bytes waiting over all clients; beyond it the slowest readers are dropped first")
        ->envname("VANTORA_MAX_SEND_QUEUE_TOTAL_BYTES")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--max-connections-per-address", limits.mMaxConnectionsPerAddress,
                   "open connections at once from one client address (before and after the upgrade)")
        ->envname("VANTORA_MAX_CONNECTIONS_PER_ADDRESS")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--connect-timeout", limits.mConnectDeadlineSeconds,
                   "seconds after the WebSocket upgrade within which a client must send connect")
        ->envname("VANTORA_CONNECT_TIMEOUT")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--lobby-timeout", limits.mLobbyDeadlineSeconds,
                   "seconds a connected client may stay outside every room before it is closed")
        ->envname("VANTORA_LOBBY_TIMEOUT")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--max-rooms", maxRooms, "rooms alive at once")
        ->envname("VANTORA_MAX_ROOMS")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--max-members", maxMembers, "largest maximum of members a room may ask for")
        ->envname("VANTORA_MAX_MEMBERS")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    // By the estimate in the help text, a log of 10000 events is about 1.4 million bytes, all
    // queued for a spectator at once. The send queue limit has to be larger than that, or the
    // spectator is dropped as a slow reader.
    cli.add_option("--max-room-log", limits.mRooms.mMaxLoggedEvents,
                   "events a room keeps for rejoins and spectators; a longer match can no longer be rejoined "
                   "or watched. A spectator receives the whole log at once: with more, raise "
                   "--max-send-queue-bytes too (about 140 bytes an event)")
        ->envname("VANTORA_MAX_ROOM_LOG")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    Backend::BackendNodeSettings backendSettings;
    // Stays empty unless the option is given, and empty means that no backend is started.
    std::string backendListen;
    cli.add_option("--backend-listen", backendListen,
                   "address of the game backend (HTTP with JSON), ADDR:PORT; unset: no backend")
        ->envname("VANTORA_BACKEND_LISTEN");
    cli.add_option("--database", backendSettings.mDatabase,
                   "the backend's store: an SQLite file, or postgresql://USER@HOST:PORT/DATABASE")
        ->envname("VANTORA_DATABASE")
        ->capture_default_str();
    cli.add_flag("--sqlite-sync-full", backendSettings.mSyncEveryCommit,
                 "flush SQLite's log to the disk at every commit (survives a power cut; slower)")
        ->envname("VANTORA_SQLITE_SYNC_FULL");
    cli.add_option("--backend-max-rate", backendSettings.mLimits.mAccountRequestsPerSecond,
                   "backend requests a second an account may send, sustained")
        ->envname("VANTORA_BACKEND_MAX_RATE")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--backend-address-rate", backendSettings.mLimits.mAddressRequestsPerSecond,
                   "backend requests a second one client address may send, sustained")
        ->envname("VANTORA_BACKEND_ADDRESS_RATE")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--backend-max-connections", backendSettings.mHttp.mMaxConnections,
                   "backend connections open at once")
        ->envname("VANTORA_BACKEND_MAX_CONNECTIONS")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--backend-max-connections-per-address", backendSettings.mHttp.mMaxConnectionsPerAddress,
                   "backend connections one client address may hold at once (a trusted proxy: no limit)")
        ->envname("VANTORA_BACKEND_MAX_CONNECTIONS_PER_ADDRESS")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--backend-request-timeout", backendSettings.mHttp.mRequestTimeoutSeconds,
                   "seconds a backend request's header and body may take to arrive after its first byte")
        ->envname("VANTORA_BACKEND_REQUEST_TIMEOUT")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    // The delimiter lets one environment variable carry several proxies, separated by commas. The
    // entries are plain text at this point; the backend parses them when it starts.
    cli.add_option("--backend-trusted-proxy", backendSettings.mHttp.mTrustedProxies,
                   "an IP address of a proxy (a TLS terminator) whose X-Forwarded-For names the client, for "
                   "the address budgets")
        ->envname("VANTORA_BACKEND_TRUSTED_PROXY")
        ->delimiter(',');
    cli.add_option(
           "--backend-workers", backendSettings.mPostgresConnections,
           "PostgreSQL connections, each with a thread of its own, that serve backend requests at once")
        ->envname("VANTORA_BACKEND_WORKERS")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    // Takes a comma-separated list like the trusted proxies. The origin of the page this server
    // delivers itself need not be listed, as its port is passed on separately further down.
    cli.add_option(
           "--web-origin", backendSettings.mHttp.mCrossOrigin.mOrigins,
           "an origin, https://HOST[:PORT], whose pages may call the backend (the page behind a proxy); "
           "with --web-root the page on this server's own address may already")
        ->envname("VANTORA_WEB_ORIGIN")
        ->delimiter(',');
    std::string redis;
    std::string publicAddress;
    cli.add_option("--redis", redis,
                   "HOST:PORT of the Redis that holds the room directory shared by several nodes; unset: "
                   "this node alone, its directory in memory")
        ->envname("VANTORA_REDIS");
    cli.add_option("--public-address", publicAddress,
                   "where clients reach this node, ws://HOST:PORT/ (sent to clients of other nodes that join "
                   "its rooms); default: ws:// and the --listen address")
        ->envname("VANTORA_PUBLIC_ADDRESS");
    CLI::App* config =
        cli.add_subcommand("config", "the title's remote configuration in the backend's store");
    // Options the subcommand does not know go to the parent, so --database may also stand after
    // config. CLI11 hands this setting down when a subcommand is created, so it has to come before
    // set is added.
    config->fallthrough();
    CLI::App* configSet = config->add_subcommand("set", "publish KEY with VALUE");
    std::string configKey;
    std::string configValue;
    configSet->add_option("KEY", configKey)->required();
    configSet->add_option("VALUE", configValue)->required();
    // A bare config is an error of the command line. Without this it would pass the parse, miss
    // the branch below and start the server.
    config->require_subcommand(1);
    // The macro returns from main on a bad option and after --help, so the code below sees only
    // options that passed their checks.
    CLI11_PARSE(cli, argc, argv);
    // Needs nothing but the store, so it comes before the address checks and works whatever the
    // listen options say.
    if (configSet->parsed()) {
        if (Platform::Status set = Backend::SetConfigValue(backendSettings.mDatabase, configKey, configValue);
            !set) {
            std::cerr << "vantora-server: " << set.Message() << '\n';
            return 1;
        }
        return 0;
    }
    // Must come before the server is built from settings, or the two options would have no effect.
    limits.mRooms.mMaxRooms = maxRooms;
    limits.mRooms.mMaxMembers = maxMembers;

    // All address texts are checked before the first socket opens, so a typing error in a later
    // option does not leave a half-started node.
    if (!ParseAddress(listen, settings.mHost, settings.mPort)) {
        std::cerr << "vantora-server: --listen must be ADDR:PORT, not " << listen << '\n';
        return 2;
    }
    if (!ParseAddress(admin, settings.mAdminHost, settings.mAdminPort)) {
        std::cerr << "vantora-server: --admin-listen must be ADDR:PORT, not " << admin << '\n';
        return 2;
    }
    // The parse is skipped for an empty text, which is the normal case of no backend and not an
    // error.
    if (!backendListen.empty() &&
        !ParseAddress(backendListen, backendSettings.mHttp.mHost, backendSettings.mHttp.mPort)) {
        std::cerr << "vantora-server: --backend-listen must be ADDR:PORT, not " << backendListen << '\n';
        return 2;
    }
    // rfind with position 0 can match only at the start, so it works as a test for a prefix. An
    // empty address passes, since a default is built once the port is known.
    if (!publicAddress.empty() && publicAddress.rfind("ws://", 0) != 0 &&
        publicAddress.rfind("wss://", 0) != 0) {
        std::cerr << "vantora-server: --public-address must start with ws:// or wss://, not " << publicAddress
                  << '\n';
        return 2;
    }
    Net::RedisDirectorySettings directorySettings;
    if (!redis.empty() && !ParseAddress(redis, directorySettings.mHost, directorySettings.mPort)) {
        std::cerr << "vantora-server: --redis must be HOST:PORT, not " << redis << '\n';
        return 2;
    }
    Net::WebSocketServer server(settings);
    // The port is bound here, but clients are served from Run() on. What lies between needs
    // server.Port(), which is the real port even when --listen asked for port 0.
    if (Platform::Status started = server.Start(); !started) {
        Net::LogLine("error", "start_failed", {{"message", started.Message()}});
        return 1;
    }
    // Shared with the admin thread's metrics, which may still be read while the server goes.
    std::shared_ptr<Backend::BackendNode> backend;
    if (!backendListen.empty()) {
        if (!settings.mWebRoot.empty()) {
            // The page comes from the room server's port and calls the backend on another one,
            // which a browser treats as a different origin. The backend therefore has to know the
            // page's port, and only when a page is served at all.
            backendSettings.mHttp.mCrossOrigin.mPagePort = server.Port();
        }
        // The backend's port speaks TLS with the room port's certificate.
        backendSettings.mHttp.mTlsCertificateFile = settings.mTlsCertificateFile;
        backendSettings.mHttp.mTlsKeyFile = settings.mTlsKeyFile;
        // Everything in backendSettings has to be in place by now, the certificate and the page
        // port included.
        auto started = Backend::BackendNode::Start(backendSettings);
        if (!started) {
            Net::LogLine("error", "backend_start_failed", {{"message", started.Message()}});
            return 1;
        }
        backend = std::move(started.Value());
        // The lambda holds its own share of the node, so the node lives at least as long as the
        // server keeps this callback, even after the local pointer is gone.
        server.AddMetrics([backend] { return backend->MetricsText(); });
        Net::LogLine("info", "backend_listening", {{"port", backend->Port()}});
    }
    std::unique_ptr<Net::RedisDirectory> directory;
    if (!redis.empty()) {
        // A given address wins, which a node behind a proxy needs. Otherwise the address is built
        // from the listen host and the real port, and a certificate turns the scheme from ws to
        // wss.
        directorySettings.mPublicAddress =
            !publicAddress.empty() ? publicAddress
                                   : std::string(settings.mTlsCertificateFile.empty() ? "ws://" : "wss://") +
                                         settings.mHost + ":" + std::to_string(server.Port()) + "/";
        auto connected = Net::RedisDirectory::Connect(directorySettings);
        if (!connected) {
            Net::LogLine("error", "directory_start_failed", {{"message", connected.Message()}});
            return 1;
        }
        directory = std::move(connected.Value());
        // The server gets a bare pointer while main keeps the ownership, so the directory has to
        // stay alive for the whole of Run().
        server.SetDirectory(directory.get());
        Net::LogLine("info", "directory_joined",
                     {{"node", directory->NodeId()}, {"public_address", directorySettings.mPublicAddress}});
    }
    // Blocks for the life of the node. The backend and the directory are set up before it, so the
    // first client already finds both.
    server.Run();
    return 0;
}
