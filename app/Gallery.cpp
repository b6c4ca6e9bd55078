/*
 * Plays seeded games on the given window and saves a PNG the first time each kind of window or
 * pop-up is seen. Write first runs the stagings in turn, looking at the screen after each step of
 * play; the listed windows still lacking a picture are then sought one by one, each in a game of
 * its own. Both passes share the map of kinds already written, which keeps it to one picture a
 * kind. The application's screens follow, and the index page is written last from what was saved.
 * A failed launch or save ends the run with its status, while a window that never shows is only
 * reported.
 */
#include "Gallery.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "AutoPlay.h"
#include "ScreenPictures.h"
#include "ScriptedPerson.h"
#include "ShownGame.h"
#include "platform/Scheduler.h"
#include "render/SavePng.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

// The games that stage the pictures: people passing the device meet most windows; the first seeds suffice.
struct Staging {
    PlayMode mMode;
    int mSeats;
    std::uint64_t mSeed;
};
// Mode, seats and seed: {Local, 3, 2} is a three-seat game passed around one device with seed 2.
constexpr Staging kStagings[] = {{PlayMode::Local, 3, 2}, {PlayMode::Single, 2, 2}, {PlayMode::Local, 3, 1},
                                 {PlayMode::Local, 3, 5}, {PlayMode::Single, 4, 3}, {PlayMode::Local, 4, 6}};
// Seconds on the scheduler's clock, not of real time: the limit given to each staged game.
constexpr double kGameSeconds = 6000;
// Long enough for a window to rise in, short enough for a pop-up to still be up.
constexpr double kSettleSeconds = 0.4;

// View names as FindShown takes them, which also become the file names. Only these are sought in
// the second pass; the auction and the pop-ups are looked for separately in shownKinds and get a
// picture only when a staging meets them.
const char* const kWindows[] = {"forSaleWindow",
                                "inJailWindow",
                                "payOrTakeAChanceWindow",
                                "bankruptcyOrRepayWindow",
                                "insufficientFundWindow",
                                "buildWindow",
                                "sellWindow",
                                "mortgageWindow",
                                "redeemWindow",
                                "eventLog",
                                "playerCardsWindow",
                                "chat",
                                "cardPreview",
                                "tradeOfferWindow",
                                "tradeDecisionWindow",
                                "invalidTradeWindow",
                                "tradedMortgagesWindow",
                                "passDeviceCard"};
// A single-player game that shows what the play of the stagings did not.
constexpr Staging kSought = {PlayMode::Single, 4, 7};

}  // namespace

