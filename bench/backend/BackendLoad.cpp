// Backend load: mixed logins, data updates, statistic updates and leaderboard reads per second through the
// backend's request handling and store on one thread, and leaderboard latency over a seeded population.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendService.h"
#include "storage/OpenStore.h"

namespace {

using namespace Qel::Kestrav::Vantora;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Two 64-bit draws, each padded with zeros to 16 hex digits, make 32 characters; the 33rd place
// holds the terminator.
std::string Secret(std::mt19937_64& random) {
    char text[33];
    std::snprintf(text, sizeof(text), "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

// Takes the samples by value, so sorting leaves the caller's order alone. The index is rounded
// down: for 2000 samples and 0.99 it is 0.99 * 1999 = 1979.01, so element 1979. Needs at least one
// sample.
double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

}  // namespace

// Runs its stages in order on one store: optional seeding, untimed logins, the timed mixed run,
// then the timed leaderboard reads. The later stages use the tickets that the logins left in the
// player list.
int main(int argc, char** argv) {
    CLI::App cli{"vantora-backend-load: backend requests a second on one thread, and leaderboard latency"};
    std::string database = "vantora-backend-load.db";
    int players = 1000;
    double seconds = 5.0;
    // A number of accounts, not a seed for the random generator; 0 skips the seeding.
    long long seed = 0;
    int samples = 2000;
    cli.add_option("--database", database,
                   "an SQLite file or a postgresql:// address (emptied first for SQLite)")
        ->capture_default_str();
    cli.add_option("--players", players, "accounts that log in and play in the mixed run")
        ->capture_default_str();
    cli.add_option("--seconds", seconds, "length of the mixed run")->capture_default_str();
    cli.add_option("--seed-accounts", seed, "accounts seeded with the statistic before the leaderboard run")
        ->capture_default_str();
    cli.add_option("--samples", samples, "leaderboard reads timed")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    auto opened = Storage::OpenStore(database);
    if (!opened) {
        std::cerr << opened.Message() << '\n';
        return 1;
    }
    // Refers to the store held through `opened`, which therefore has to stay in scope as long as
    // the service is used.
    Storage::Store& store = *opened.Value();
    if (seed > 0) {
        const auto started = Clock::now();
        if (Platform::Status seeded = store.SeedAccounts("highscore", seed); !seeded) {
            std::cerr << seeded.Message() << '\n';
            return 1;
        }
        std::printf("seeded %lld accounts in %.1f s\n", seed,
                    std::chrono::duration<double>(Clock::now() - started).count());
    }
    Backend::BackendLimits limits;
    // The budgets guard against abuse; a load run is one trusted client sending as fast as it can.
    limits.mAddressRequestsPerSecond = limits.mAccountRequestsPerSecond = 1e12;
    limits.mAddressBurst = limits.mAccountBurst = 1e12;
    // The service reads its time from this variable through the lambda below. Nothing advances it,
    // so time stands still for the service during the whole run.
    double now = 1e9;
    Backend::BackendService service(store, limits, [&now] { return now; });
    // A fixed seed, so that runs with the same options draw from the same random sequence.
    std::mt19937_64 random(7);

    struct Player {
        std::string mSecret;
        std::string mTicket;
    };
    std::vector<Player> everyone(static_cast<std::size_t>(players));
    // Logs in with the player's secret as customId and replaces the stored ticket, already in the
    // "Bearer" form that the other requests pass along.
    const auto login = [&](Player& player) {
        const auto answer =
            service.Handle({"POST", "/v1/login", "",
                            json{{"customId", player.mSecret}, {"displayName", "Load"}}.dump(), "127.0.0.1"});
        player.mTicket = "Bearer " + json::parse(answer.mBody)["sessionTicket"].get<std::string>();
        return answer.mStatus;
    };
    // Everyone logs in before the clock starts, so any player drawn later has a ticket. These
    // logins appear in neither the request count nor the failure count.
    for (Player& player : everyone) {
        player.mSecret = Secret(random);
        login(player);
    }

    // One login, one data update, one statistic update and one leaderboard read per round, each by a
    // different player.
    std::size_t requests = 0;
    // Carried through both timed stages. Each comparison with 200 adds 0 or 1.
    std::size_t failures = 0;
    std::vector<double> leaderboardMs;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    const auto mixedStart = Clock::now();
    while (Clock::now() < until) {
        // The deadline is checked only once per 100 rounds, or 400 requests, which keeps clock
        // reads out of the load. The run can therefore last a little longer than asked.
        for (int k = 0; k < 100; ++k) {
            // Each request draws its player independently, so with few accounts one player may
            // make several requests of a round.
            Player& player = everyone[random() % everyone.size()];
            failures += login(player) != 200;
            const std::string& ticket = everyone[random() % everyone.size()].mTicket;
            failures += service
                            .Handle({"POST", "/v1/user-data/update", ticket,
                                     json{{"data", {{"Name", "P"}, {"Mode", "Guest"}, {"ID", "3"}}},
                                          {"permission", "public"}}
                                         .dump(),
                                     "127.0.0.1"})
                            .mStatus != 200;
            // Scores of the mixed run lie between 1 and 999.
            failures +=
                service
                    .Handle(
                        {"POST", "/v1/statistics/update", everyone[random() % everyone.size()].mTicket,
                         json{{"statistics", {{"highscore", static_cast<int>(random() % 999) + 1}}}}.dump(),
                         "127.0.0.1"})
                    .mStatus != 200;
            failures +=
                service
                    .Handle({"POST", "/v1/leaderboard/around", everyone[random() % everyone.size()].mTicket,
                             R"({"statistic":"highscore","maxCount":6})", "127.0.0.1"})
                    .mStatus != 200;
            requests += 4;
        }
    }
    // The rate is taken over the time really spent, including the last batch that ran past the
    // deadline.
    const double mixedSeconds = std::chrono::duration<double>(Clock::now() - mixedStart).count();
    std::printf("mixed: %zu requests in %.2f s = %.0f requests/s (%zu failed)\n", requests, mixedSeconds,
                static_cast<double>(requests) / mixedSeconds, failures);

    // Leaderboard reads of players placed anywhere in the population.
    for (int k = 0; k < samples; ++k) {
        const std::string& ticket = everyone[random() % everyone.size()].mTicket;
        // A new score from 0 to 999999 moves the player to another place before the read. This
        // update is left out of the timing.
        service.Handle({"POST", "/v1/statistics/update", ticket,
                        json{{"statistics", {{"highscore", static_cast<int>(random() % 1000000)}}}}.dump(),
                        "127.0.0.1"});
        const auto started = Clock::now();
        const auto answer = service.Handle({"POST", "/v1/leaderboard/around", ticket,
                                            R"({"statistic":"highscore","maxCount":6})", "127.0.0.1"});
        leaderboardMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        // The answer is checked after the time is taken, so parsing does not count as latency. A
        // read passes only with exactly 6 entries, so the statistic needs at least 6 accounts on
        // its board; an error status skips the parsing.
        failures += answer.mStatus != 200 || json::parse(answer.mBody)["entries"].size() != 6;
    }
    // The failed count printed here still includes the failures of the mixed run.
    std::printf(
        "leaderboard of 6 around a player: p50 %.3f ms, p99 %.3f ms, max %.3f ms over %d reads (%zu "
        "failed)\n",
        Percentile(leaderboardMs, 0.5), Percentile(leaderboardMs, 0.99),
        *std::max_element(leaderboardMs.begin(), leaderboardMs.end()), samples, failures);
    return failures == 0 ? 0 : 1;
}
