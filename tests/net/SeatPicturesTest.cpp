#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application.h"
#include "StoredSoundSwitches.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "platform/TemporaryDirectory.h"
#include "presentation/BoardPresenter.h"
#include "presentation/PlayerTabs.h"
#include "presentation/screens/UIManager.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "services/http/HttpClient.h"
#include "services/net/RoomClient.h"
#include "services/profile/LocalPlayerProfile.h"
#include "services/profile/SavedProfile.h"
#include "services/social/DeviceSocialLogin.h"
#include "services/social/RemotePictures.h"
#include "support/GameFixture.h"
#include "support/LocalHttpServer.h"
#include "support/QuietDebugLog.h"
#include "support/ServerProcess.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::ScreenID;

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The picture the fake social network serves for an account at a size; "gone" has none.
HttpReply ServePicture(const HttpExchange& request) {
    for (const char* size : {"300", "500"}) {
        if (request.mTarget == std::string("/fb42/picture?width=") + size + "&height=" + size) {
            return {200, "image/png", kPngSignature + "fb42 at " + size, {}, false};
        }
    }
    return {404, "application/json", "{}", {}, false};
}

// One phone: its own preferences with a social-network profile, the social login over the fake network, the
// pictures it keeps for the whole run, and the game's scenes.
struct Phone {
    Phone(const std::string& name, const std::string& account, const LocalHttpServer& graph,
          const ServerProcess& rooms, Services::HttpClient& http, Platform::Scheduler& scheduler,
          const Platform::Resources& resources, const Ui::TextMetrics& metrics, std::uint64_t seed)
        : mStore(mFolder.Path() / "preferences.json"),
          mSound(mStore),
          mSocial(http, scheduler, Services::SocialLoginSettings{graph.Url(), "app", "token"}),
          mPictures(&mSocial) {
        EXPECT_TRUE((Services::SavedProfile{"Facebook", account, name}.Write(mStore).IsOk()));
        Presentation::ScreenServices services;
        services.mPreferences = &mStore;
        services.mSound = &mSound;
        services.mSocial = &mSocial;
        services.mPictures = &mSocial;
        services.mIsOnline = [] { return true; };
        App::OnlineSettings online;
        online.mServerUrl = "ws://127.0.0.1:" + std::to_string(rooms.Port()) + "/";
        online.mPictures = &mPictures;
        mApp = std::make_unique<App::Application>(resources, scheduler, metrics, 540, 960, services,
                                                  Presentation::ScreenHooks{}, seed, online);
        mApp->Start();
    }
    Presentation::UIManager& Screens() { return mApp->Main()->Screens(); }
    bool Tap(ScreenID screen, std::string_view control) {
        const Ui::View* view = Screens().ScreenView(screen)->Find(control);
        return view != nullptr && Ui::IsTapReachable(mApp->Screen(), *view) &&
               Ui::TapView(mApp->Screen(), *view);
    }
    // The picture the screen draws there, with the bytes the stage was given for it (empty for a shipped
    // one).
    std::pair<std::string, std::string> Drawn(const Ui::View& holder) {
        const std::string& picture = static_cast<const Ui::Image*>(holder.Find("picture"))->Picture();
        const Ui::Stage::SuppliedPicture* bytes = mApp->Screen().FindSuppliedPicture(picture);
        return {picture, bytes != nullptr ? std::string(bytes->mBytes.begin(), bytes->mBytes.end()) : ""};
    }
    std::pair<std::string, std::string> Slot(int slot) {
        return Drawn(*Screens().ScreenView(ScreenID::MatchMaker)->Find("slot" + std::to_string(slot)));
    }
    std::pair<std::string, std::string> Tab(int seat) {
        return Drawn(mApp->Main()->Match()->Presenter().Tabs().TabView(seat));
    }

    Platform::TemporaryDirectory mFolder;
    Platform::PreferenceStore mStore;
    App::StoredSoundSwitches mSound;
    Services::DeviceSocialLogin mSocial;
    Services::RemotePictures mPictures;
    std::unique_ptr<App::Application> mApp;
};

