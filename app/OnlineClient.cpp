/*
 * Runs one unattended device of an online match from start to exit code. A loop wakes every few
 * real milliseconds, advances the scheduler by the elapsed time, scaled once a match exists, and
 * then lets a driver look at the current screen. The driver taps through the menus, hands the
 * board to a scripted person and prints chat and seat notices as they appear. The loop ends on a
 * stop signal, a final screen or the real-time limit, and each of these prints the report before
 * the temporary preferences are deleted.
 */
#include "OnlineClient.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "Application.h"
#include "AutoPlay.h"
#include "ScriptedPerson.h"
#include "StoredSoundSwitches.h"
#include "online/CallQueue.h"
#include "platform/HexText.h"
#include "platform/PreferenceStore.h"
#include "platform/Scheduler.h"
#include "rules/GameManager.h"
#include "scene/GameState.h"
#include "services/net/OnlineFlow.h"
#include "services/net/RoomClient.h"
#include "services/net/ServerReachability.h"
#include "services/profile/SavedProfile.h"
#include "ui/Slider.h"
#include "ui/TapView.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

using Clock = std::chrono::steady_clock;
using Presentation::ScreenID;

// Frame length handed to the scheduler, in game time. It is independent of the real pause below:
// the loop passes on the time that really elapsed, not one frame for each pass.
constexpr double kFrameSeconds = 1.0 / 60.0;
// Real time between two frames of the client.
constexpr auto kRealFrame = std::chrono::milliseconds(5);

// The signal that asked the client to stop, or 0; the frame loop reads it.
volatile std::sig_atomic_t gStopSignal = 0;

// Only stores the number, because little else is allowed inside a signal handler; printing and
// leaving the room happen later in the frame loop.
void OnStopSignal(int signal) {
    gStopSignal = signal;
}

// SDL turns these into quit events that a client without an event loop never reads; the client takes them.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

// Taps the named control of a screen when a finger could reach it.
bool TapOn(Ui::Stage& stage, const Ui::View* scope, std::string_view name) {
    // The checks run in this order because each needs the one before. A screen that is not there,
    // a missing control or one that cannot be reached gives false, so callers can simply try again
    // at a later look.
    const Ui::View* view = scope != nullptr ? scope->Find(name) : nullptr;
    return view != nullptr && Ui::IsTapReachable(stage, *view) && Ui::TapView(stage, *view);
}

// Sets the participant-count slider by tapping the point of the wanted value on its track.
void TapSlider(Ui::Stage& stage, const Ui::View* screen, int seats) {
    auto* slider =
        screen != nullptr ? dynamic_cast<const Ui::Slider*>(screen->Find("playerSlider")) : nullptr;
    if (slider == nullptr) {
        return;
    }
    const auto corners = slider->WorldCorners();
    // Share of the track that lies before the wanted value: on a slider from 2 to 6, 3 seats give
    // (3 - 2) / (6 - 2) = 0.25, a quarter of the way from left to right.
    const float fraction = (static_cast<float>(seats) - slider->Min()) / (slider->Max() - slider->Min());
    // Midpoints of the track's two short edges, taken from the world corners so that the tap still
    // lands on the track when the slider is scaled or turned.
    const Ui::Vec2 left{(corners[0].x + corners[3].x) / 2, (corners[0].y + corners[3].y) / 2};
    const Ui::Vec2 right{(corners[1].x + corners[2].x) / 2, (corners[1].y + corners[2].y) / 2};
    stage.Tap(stage.CanvasToWindow(
        {left.x + (right.x - left.x) * fraction, left.y + (right.y - left.y) * fraction}));
}

// Plays one client run. It keeps plain pointers to the application, the options and the stream,
// which must outlive it, and its flags and counters cover a single match.
class Driver {
public:
    Driver(Application& app, const OnlineClientOptions& options, std::ostream& out)
        : mApp(&app), mOptions(&options), mOut(&out) {}

    // One look at the screen; a result once the client is done.
    std::optional<int> Step(double now);
    // What the client prints when it stops, for whatever reason.
    void Report(const std::string& result);
    // Runs the calls of a match catching up with its room at speed, and says once it is level after how
    // many calls and how long in real time.
    void CatchUp(MainScene& main);

private:
    std::optional<int> Menus(MainScene& main, double now);
    void Play(MainScene& main, double now);
    void SendChat(ShownGame& match);
    void Watch(ShownGame& match);

