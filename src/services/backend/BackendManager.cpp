/*
 * Runs a chain of backend requests in which one answer handler sends the next request, then fills
 * the computer identities from the accounts found near this one on the leaderboard. Login starts a
 * run; OnLoggedIn, OnDataStored, OnStatsStored and OnLeaderboard follow one another through Step,
 * after which FetchUserData and GetFakePlayersPhoto work on each slot separately. mChain numbers
 * the runs, and a pending answer compares its own copy with it before it writes to the shared
 * slots. The slots hold guest identities from construction on, so a run that stops early still
 * leaves an identity in each.
 */
#include "services/backend/BackendManager.h"

#include <memory>

#include "platform/DebugLog.h"
#include "services/backend/InstallationId.h"
#include "services/profile/LocalPlayerProfile.h"

namespace Qel::Kestrav::Vantora::Services {

using nlohmann::json;

namespace {

constexpr const char* kStatistic = "highscore";
constexpr int kNeighbours = 6;

void Log(const std::string& message) {
    Platform::DebugLog::Write(Platform::LogCategory::Network, "Backend: " + message);
}

}  // namespace

BackendManager::BackendManager(BackendClient& backend, HttpClient& http,
                               Platform::PreferenceStore* preferences, std::string graphHost,
                               std::uint64_t seed)
    : mBackend(backend), mHttp(http), mPreferences(preferences), mGraphHost(std::move(graphHost)), r(seed) {
    // GetFakePlayersPhoto adds its own '/', so trailing ones are cut here: "host//" becomes
    // "host", and "/" alone becomes empty, which counts as no host set.
    while (!mGraphHost.empty() && mGraphHost.back() == '/') {
        mGraphHost.pop_back();
    }
    InitFakePlayers();
}

// The download callbacks hold `this`, so they must be cancelled while the object still exists.
// Cancel runs no callback, so mDownloads does not change during the loop.
BackendManager::~BackendManager() {
    for (HttpClient::RequestId id : mDownloads) {
        mHttp.Cancel(id);
    }
}

// Makes every slot a guest. The id and the picture come from the same number and so agree: 7 gives
// the id "7" and GuestPicture(7). Bytes of an earlier download are dropped, and two slots may draw
// the same number.
void BackendManager::InitFakePlayers() {
    for (FakePlayerData& player : mFakePlayersData) {
        const int guest = r.Next(0, kGuestIdentities);
        player = FakePlayerData{
            "Guest", "Guest", std::to_string(guest), LocalPlayerProfile::GuestPicture(guest), {}};
    }
}

// `what` is kept as a bare pointer until the answer arrives, so pass a string literal or something
// that lives as long. The chain is compared before the failure is looked at, so an outdated run
// does not even log.
BackendClient::Answer BackendManager::Step(void (BackendManager::*next)(const json& answer),
                                           const char* what) {
    return [this, chain = mChain, next, what](Platform::Result<json> answer) {
        if (chain != mChain) {
            return;
        }
        if (!answer) {
            Log(std::string(what) + " failed: " + answer.Message());
            return;
        }
        (this->*next)(answer.Value());
    };
}

void BackendManager::Login(const std::string& name, const std::string& loginMode, const std::string& id) {
    // Must come before the new request, whose answer copies the number: once a second login raises
    // it from 1 to 2, answers holding 1 return without effect. Resetting the slots then removes
    // the neighbours of the earlier run.
    ++mChain;
    InitFakePlayers();
    mMyBackendID.clear();
    mProfile = {{"Name", name}, {"Mode", loginMode}, {"ID", id}};
    mBackend.Login(InstallationId::Get(mPreferences), name, Step(&BackendManager::OnLoggedIn, "Login"));
}

void BackendManager::OnLoggedIn(const json&) {
    // OnLeaderboard needs this id to leave out the player's own entry, so it is stored before the
    // chain goes on.
    mMyBackendID = mBackend.AccountId();
    OnUpdatePlayerData(mMyBackendID, mProfile);
}

void BackendManager::OnUpdatePlayerData(const std::string&, const std::map<std::string, std::string>& data) {
    mBackend.Call("/v1/user-data/update", {{"data", data}, {"permission", "public"}},
                  Step(&BackendManager::OnDataStored, "Storing the profile"));
}

void BackendManager::OnDataStored(const json&) {
    SubmitStats(kStatistic, r.Next(1, 1000));
}

void BackendManager::SubmitStats(const std::string& statisticName, int statisticValue) {
    // The inner double braces build an object keyed by the name: "highscore" and 42 give
    // {"statistics": {"highscore": 42}}.
    mBackend.Call("/v1/statistics/update", {{"statistics", {{statisticName, statisticValue}}}},
                  Step(&BackendManager::OnStatsStored, "Submitting the statistic"));
}

void BackendManager::OnStatsStored(const json&) {
    GetLeaderboardAroundCurrentUser(kStatistic, kNeighbours);
}

void BackendManager::GetLeaderboardAroundCurrentUser(const std::string& leaderboardName,
                                                     int maxResultsCount) {
    mBackend.Call("/v1/leaderboard/around", {{"statistic", leaderboardName}, {"maxCount", maxResultsCount}},
                  Step(&BackendManager::OnLeaderboard, "Reading the leaderboard"));
}

void BackendManager::OnLeaderboard(const json& answer) {
    const json entries = answer.value("entries", json::array());
    if (!entries.is_array()) {
        Log("the leaderboard answer holds no entries");
        return;
    }
    // The position in the answer is also the slot number, and entries beyond the last slot are
    // ignored. The player's own entry is skipped without moving the others up: at position 2 it
    // leaves slot 2 a guest while 0, 1, 3, 4 and 5 are fetched.
    for (std::size_t position = 0; position < entries.size() && position < kFakePlayers; ++position) {
        const json& entry = entries[position];
        const std::string account =
            entry.is_object() ? entry.value("accountId", std::string()) : std::string();
        if (!account.empty() && account != mMyBackendID) {
            FetchUserData(account, static_cast<int>(position));
        }
    }
}

// `index` is used on the slots unchecked and must be below kFakePlayers. The answer needs the
// account and the slot as well as the chain, so it is written out here instead of going through
// Step.
void BackendManager::FetchUserData(const std::string& accountId, int index) {
    mBackend.Call("/v1/user-data/read", {{"accountId", accountId}, {"keys", {"Name", "Mode", "ID"}}},
                  [this, chain = mChain, accountId, index](Platform::Result<json> answer) {
                      if (chain != mChain) {
                          return;
                      }
                      if (!answer) {
                          Log("Reading the profile of account " + accountId + " failed: " + answer.Message());
                          return;
                      }
                      const json data = answer.Value().value("data", json::object());
                      if (!data.is_object() || data.empty()) {
                          return;
                      }
                      FakePlayerData& player = mFakePlayersData[static_cast<std::size_t>(index)];
                      // The keys are taken in this order up to the first one missing; only a whole profile
                      // gets a picture.
                      std::string* fields[] = {&player.name, &player.mode, &player.id};
                      const char* keys[] = {"Name", "Mode", "ID"};
                      // Fields are stored as they are found, so a profile without "Mode" leaves
                      // its name beside the mode, id and picture the slot had before.
                      for (std::size_t k = 0; k < 3; ++k) {
                          const auto found = data.find(keys[k]);
                          if (found == data.end() || !found->is_object() || !(*found)["value"].is_string()) {
                              Log("The profile of account " + accountId + " lacks \"" + keys[k] + "\"");
                              return;
                          }
                          *fields[k] = (*found)["value"].get<std::string>();
                          if (k == 0 && fields[k]->empty()) {
                              *fields[k] = "Guest";
                          }
                      }
                      GetFakePlayersPhoto(index);
                  });
}

// Chooses the picture by the slot's mode, so mode and id must be set before the call. A mode other
// than "Guest" or "Facebook" leaves the present picture as it is.
void BackendManager::GetFakePlayersPhoto(int index) {
    FakePlayerData& player = mFakePlayersData[static_cast<std::size_t>(index)];
    if (player.mode == "Guest") {
        int guest = -1;
        // std::stoi throws when the text does not start with a number or the number does not fit
        // an int; both cases end as -1, while "12" gives 12.
        try {
            guest = std::stoi(player.id);
        } catch (const std::exception&) {
            guest = -1;
        }
        player.photo = LocalPlayerProfile::GuestPicture(guest);
        player.photoBytes.clear();
        return;
    }
    if (player.mode != "Facebook") {
        return;
    }
    // Holds the index and looks the slot up when it runs, because the download callback keeps a
    // copy of this function and may call it much later.
    const auto fail = [this, index](const std::string& why) {
        Log("The picture of computer identity " + std::to_string(index) + " failed: " + why);
        FakePlayerData& failed = mFakePlayersData[static_cast<std::size_t>(index)];
        failed.photo = LocalPlayerProfile::kDefaultAvatar;
        failed.photoBytes.clear();
    };
    if (mGraphHost.empty()) {
        fail("no picture host is set");
        return;
    }
    HttpRequest request;
    request.mUrl = mGraphHost + "/" + HttpClient::Escape(player.id) + "/picture?width=300&height=300";
    // The callback needs the id that Send only returns afterwards, so both share this cell.
    // Callbacks run from DeliverCompleted, hence the id is filled in and inserted before it is
    // erased.
    auto requestId = std::make_shared<HttpClient::RequestId>(0);
    *requestId = mHttp.Send(std::move(request), [this, requestId, chain = mChain, index,
                                                 fail](Platform::Result<HttpResponse> response) {
        // Comes before the chain test so that outdated downloads leave the set too.
        mDownloads.erase(*requestId);
        if (chain != mChain) {
            return;
        }
        if (!response) {
            fail(response.Message());
            return;
        }
        // An empty body is a failure even with status 200, so a slot never names downloaded bytes
        // it does not have.
        if (response.Value().mStatus != 200 || response.Value().mBody.empty()) {
            fail("HTTP status " + std::to_string(response.Value().mStatus));
            return;
        }
        FakePlayerData& downloaded = mFakePlayersData[static_cast<std::size_t>(index)];
        downloaded.photo = PhotoName(index);
        downloaded.photoBytes.assign(response.Value().mBody.begin(), response.Value().mBody.end());
    });
    mDownloads.insert(*requestId);
}

}  // namespace Qel::Kestrav::Vantora::Services