// Ann's account has a picture, Bob's does not. Each finds the other through a real room server: the slot and
// then the seat's tab show the other's picture at their sizes, downloaded once each and kept for the next
// scene, and the default avatar where there is none.
TEST(SeatPicturesTest, TheOtherSeatsSocialPicturesAreDownloadedShownAndKept) {
    QuietDebugLog quiet;
    Services::LocalPlayerProfile::Forget();
    ServerProcess rooms;
    ASSERT_TRUE(rooms.IsListening());
    LocalHttpServer graph(ServePicture);
    Services::HttpClient http;
    Platform::Scheduler scheduler;
    const Platform::Resources resources{ShippedDataDir()};
    const Ui::ApproximateMetrics metrics;
    Phone ann("Ann", "fb42", graph, rooms, http, scheduler, resources, metrics, 5);
    Phone bob("Bob", "gone", graph, rooms, http, scheduler, resources, metrics, 6);
    const auto runUntil = [&](const std::function<bool()>& done) {
        for (int frame = 0; frame < 3000; ++frame) {
            scheduler.AdvanceFrame(1.0 / 60.0);
            http.DeliverCompleted();
            if (done()) {
                return true;
            }
            usleep(2 * 1000);
        }
        return false;
    };

    for (Phone* phone : {&ann, &bob}) {
        ASSERT_TRUE(phone->Tap(ScreenID::Title, "online"));
        ASSERT_TRUE(phone->Tap(ScreenID::VersusPlayer, "play"));
        ASSERT_EQ(phone->Screens().CurrentScreen(), ScreenID::MatchMaker);
        ASSERT_TRUE(runUntil([phone] { return phone->mApp->Main()->Client()->IsInRoom(); }));
    }
    ASSERT_TRUE(runUntil([&] { return bob.Slot(0).second == kPngSignature + "fb42 at 500"; }))
        << bob.Slot(0).first;
    EXPECT_TRUE(Services::LocalPlayerProfile::IsDownloadedPicture(bob.Slot(0).first));
    ASSERT_TRUE(runUntil([&] { return graph.CountOf("/gone/picture") >= 1; }));
    EXPECT_EQ(ann.Slot(0).first, "avatar_default");

    ASSERT_TRUE(runUntil(
        [&] { return ann.mApp->Main()->Match() != nullptr && bob.mApp->Main()->Match() != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return bob.Tab(0).second == kPngSignature + "fb42 at 300"; }))
        << bob.Tab(0).first;
    const std::string seatPicture = bob.Tab(0).first;
    EXPECT_EQ(bob.mApp->Main()->Match()->Game().PlayerAt(0).mPicture, seatPicture);
    EXPECT_EQ(ann.Tab(1).first, "avatar_default");
    EXPECT_EQ(graph.CountOf("/fb42/picture"), 3U)
        << "Ann's own profile picture, and one for each size on Bob's";

    // Leaving online asks first and says the seat is given up; an online match keeps no save.
    EXPECT_EQ(bob.mApp->Main()->Saver(), nullptr);
    bob.Screens().OpenPauseMenu();
    ASSERT_TRUE(bob.Tap(ScreenID::Pause, "leave"));
    ASSERT_EQ(bob.Screens().CurrentScreen(), ScreenID::LeaveGame);
    const auto* question =
        static_cast<const Ui::Label*>(bob.Screens().ScreenView(ScreenID::LeaveGame)->Find("message"));
    EXPECT_NE(question->Text().find("gives up your seat"), std::string::npos) << question->Text();
    // A new main scene draws the kept pictures without downloading them again.
    ASSERT_TRUE(bob.Tap(ScreenID::LeaveGame, "leave"));
    ASSERT_TRUE(runUntil([&] { return !bob.mApp->IsLoading() && bob.mApp->Main() != nullptr; }));
    const Ui::Stage::SuppliedPicture* kept = bob.mApp->Screen().FindSuppliedPicture(seatPicture);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept->mBytes.begin(), kept->mBytes.end()), kPngSignature + "fb42 at 300");
    EXPECT_EQ(graph.CountOf("/fb42/picture"), 3U);
    EXPECT_EQ(Presentation::AvatarPicture(seatPicture), seatPicture);
    Services::LocalPlayerProfile::Forget();
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