    Application* mApp;
    const OnlineClientOptions* mOptions;
    std::ostream* mOut;
    std::unique_ptr<ScriptedPerson> mPerson;
    // Earliest scheduler times for the next menu look and the next move. Being game time, moves
    // come more often in real time when the match runs faster.
    double mNextLook = 0.0;
    double mNextStep = 0.0;
    // Set once the play button was really tapped, so that later looks at the same screen do not
    // tap it again.
    bool mChose = false;
    bool mTyped = false;
    bool mChatSent = false;
    bool mSeatShown = false;
    // How many chat lines and notices were already printed; Watch resumes from these positions.
    std::size_t mChatSeen = 0;
    std::size_t mNoticesSeen = 0;
};

std::optional<int> Driver::Step(double now) {
    // Asked for at every step instead of being kept, since a new match is played in a new main
    // scene.
    MainScene* main = mApp->Main();
    if (main == nullptr) {
        return std::nullopt;
    }
    // Runs before the screen is judged, so that chat and notices arriving in the last frame are
    // printed ahead of the result.
    if (ShownGame* match = main->Match()) {
        Watch(*match);
    }
    switch (main->Screens().CurrentScreen()) {
        case ScreenID::Game:
            Play(*main, now);
            return std::nullopt;
        case ScreenID::PostGame: {
            const GameManager& game = main->Match()->Game();
            // Winning here means that the local seat is not bankrupt. Both outcomes return 0,
            // because the match was played to its end.
            Report(game.PlayerAt(game.GetLocalID()).mIsBankrupt ? "lost" : "won");
            return 0;
        }
        case ScreenID::LostConnection:
            Report("lost connection");
            return 3;
        case ScreenID::InvalidRoomCode:
            Report("invalid room code");
            return 4;
        case ScreenID::RoomCreationFailed:
            Report("room not created");
            return 5;
        default:
            return Menus(*main, now);
    }
}

// Makes at most one move through the menus per look and never ends the client itself. Each look
// starts from the screen shown now, so a tap that had no effect is repeated by a later look.
std::optional<int> Driver::Menus(MainScene& main, double now) {
    if (now < mNextLook) {
        return std::nullopt;
    }
    mNextLook = now + 0.1;
    Presentation::UIManager& screens = main.Screens();
    Ui::Stage& stage = main.Screen();
    const auto view = [&screens](ScreenID screen) { return screens.ScreenView(screen); };
    const bool privateRoom = mOptions->mCreateRoom || mOptions->mRoomCode.has_value();
    switch (screens.CurrentScreen()) {
        // Back at the title, the next attempt must be able to tap play again, hence the reset.
        case ScreenID::Title:
            // The server may not have answered the reachability check yet; the title is tried again.
            mChose = false;
            TapOn(stage, view(ScreenID::Title), privateRoom ? "withFriends" : "online");
            break;
        case ScreenID::NoInternet:
            // Replaces the usual 0.1 seconds by a longer wait before the next look.
            mNextLook = now + 0.3;
            TapOn(stage, view(ScreenID::NoInternet), "ok");
            break;
        case ScreenID::CreateOrJoinPrivateRoom:
            TapOn(stage, view(ScreenID::CreateOrJoinPrivateRoom),
                  mOptions->mCreateRoom ? "createRoom" : "joinRoom");
            break;
        // A client with a room code picks no seats and goes back. Otherwise one look sets the
        // slider and a later one, having read the selected seats again, taps play.
        case ScreenID::VersusPlayer:
            if (mOptions->mRoomCode) {
                TapOn(stage, view(ScreenID::VersusPlayer), "back");
            } else if (screens.SelectedSeats() != mOptions->mSeats) {
                TapSlider(stage, view(ScreenID::VersusPlayer), mOptions->mSeats);
            } else if (!mChose) {
                mChose = TapOn(stage, view(ScreenID::VersusPlayer), "play");
            }
            break;
        case ScreenID::JoinPrivateRoom:
            // Typing and joining take two looks. The flag is cleared before the join tap, so if
            // this screen is still up afterwards, the code is entered again. The code is present
            // here because joinRoom is tapped only when no room is to be created.
            if (!mTyped) {
                mTyped = TapOn(stage, view(ScreenID::JoinPrivateRoom), "codeField");
                stage.TextInput(std::to_string(*mOptions->mRoomCode));
            } else {
                mTyped = false;
                TapOn(stage, view(ScreenID::JoinPrivateRoom), "join");
            }
            break;
        // Printed at every look that still finds this screen, so a reader of the output may meet
        // the same code more than once.
        case ScreenID::PrivateRoomCreated:
            *mOut << "room code: " << screens.RoomCode() << std::endl;
            TapOn(stage, view(ScreenID::PrivateRoomCreated), "continue");
            break;
        default:
            break;
    }
    return std::nullopt;
}

