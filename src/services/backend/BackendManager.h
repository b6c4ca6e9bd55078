#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "ports/BackendLogin.h"
#include "services/backend/BackendClient.h"
#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// The game's login chain with the backend: log in, publish the profile, submit a fresh "highscore", read
// the leaderboard around this account and borrow the neighbours' profiles as the identities of computer
// seats in online matches. Every failure is logged and stops the chain; the identities keep what they hold.
class BackendManager final : public BackendLogin {
public:
    struct FakePlayerData {
        std::string name;
        std::string mode;
        std::string id;
        // A picture name: a guest picture, the default avatar, or PhotoName(index) for downloaded bytes.
        std::string photo;
        std::vector<std::uint8_t> photoBytes;
    };
    static constexpr std::size_t kFakePlayers = 6;
    static constexpr int kGuestIdentities = 20;
    using FakePlayers = std::array<FakePlayerData, kFakePlayers>;

    // `graphHost` is where social-network pictures are downloaded from ("" leaves such identities with the
    // default avatar). The clients must outlive this object.
    BackendManager(BackendClient& backend, HttpClient& http, Platform::PreferenceStore* preferences,
                   std::string graphHost, std::uint64_t seed);
    ~BackendManager() override;
    BackendManager(const BackendManager&) = delete;
    BackendManager& operator=(const BackendManager&) = delete;

    // Starts the chain afresh; the answers of an earlier chain still under way are dropped.
    void Login(const std::string& name, const std::string& loginMode, const std::string& id) override;

    void InitFakePlayers();
    void OnUpdatePlayerData(const std::string& accountId, const std::map<std::string, std::string>& data);
    void SubmitStats(const std::string& statisticName, int statisticValue);
    void GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount);
    void FetchUserData(const std::string& accountId, int index);
    void GetFakePlayersPhoto(int index);

    // The identities computer seats take in online matches.
    const FakePlayers& FakePlayersData() const { return mFakePlayersData; }
    const std::string& MyBackendId() const { return mMyBackendID; }
    static std::string PhotoName(int index) { return "fake_player_photo_" + std::to_string(index); }

private:
    // Wraps a step's answer so that it runs only while its chain is the current one.
    BackendClient::Answer Step(void (BackendManager::*next)(const nlohmann::json& answer), const char* what);
    void OnLoggedIn(const nlohmann::json& answer);
    void OnDataStored(const nlohmann::json& answer);
    void OnStatsStored(const nlohmann::json& answer);
    void OnLeaderboard(const nlohmann::json& answer);

    BackendClient& mBackend;
    HttpClient& mHttp;
    Platform::PreferenceStore* mPreferences;
    std::string mGraphHost;
    Platform::Random r;
    std::string mMyBackendID;
    FakePlayers mFakePlayersData;
    std::map<std::string, std::string> mProfile;
    std::uint64_t mChain = 0;
    std::set<HttpClient::RequestId> mDownloads;
};

}  // namespace Qel::Kestrav::Vantora::Services
