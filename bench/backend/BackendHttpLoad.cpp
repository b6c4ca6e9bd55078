// Backend load over real HTTP: keep-alive connections on threads of their own send the game's mix
// (login, data update, statistic update, leaderboard read) to a running vantora-server backend, at a paced
// rate or as fast as it answers, and report requests a second and the latency of each kind. Latency is
// counted from when a paced request was due, so that a stall of the server counts for every request it
// held back. `--seed` fills a store with accounts before the server is started on it.
#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/OpenStore.h"

namespace {

using namespace Qel::Kestrav::Vantora;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The order is shared by three places: kKindNames, the rows of Worker::mMilliseconds and the turn
// taken by n % kKinds. kKinds is the count of the kinds before it, so a new kind goes in front of
// it, with a name at the same position.
enum Kind { kLogin, kUpdateData, kUpdateStatistic, kLeaderboard, kKinds };
constexpr const char* kKindNames[kKinds] = {"login", "user-data update", "statistic update", "leaderboard"};

// One keep-alive connection, blocking.
class Connection {
public:
    // A failed connect throws nothing: it leaves mOpen false, and every later Post then returns 0.
    // Nagle's delay is switched off so that a small request leaves at once and does not add
    // waiting time to the measured latency.
    explicit Connection(std::uint16_t port) : mSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(mSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        mOpen = ::connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Connection() { ::close(mSocket); }
    // A copy would close the same descriptor a second time, so each thread builds its own
    // connection in place.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The status, 0 when the connection failed; the body in `body`.
    int Post(const std::string& path, const std::string& payload, const std::string& ticket,
             std::string& body) {
        std::string request =
            "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
        // Login passes an empty ticket and goes out without this header.
        if (!ticket.empty()) {
            request += "Authorization: Bearer " + ticket + "\r\n";
        }
        request += "Content-Length: " + std::to_string(payload.size()) + "\r\n\r\n" + payload;
        // MSG_NOSIGNAL makes a write to a connection the server has closed return an error, where
        // SIGPIPE would end the whole program. A short write counts as a failure too, since the
        // rest of the request is not sent.
        if (!mOpen || ::send(mSocket, request.data(), request.size(), MSG_NOSIGNAL) !=
                          static_cast<ssize_t>(request.size())) {
            return mOpen = false, 0;
        }
        std::size_t headerEnd;
        // A reply may arrive in pieces, so reading goes on until the blank line that ends the
        // headers is in the buffer.
        while ((headerEnd = mBuffer.find("\r\n\r\n")) == std::string::npos) {
            if (!Receive()) {
                return 0;
            }
        }
        // The header must be spelled exactly so and lie before the blank line; a match further on
        // would belong to the body. A reply without it has no known end, so the connection is
        // given up. The 12 bytes are what "HTTP/1.1 200" takes.
        const std::size_t lengthAt = mBuffer.find("Content-Length: ");
        if (lengthAt == std::string::npos || lengthAt > headerEnd || mBuffer.size() < 12) {
            return mOpen = false, 0;
        }
        // 16 is the length of "Content-Length: "; the conversion stops at the carriage return
        // after the digits.
        const auto length = static_cast<std::size_t>(std::stoul(mBuffer.substr(lengthAt + 16)));
        // With the blank line at 100 and a length of 20, the reply is complete at 124 bytes: 100 +
        // 4 + 20.
        while (mBuffer.size() < headerEnd + 4 + length) {
            if (!Receive()) {
                return 0;
            }
        }
        // The status follows the nine characters of "HTTP/1.1 ".
        const int status = std::atoi(mBuffer.c_str() + 9);
        body = mBuffer.substr(headerEnd + 4, length);
        // Only this reply is removed, so the next Post starts reading at the beginning of its own.
        mBuffer.erase(0, headerEnd + 4 + length);
        return status;
    }

private:
    // Appends whatever has arrived, up to one chunk. Zero bytes means the server closed the
    // connection and a negative count is an error; both end the use of this connection.
    bool Receive() {
        char chunk[16384];
        const ssize_t got = ::recv(mSocket, chunk, sizeof chunk, 0);
        if (got <= 0) {
            mOpen = false;
            return false;
        }
        mBuffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int mSocket;
    // Once false it stays false, as nothing connects again.
    bool mOpen = false;
    std::string mBuffer;
};

// Two 64-bit values as 16 hex digits each make 32 characters, and the 33rd byte holds the
// terminator.
std::string Secret(std::mt19937_64& random) {
    char text[33];
    std::snprintf(text, sizeof(text), "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

// Sorts the caller's samples in place, which main relies on afterwards. The index is rounded down:
// 200 samples at 0.99 give 197.01, so element 197, the third largest.
double Percentile(std::vector<double>& samples, double fraction) {
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

// What one thread measured. A failure is any status but 200, a broken connection included, and its
// latency is kept among the samples as well.
struct Worker {
    std::vector<double> mMilliseconds[kKinds];
    std::size_t mFailures = 0;
    std::size_t mRequests = 0;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"vantora-backend-http-load: the game's mix over HTTP against a running backend"};
    std::string seed;
    std::int64_t seedAccounts = 100000;
    int port = 7772;
    int connections = 32;
    int playersPerConnection = 20;
    double rate = 0.0;
    double seconds = 10.0;
    cli.add_option("--seed", seed, "fill this store (SQLite file or postgresql://) with accounts, then exit");
    cli.add_option("--seed-accounts", seedAccounts, "accounts --seed makes")->capture_default_str();
    cli.add_option("--port", port, "the backend's port on 127.0.0.1")->capture_default_str();
    cli.add_option("--connections", connections, "keep-alive connections, each on a thread")
        ->capture_default_str();
    cli.add_option("--players", playersPerConnection, "players logged in per connection")
        ->capture_default_str();
    cli.add_option("--rate", rate, "requests a second over all connections; 0: as fast as answered")
        ->capture_default_str();
    cli.add_option("--seconds", seconds, "length of the measured run")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    // Seeding works on the store directly and returns before any connection is opened. It fills
    // "highscore", the statistic the load later updates and reads.
    if (!seed.empty()) {
        auto store = Storage::OpenStore(seed);
        if (!store) {
            std::cerr << store.Message() << '\n';
            return 1;
        }
        const auto started = Clock::now();
        if (Platform::Status seeded = store.Value()->SeedAccounts("highscore", seedAccounts); !seeded) {
            std::cerr << seeded.Message() << '\n';
            return 1;
        }
        std::printf("seeded %lld accounts in %.1f s\n", static_cast<long long>(seedAccounts),
                    std::chrono::duration<double>(Clock::now() - started).count());
        return 0;
    }

    // Sized once before the threads start, so their references stay valid. Each thread writes its
    // own element only, and main reads them after the joins, so no lock is needed.
    std::vector<Worker> results(static_cast<std::size_t>(connections));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> setupFailed{false};
    // The time between two requests of one connection. At 200 requests a second over 32
    // connections it is 0.16 s, and the starts are then 5 ms apart.
    const auto interval =
        rate > 0.0 ? std::chrono::duration<double>(connections / rate) : std::chrono::duration<double>(0.0);
    std::vector<std::thread> threads;
    Clock::time_point start;
    for (int c = 0; c < connections; ++c) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, c] {
            Worker& worker = results[static_cast<std::size_t>(c)];
            // A fixed seed per connection gives each its own players, and the same ones again on a
            // repeated run.
            std::mt19937_64 random(static_cast<std::uint64_t>(c) + 1);
            Connection connection(static_cast<std::uint16_t>(port));
            std::vector<std::pair<std::string, std::string>> players;
            std::string body;
            for (int p = 0; p < playersPerConnection; ++p) {
                const std::string secret = Secret(random);
                if (connection.Post("/v1/login", json{{"customId", secret}, {"displayName", "Load"}}.dump(),
                                    "", body) != 200) {
                    setupFailed = true;
                    break;
                }
                const std::string ticket = json::parse(body)["sessionTicket"];
                // Each player holds a place on the seeded leaderboard.
                connection.Post(
                    "/v1/statistics/update",
                    json{{"statistics", {{"highscore", static_cast<int>(random() % 1000000)}}}}.dump(),
                    ticket, body);
                players.emplace_back(secret, ticket);
            }
            // Counted after a failed login too, otherwise main would wait for this thread forever.
            ++ready;
            while (!go) {
                std::this_thread::yield();
            }
            // Connections start spread over one interval, so that paced requests do not arrive in bursts.
            auto due = start + std::chrono::duration_cast<Clock::duration>(interval * c / connections);
            const auto until =
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            // setupFailed is final by now, since every thread sets it before counting itself
            // ready. One failed login therefore keeps all connections from sending, and the
            // possibly empty player list is not used.
            for (std::size_t n = 0; !setupFailed; ++n) {
                if (rate > 0.0) {
                    std::this_thread::sleep_until(due);
                } else {
                    due = Clock::now();
                }
                // The due time is tested, not the clock, so a paced connection that fell behind
                // still sends what was due before the end.
                if (due >= until) {
                    break;
                }
                const auto& [secret, ticket] = players[random() % players.size()];
                const auto kind = static_cast<Kind>(n % kKinds);
                int status = 0;
                switch (kind) {
                    case kLogin:
                        // Logs an existing player in again; the ticket in the reply is dropped and
                        // the first one stays in use.
                        status = connection.Post("/v1/login", json{{"customId", secret}}.dump(), "", body);
                        break;
                    case kUpdateData:
                        status = connection.Post(
                            "/v1/user-data/update",
                            R"({"data":{"Name":"P","Mode":"Guest","ID":"3"},"permission":"public"})", ticket,
                            body);
                        break;
                    case kUpdateStatistic:
                        status = connection.Post(
                            "/v1/statistics/update",
                            json{{"statistics", {{"highscore", static_cast<int>(random() % 1000000)}}}}
                                .dump(),
                            ticket, body);
                        break;
                    default:
                        status = connection.Post("/v1/leaderboard/around",
                                                 R"({"statistic":"highscore","maxCount":6})", ticket, body);
                        break;
                }
                // A request due at 100 ms, sent at 130 ms behind a slow reply and answered at 135
                // ms counts as 35 ms.
                worker.mMilliseconds[kind].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                worker.mFailures += status != 200;
                ++worker.mRequests;
                if (status == 0) {
                    break;
                }
                // Steps from the previous due time, not from now, so a late reply does not shift
                // the schedule.
                due += std::chrono::duration_cast<Clock::duration>(interval);
            }
        });
    }
    while (ready < connections) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Must be written before go is set: the threads read start without a lock, and only once they
    // have seen go.
    start = Clock::now();
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double elapsed = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
    if (setupFailed) {
        std::cerr << "logging the players in failed (is the backend on port " << port
                  << ", with budgets large enough?)\n";
        return 1;
    }
    std::size_t requests = 0;
    std::size_t failures = 0;
    std::vector<double> merged[kKinds];
    for (Worker& worker : results) {
        requests += worker.mRequests;
        failures += worker.mFailures;
        for (int k = 0; k < kKinds; ++k) {
            merged[k].insert(merged[k].end(), worker.mMilliseconds[k].begin(), worker.mMilliseconds[k].end());
        }
    }
    std::printf("%zu requests in %.2f s = %.0f requests/s over %d connections (%zu failed)\n", requests,
                elapsed, static_cast<double>(requests) / elapsed, connections, failures);
    for (int k = 0; k < kKinds; ++k) {
        const double p50 = Percentile(merged[k], 0.5);
        const double p99 = Percentile(merged[k], 0.99);
        // The last element is the largest only because Percentile has just sorted the samples.
        const double most = merged[k].empty() ? 0.0 : merged[k].back();
        std::printf("  %-17s p50 %7.3f ms  p99 %7.3f ms  max %8.3f ms  (%zu)\n", kKindNames[k], p50, p99,
                    most, merged[k].size());
    }
    // One failed request is enough for a non-zero exit code, so a calling script notices it.
    return failures == 0 ? 0 : 1;
}