void Driver::Play(MainScene& main, double now) {
    ShownGame& match = *main.Match();
    if (!mSeatShown) {
        mSeatShown = true;
        *mOut << "seat: " << match.Game().GetLocalID() << std::endl;
    }
    // Made at the first game frame and kept from then on, bound to this match.
    if (mPerson == nullptr) {
        mPerson = std::make_unique<ScriptedPerson>(match);
    }
    if (now < mNextStep) {
        return;
    }
    mNextStep = now + kPersonStepSeconds;
    // Until the message is sent, chat uses up the steps and the scripted person does not act.
    if (!mChatSent && !mOptions->mChat.empty() && match.Game().IsInGame()) {
        SendChat(match);
        return;
    }
    mPerson->Act();
}

// Needs at least two steps: one opens the chat window, a later one types and sends. The message
// counts as sent only when the send button took the tap; otherwise the next step tries again.
void Driver::SendChat(ShownGame& match) {
    Ui::Stage& stage = match.Screen();
    const Ui::View* chat = stage.Root().Find("chat");
    if (chat == nullptr || !chat->IsShownInTree()) {
        TapOn(stage, &stage.Root(), "optionChat");
        return;
    }
    if (TapOn(stage, chat, "field")) {
        stage.TextInput(mOptions->mChat);
        mChatSent = TapOn(stage, chat, "send");
        TapOn(stage, chat, "close");
    }
}

void Driver::Watch(ShownGame& match) {
    const auto& lines = match.Record().ChatLines();
    for (; mChatSeen < lines.size(); ++mChatSeen) {
        *mOut << "chat: " << lines[mChatSeen].mSeat << " " << lines[mChatSeen].mText << std::endl;
    }
    const auto& notices = match.Record().Notifications();
    for (; mNoticesSeen < notices.size(); ++mNoticesSeen) {
        const NotificationDetails& notice = notices[mNoticesSeen];
        // Other kinds of notice map to null and are passed over, though still counted as seen.
        const char* said = notice.type == NotificationType::Disconnected   ? "disconnected: "
                           : notice.type == NotificationType::Reconnecting ? "reconnecting: "
                           : notice.type == NotificationType::Back         ? "back: "
                                                                           : nullptr;
        if (said != nullptr) {
            *mOut << said << notice.player1 << std::endl;
        }
    }
}

// Called only with an online flow and a match present. The 20 milliseconds bound how long one pass
// of the loop spends on catching up.
void Driver::CatchUp(MainScene& main) {
    main.CatchUp(std::chrono::milliseconds(20));
    if (const std::optional<Services::OnlineFlow::CatchUp> done = main.Online()->TakeFinishedCatchUp()) {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(done->mTook);
        *mOut << "caught up: " << done->mCalls << " calls in " << took.count() << " ms" << std::endl;
    }
}

void Driver::Report(const std::string& result) {
    *mOut << "result: " << result << '\n';
    MainScene* main = mApp->Main();
    ShownGame* match = main != nullptr ? main->Match() : nullptr;
    // Without a match, as when the room code was refused, the result line is the whole report.
    if (match == nullptr) {
        *mOut << std::flush;
        return;
    }
    GameManager& game = match->Game();
    *mOut << "knock-out order:";
    for (int seat : game.mKOOrder) {
        *mOut << ' ' << seat;
    }
    // Keyed by call count, so the hashes print in the order of the calls. Their number equals the
    // number of calls because this client asks for a hash after every one.
    const std::map<std::size_t, std::uint64_t>& hashes = match->Scene().Network().StateHashes();
    *mOut << "\ncalls: " << hashes.size() << "\nstate hash: " << Platform::HexText(GameStateHash(game))
          << "\nhashes:";
    for (const auto& [count, hash] : hashes) {
        *mOut << ' ' << Platform::HexText(hash);
    }
    *mOut << std::endl;
    if (!mOptions->mReportFolder.empty()) {
        // Beside any desync report, the calls this device ran, to set against another device's.
        const std::filesystem::path file =
            mOptions->mReportFolder / ("calls-seat" + std::to_string(game.GetLocalID()) + ".txt");
        // Keeps a failed folder creation from throwing; the failure shows when the stream is
        // checked after writing. The seat in the file name lets several devices share one folder.
        std::error_code error;
        std::filesystem::create_directories(mOptions->mReportFolder, error);
        std::ofstream calls(file);
        for (const std::string& call : match->Scene().Network().ExecutedCalls()) {
            calls << call << '\n';
        }
        if (!calls) {
            std::cerr << "vantora: cannot write " << file.string() << '\n';
        }
    }
}

}  // namespace