Platform::Status Gallery::Write(const std::filesystem::path& folder) {
    // With an error_code a folder that cannot be made comes back as a status instead of an
    // exception; a folder that is already there is no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return Platform::Status::Error("cannot make " + folder.string() + ": " + error.message());
    }
    // Kind name -> file written.
    std::map<std::string, std::string> written;
    // The map sorts by name, so this keeps the order of drawing for the index page.
    std::vector<std::string> order;
    // The callback that draws returns nothing to PlayToEnd, so its error waits here until the game
    // is over. Until then no further picture is tried.
    Platform::Status failure = Platform::Status::Ok();
    for (const Staging& staging : kStagings) {
        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(1.0 / 60.0);
        ShownGame game(*mResources, scheduler, mWindow->Renderer().Metrics(), mWidth, mHeight, staging.mSeed,
                       staging.mMode, staging.mSeats);
        // The renderer outlives each game, so the pictures it cached from the last game's views
        // are dropped before this one is drawn.
        mWindow->Renderer().ForgetCachedViews();
        if (Platform::Status launched = game.Launch(); !launched) {
            return launched;
        }
        ScriptedPerson person(game);
        const auto shownKinds = [&game] {
            std::vector<std::string> kinds;
            // What stands under the pass-the-device card is drawn once the person has taken the device.
            if (game.Presenter().PassCard().IsShown()) {
                kinds.emplace_back("passDeviceCard");
                return kinds;
            }
            for (const char* name : kWindows) {
                if (game.FindShown("", name) != nullptr) {
                    kinds.emplace_back(name);
                }
            }
            if (game.Presenter().Auction().IsOpen()) {
                kinds.emplace_back("auction");
            }
            // Each child shown in this layer counts as a kind under its own name, so a new sort of
            // pop-up needs no entry in the list.
            if (const Ui::View* layer = game.FindShown("", "notifications")) {
                for (const auto& child : layer->Children()) {
                    if (child->IsShown()) {
                        kinds.push_back(child->Name());
                    }
                }
            }
            return kinds;
        };
        // A new kind on screen holds the person's hand until it has risen in, then it is drawn.
        const auto look = [&] {
            // One picture a step at most: settling moves the game on by 0.4 s, after which the
            // rest of this list may no longer be true. If forSaleWindow and a pop-up come up in
            // the same step, the window is drawn now and the pop-up after the next step, if it is
            // still there.
            for (const std::string& kind : shownKinds()) {
                if (written.contains(kind) || !failure) {
                    continue;
                }
                scheduler.RunUntilIdle(kSettleSeconds);
                mWindow->Draw(game.Screen());
                const std::string file = kind + ".png";
                failure = Render::SavePng(mWindow->Handle(), (folder / file).string());
                written[kind] = file;
                order.push_back(kind);
                break;
            }
        };
        // The result is not needed: a game that stops early or runs out of time has only shown
        // fewer kinds.
        PlayToEnd(game, scheduler, person, kGameSeconds, look);
        if (!failure) {
            return failure;
        }
    }

    // The windows no staging met are sought one by one, chat in the match presented as online.
    for (const char* kind : kWindows) {
        if (written.contains(kind)) {
            continue;
        }
        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(1.0 / 60.0);
        ShownGame game(*mResources, scheduler, mWindow->Renderer().Metrics(), mWidth, mHeight, kSought.mSeed,
                       kSought.mMode, kSought.mSeats);
        mWindow->Renderer().ForgetCachedViews();
        const bool chat = std::string_view(kind) == "chat";
        // Set before Launch, so that the game starts with it; it is false for the other windows.
        game.Game().IsFakeMultiplayer = chat;
        if (Platform::Status launched = game.Launch(); !launched) {
            return launched;
        }
        bool shown = false;
        // Nobody plays here. The game runs on by itself, three lines are handed straight to it,
        // and the window is opened by a tap on its control.
        if (chat) {
            scheduler.RunUntilIdle(8);
            game.Game().OnSendChat(1, "Good luck, everybody! May the dice be kind to you today.");
            game.Game().OnSendChat(0, "Thanks, you too");
            game.Game().OnSendChat(2, "I want that station, just so you know");
            const Ui::View* button = game.FindShown("", "optionChat");
            shown = button != nullptr && game.TapCentre(*button);
            scheduler.RunUntilIdle(kSettleSeconds);
        } else {
            shown = PlayUntilShown(game, scheduler, kind, kGameSeconds);
        }
        // Asked again because PlayUntilShown lets up to half a second pass after it found the
        // view, and a tap on the chat control does not prove that the window came up.
        if (!shown || game.FindShown("", kind) == nullptr) {
            std::cerr << "vantora: no staged game showed " << kind << "\n";
            continue;
        }
        mWindow->Draw(game.Screen());
        const std::string file = std::string(kind) + ".png";
        if (Platform::Status saved = Render::SavePng(mWindow->Handle(), (folder / file).string()); !saved) {
            return saved;
        }
        written[kind] = file;
        order.emplace_back(kind);
    }

    const Platform::Result<std::vector<std::string>> screens =
        WriteScreenPictures(*mWindow, *mResources, mWidth, mHeight, folder, kSought.mSeed);
    if (!screens) {
        return screens.ToStatus();
    }

    std::ofstream index(folder / "index.html");
    index << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Windows and pop-ups</title>\n"
          << "<style>body{font-family:sans-serif;background:#222;color:#eee}figure{display:inline-block;"
             "margin:8px;vertical-align:top}img{width:270px;border:1px solid #555}</style></head><body>\n"
          << "<h1>Windows and pop-ups at " << mWidth << "x" << mHeight << "</h1>\n";
    // The bare file name serves as link and image source, since the index lies in the same folder
    // as the pictures.
    const auto figure = [&index](const std::string& file, const std::string& name) {
        index << "<figure><a href=\"" << file << "\"><img src=\"" << file << "\" alt=\"" << name
              << "\"></a><figcaption>" << name << "</figcaption></figure>\n";
    };
    for (const std::string& kind : order) {
        // Each kind in the order was put into the map at the same time, so this lookup adds no
        // empty entry.
        figure(written[kind], kind);
    }
    index << "<h1>Screens</h1>\n";
    for (const std::string& file : screens.Value()) {
        // Cuts the four characters of the extension: "menu.png" gets the caption "menu".
        figure(file, file.substr(0, file.size() - 4));
    }
    index << "</body></html>\n";
    // A stream stays failed once opening or a write has failed, so this is asked once and not
    // after each line.
    if (!index) {
        return Platform::Status::Error("cannot write " + (folder / "index.html").string());
    }
    std::cout << "wrote " << order.size() << " window and " << screens.Value().size()
              << " screen pictures and index.html to " << folder.string() << "\n";
    return Platform::Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::App
