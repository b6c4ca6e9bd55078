// The backend's requests as its HTTP listener hands them over (no sockets), against a real SQLite store:
// any method, path, ticket and body is answered with a status of the protocol and a JSON body, never a
// crash, and an answer that carries a ticket carries one the next request can use.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "backend/BackendService.h"
#include "storage/SqliteStore.h"

using namespace Qel::Kestrav::Vantora;

namespace {

const char* const kPaths[] = {"/v1/login",
                              "/v1/user-data/update",
                              "/v1/user-data/read",
                              "/v1/statistics/update",
                              "/v1/leaderboard/around",
                              "/v1/config/read",
                              "/v1/nothing",
                              "/"};
const char* const kBodies[] = {
    R"({"customId":"0123456789abcdef0123456789abcdef","displayName":"Ann"})",
    R"({"customId":"fedcba9876543210fedcba9876543210","displayName":""})",
    R"({"data":{"Name":"Ann","PictureID":"3"},"permission":"public"})",
    R"({"data":{"secret":"x"},"permission":"private"})",
    R"({"accountId":"1","keys":["Name","PictureID"]})",
    R"({"statistics":{"highscore":512}})",
    R"({"statistic":"highscore","maxResults":6})",
    R"({})",
    R"([])",
    R"({"customId":7})",
};

// One store for the whole run, in a folder of this process that goes with it: opening a database for
// every input would measure the file system, not the requests.
class FuzzStore {
public:
    FuzzStore()
        : mFolder(std::filesystem::temp_directory_path() /
                  ("vantora-fuzz-backend-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(mFolder);
        auto opened = Storage::SqliteStore::Open(mFolder / "backend.db");
        Fuzz::Require(opened.IsOk(), "the fuzz store does not open: " + opened.Message());
        mStore = std::move(opened.Value());
    }
    ~FuzzStore() {
        mStore.reset();
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    Storage::Store& Store() { return *mStore; }

private:
    std::filesystem::path mFolder;
    std::unique_ptr<Storage::SqliteStore> mStore;
};

Storage::Store& TheStore() {
    static FuzzStore store;
    return store.Store();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Fuzz::FuzzInput in(bytes, size);
    double now = 1'000'000.0;
    Backend::BackendService service(TheStore(), Backend::BackendLimits{}, [&now] { return now; });
    std::vector<std::string> tickets;
    while (!in.Empty()) {
        Backend::BackendRequest request;
        request.mMethod = in.Flag() ? "POST" : (in.Flag() ? "GET" : in.Text(8));
        request.mPath = in.Flag() ? kPaths[in.Between(0, std::size(kPaths) - 1)] : in.Text(40);
        if (!tickets.empty() && in.Flag()) {
            request.mAuthorization =
                "Bearer " +
                tickets[static_cast<std::size_t>(in.Between(0, static_cast<int>(tickets.size()) - 1))];
        } else if (in.Flag()) {
            request.mAuthorization = in.Text(80);
        }
        request.mBody = in.Flag() ? kBodies[in.Between(0, std::size(kBodies) - 1)] : in.Text(300);
        request.mClientAddress = in.Flag() ? "10.0.0.1" : in.Text(20);
        now += in.Between(0, 100000);

        const Backend::BackendResponse answer = service.Handle(request);
        Fuzz::Require(answer.mStatus >= 200 && answer.mStatus < 600,
                      "a status outside HTTP's: " + std::to_string(answer.mStatus));
        const nlohmann::json body = nlohmann::json::parse(answer.mBody, nullptr, false);
        Fuzz::Require(!body.is_discarded(), "an answer that is not JSON: " + answer.mBody);
        if (answer.mStatus == 200 && body.is_object() && body.contains("sessionTicket")) {
            Fuzz::Require(body["sessionTicket"].is_string(), "a ticket that is not text");
            tickets.push_back(body["sessionTicket"].get<std::string>());
        }
    }
    return 0;
}