int RunOnlineClient(const Platform::Resources& resources, const Ui::TextMetrics& metrics,
                    const OnlineClientOptions& options, std::ostream& out) {
    // The process id keeps clients running side by side on one machine from sharing preferences.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantora-client-" + std::to_string(::getpid()));
    Platform::PreferenceStore store(folder / "preferences.json");
    (void)Services::SavedProfile{"Guest", std::to_string(options.mSeed % 20), options.mName}.Write(store);
    StoredSoundSwitches silent(store);
    Services::ServerReachability server(options.mServerUrl);

    Platform::Scheduler scheduler;
    scheduler.SetFrameSeconds(kFrameSeconds);
    Presentation::ScreenServices services;
    services.mPreferences = &store;
    services.mSound = &silent;
    // Captures the server by reference, so it has to be declared before the application and
    // outlive it.
    services.mIsOnline = [&server] { return server.IsReachable(); };
    Presentation::ScreenHooks hooks;
    OnlineSettings online;
    online.mServerUrl = options.mServerUrl;
    // Every call hashed, so that the printed hashes show the first call two devices disagree on.
    online.mHashEveryCall = true;
    online.mReportFolder = options.mReportFolder;
    online.mGameSecondsPerRealSecond = options.mSpeed;
    online.mGraceSeconds = options.mGraceSeconds;
    Application app(resources, scheduler, metrics, 540, 960, services, hooks, options.mSeed, online);
    app.Start();
    Driver driver(app, options, out);

    CatchStopSignals();
    const auto started = Clock::now();
    auto last = started;
    // Stays 2 only when time runs out; the other exits overwrite it.
    int result = 2;
    while (true) {
        // Read once into a local so that the test and the exit status use the same number:
        // SIGTERM, 15, gives 143.
        if (const int signal = gStopSignal; signal != 0) {
            // Leaves the room at once, so that the others see the seat go now and not after the server's
            // idle time-out; the exit status says which signal ended the client, as the shell's would.
            driver.Report("stopped");
            if (MainScene* main = app.Main(); main != nullptr && main->Online() != nullptr) {
                main->Online()->Disconnect();
            }
            result = 128 + signal;
            break;
        }
        std::this_thread::sleep_for(kRealFrame);
        const auto now = Clock::now();
        // The search for a room keeps to real time, so that the devices of a test meet before the time
        // limit; the match then runs at the chosen speed.
        MainScene* main = app.Main();
        // At speed 4, 5 real milliseconds advance a running match by 20; in the menus they remain
        // 5.
        const double speed = main != nullptr && main->Match() != nullptr ? options.mSpeed : 1.0;
        scheduler.AdvanceFrame(std::chrono::duration<double>(now - last).count() * speed);
        if (main != nullptr && main->Online() != nullptr && main->Match() != nullptr) {
            driver.CatchUp(*main);
        }
        // Takes the time from before the catch-up, so whatever that cost is counted in the next
        // frame instead of being lost.
        last = now;
        if (std::optional<int> done = driver.Step(scheduler.Now())) {
            result = *done;
            break;
        }
        // Measured in real time whatever the speed, and after the step, so a match that ends in
        // this very pass still reports its own result.
        if (std::chrono::duration<double>(now - started).count() > options.mSeconds) {
            driver.Report("time out");
            break;
        }
    }
    // A failed clean-up is ignored and leaves the exit code as it is.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

}  // namespace Qel::Kestrav::Vantora::App
