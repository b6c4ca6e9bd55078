/*
 * Plays an online match between simulated devices in one process, on a virtual clock, and checks
 * that their game states stay equal. A device's call goes out through SendCall, comes back as a
 * room event, perhaps waits in the lag queue, and reaches the device's call queue through Handle.
 * Play drives this: it delivers events, runs one scheduled action, and lets one scripted person
 * decide only when nothing is under way. After a call finishes, CompareAfterCall sets the device's
 * state hash against the first one recorded for that call number. Start has to succeed before
 * Play, and the soak functions repeat this for many seeds, optionally with lag or a leaving
 * device.
 */
#include "commands/OnlineMatch.h"

#include "commands/SeatDecisions.h"

#include <algorithm>
#include <fstream>

#include "commands/Simulate.h"
#include "dealings/AuctionHouse.h"
#include "dealings/TradeController.h"
#include "platform/DebugLog.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameData.h"
#include "rules/Tile.h"
#include "scene/GameState.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora {
namespace {

constexpr const char* kVersion = "Vantora_v1.3_RC";

}  // namespace

MatchDevice::MatchDevice(Rooms::RoomService& service, Platform::Scheduler& scheduler, const GameData& data,
                         int seat, std::uint64_t seed, float turnSeconds, GameSpeed speed)
    : mService(&service), mScheduler(&scheduler), mView(scheduler), mRandom(seed) {
    GameSettings settings;
    settings.mGameSpeed = speed;
    settings.mSeed = seed;
    // A `turnSeconds` of 0 plays without timers, while 30 gives both a round and a bid session 30
    // seconds.
    settings.mTimersEnabled = turnSeconds > 0.0f;
    settings.mTimeEachRound = turnSeconds;
    settings.mTimeEachBidSession = turnSeconds;
    settings.mTilesPerRow = data.TilesPerRow();
    mScene = std::make_unique<GameScene>(data, scheduler, mView.AsPorts(), settings, this);
    Game().SetPlayerID(seat);
    Game().mPlayerProfile.name = "Seat" + std::to_string(seat);
    mClient = mService->Connect(kVersion, this).Value();
}

bool MatchDevice::IsMasterClient() const {
    return mOwnRoom ? mOwnRoom->IsMasterClient() : mService->IsMasterClient(mClient);
}

// Nothing runs here: a call to all comes back to this device as a room event, and only then enters
// its call queue. With toOthersOnly the sender is left out of the target.
void MatchDevice::SendCall(const WireCall& call, bool toOthersOnly) {
    const Rooms::CallTarget target = toOthersOnly ? Rooms::CallTarget::Others() : Rooms::CallTarget::All();
    if (mOwnRoom) {
        Keep(mOwnRoom->SendCall(call.mName, call.mArguments, target));
    } else {
        Keep(mService->SendCall(mClient, call.mName, call.mArguments, target));
    }
}

// Once mOwnRoom is set, calls and master queries go to it instead of the service, so the device
// leaves the service first. From then on its events come only through PumpOwnRoom, and the match's
// destructor does not disconnect it again.
void MatchDevice::SetOfflineMode() {
    Keep(mService->Disconnect(mClient));
    mOwnRoom = std::make_unique<Rooms::LocalRoom>(*this);
    Keep(mOwnRoom->Join());
}

// Only the first refusal is kept. A later one does not replace it, so Play reports where the
// trouble began.
void MatchDevice::Keep(Platform::Status status) {
    if (!status && mTransportStatus) {
        mTransportStatus = std::move(status);
    }
}

// Picks the first listed member with a higher actor number than this device, and wraps to the
// front of the list when there is none. With members 1, 2 and 4, actor 2 hands over to 4, and
// actor 4 to 1. A device alone in the room keeps the role.
void MatchDevice::HandMasterToNext() {
    // Offline there is nobody to hand it to.
    if (mOwnRoom) {
        return;
    }
    const Platform::Result<Rooms::RoomState> found = mService->GetRoom(mClient);
    if (!found) {
        Keep(found.ToStatus());
        return;
    }
    const Rooms::RoomState& room = found.Value();
    for (const Rooms::Member& member : room.mMembers) {
        if (member.mActor > room.mLocalActor) {
            Keep(mService->SetMasterClient(mClient, member.mActor));
            return;
        }
    }
    if (room.mMembers.size() > 1) {
        Keep(mService->SetMasterClient(mClient, room.mMembers.front().mActor));
    }
}

void MatchDevice::OnRoomEvent(const Rooms::RoomEvent& event) {
    // The queue has to be empty as well: if the lag is set back to 0 while events still wait, a
    // new event handed on at once would overtake them.
    if (mMaxLag <= 0.0 && mLagging.empty()) {
        Handle(event);
        return;
    }
    // Whole milliseconds, so that the run is the same on every machine.
    const double lag = mRandom.Next(0, static_cast<int>(mMaxLag * 1000.0) + 1) / 1000.0;
    // An event is never due before the one queued ahead of it, which keeps the room's order. At
    // clock 10.0 with the last event due at 10.4, a drawn lag of 0.1 gives 10.4, not 10.1.
    const double due = std::max(mScheduler->Now() + lag, mLagging.empty() ? 0.0 : mLagging.back().first);
    mLagging.emplace_back(due, event);
    // One scheduled release is enough. Due times never decrease along the queue, so the front
    // event is the earliest, and ReleaseDue schedules the next one itself.
    if (!mRelease.IsPending()) {
        mRelease = mScheduler->After(due - mScheduler->Now(), [this] { ReleaseDue(); });
    }
}

void MatchDevice::ReleaseDue() {
    while (!mLagging.empty() && mLagging.front().first <= mScheduler->Now()) {
        // The event is taken out of the queue before it is handled, so whatever Handle sets off
        // finds the queue without it.
        const Rooms::RoomEvent event = std::move(mLagging.front().second);
        mLagging.pop_front();
        Handle(event);
    }
    if (!mLagging.empty()) {
        mRelease = mScheduler->After(mLagging.front().first - mScheduler->Now(), [this] { ReleaseDue(); });
    }
}

void MatchDevice::Handle(const Rooms::RoomEvent& event) {
    // Devices joined in seat order, so actor n is seat n - 1.
    if (event.mKind == Rooms::RoomEvent::Kind::MemberLeft) {
        Network().OnMemberLeft(event.mActor - 1);
        return;
    }
    if (event.mKind == Rooms::RoomEvent::Kind::MasterClientSwitched) {
        Network().OnMasterSeatChanged(event.mActor - 1);
        return;
    }
    if (event.mKind == Rooms::RoomEvent::Kind::CallReceived) {
        // The service stamps with the virtual clock, in whole milliseconds.
        const std::optional<double> stamp =
            event.mTimeMs ? std::optional<double>(static_cast<double>(*event.mTimeMs) / 1000.0)
                          : std::nullopt;
        // A stamp of 1500 ms arrives as 1.5 seconds, and a call without a stamp is passed on
        // without one. Event kinds other than the three tested here are ignored.
        Network().OnCallReceived(WireCall{event.mCallName, event.mArguments}, event.mActor - 1, stamp);
    }
}

// Takes at most one action, and none while this device's call queue is still busy, since the
// screen may not yet show the result of earlier calls. The order of the tests matters: trade
// answers, mortgaged sites and bids can fall to a seat outside its own turn, so they come before
// the turn check, and everything after it belongs to the player whose turn it is.
bool MatchDevice::Decide() {
    GameManager& game = Game();
    if (mIdle || game.IsPostGame() || !Network().IsIdle()) {
        return false;
    }
    BoardScreen& screen = *game.mScreen;
    Options& controls = game.mCardManager->mOptions;
    AuctionHouse& auction = *game.mAuctionHouse;
    if (screen.IsOpen(Window::TradeDecision)) {
        game.mTradeDecision->OnDeclineTradeOffer();
    } else if (screen.IsOpen(Window::TradedMortgagedSites)) {
        game.KeepSitesMortgaged();
    } else if (auction.IsAwaitingBid() && auction.mCurrentBidSessionID == Seat()) {
        // Bids the minimum while the property is still cheap and the cash allows, else gives up.
        const int minimum = auction.mCurrentBidAmount;
        const int price = game.GetProperty(auction.mCurrentTile->GetID()).mBuyout;
        // For a price of 200, a minimum of 99 is bid with 200 in cash, but a minimum of 100 is
        // folded, and so is 99 with only 199 in cash. The halving is in whole numbers, so a price
        // of 75 stops at 36.
        if (minimum < price / 2 && game.PlayerAt(Seat()).mMoney > minimum + 100) {
            mScene->GetAuctionWindow().SetBidFieldText(std::to_string(minimum));
            game.Bid();
        } else {
            game.Fold();
        }
    } else if (!game.IsLocalPlayerTurn()) {
        return false;
    } else if (screen.IsOpen(Window::BankruptcyOrRepay)) {
        game.DeclareBankruptcy();
    } else if (screen.IsOpen(Window::InJail)) {
        controls.mPay100FineButton.IsUsable() ? game.PayJail100Fine() : game.RollForDouble();
    } else if (screen.IsOpen(Window::PayOrTakeAChance)) {
        // The random number is drawn only when the fine can be paid, so a button that is not
        // usable leaves this device's random sequence where it was.
        controls.mPayFineButton.IsUsable() && mRandom.Next(0, 2) == 0 ? game.PayCC10Fine()
                                                                      : game.TakeAChance();
    } else if (screen.IsOpen(Window::ForSale)) {
        if (!BuyWhatIsOffered(game)) {
            game.AuctionSite();
        }
    } else if (controls.mTurnComplete.IsShown()) {
        game.EndTurn(false);
    } else if (screen.IsDiceControlShown() && OfferForAComputersCard()) {
    } else if (screen.IsDiceControlShown()) {
        game.OnRollDice();
    } else {
        return false;
    }
    return true;
}

// Looks for the first tradable card of a computer seat that this person can pay double for with
// money to spare: a card priced 200 needs more than 400 in cash and is offered exactly 400.
// Returning true counts as the decision in Decide, whose branch for it is therefore empty, and the
// dice wait for a later one.
bool MatchDevice::OfferForAComputersCard() {
    GameManager& game = Game();
    if (!mOffersTrades) {
        return false;
    }
    for (int seat : game.mFakePlayerIDs) {
        for (Card* card : game.PlayerAt(seat).mOwnedCards) {
            const int price = card->mProperty->mBuyout;
            if (card->IsTradable() && game.PlayerAt(Seat()).mMoney > 2 * price) {
                // The flag is cleared only when an offer is really made, so a person without
                // enough cash or a suitable card tries again at a later roll.
                mOffersTrades = false;
                game.OfferTrade(Seat(), {card}, 2 * price, seat, {}, 0);
                return true;
            }
        }
    }
    return false;
}

OnlineMatch::OnlineMatch(const Platform::Resources& resources, int seats, std::uint64_t seed, int people,
                         float turnSeconds, GameSpeed speed)
    : mSeed(seed) {
    Platform::Result<GameData> data =
        GameData::Load(resources, VantoraConstants::Skin, GameSettings().mTilesPerRow);
    if (!data) {
        mStart = data.ToStatus();
        return;
    }
    // The data moves into the member before Start, because the devices are built from a reference
    // to it and the local result ends with this constructor.
    mOwnData = std::move(data.Value());
    Start(*mOwnData, seats, people, turnSeconds, speed);
}

OnlineMatch::OnlineMatch(const GameData& data, int seats, std::uint64_t seed, int people, float turnSeconds)
    : mSeed(seed) {
    Start(data, seats, people, turnSeconds, GameSpeed::Normal);
}

// Sets the match up in stages: devices, room, joins, then the games. With 4 seats and 2 people,
// seats 0 and 1 get devices and seats 2 and 3 go to the computer; 0 people means a device for each
// seat. Any refusal stays in mStart and ends the setup early, so callers look at StartStatus
// before they play.
void OnlineMatch::Start(const GameData& data, int seats, int people, float turnSeconds, GameSpeed speed) {
    people = people == 0 ? seats : people;
    for (int seat = 0; seat < people; ++seat) {
        mDevices.push_back(std::make_unique<MatchDevice>(mService, mScheduler, data, seat,
                                                         GameSeed(mSeed, seat), turnSeconds, speed));
    }
    Rooms::RoomOptions options;
    options.mMaxMembers = seats;
    if (mStart = mService.CreateRoom(mDevices[0]->mClient, options); !mStart) {
        return;
    }
    mService.Pump();
    const std::string room = mService.GetRoom(mDevices[0]->mClient).Value().mName;
    // Seat 0 created the room and the others join in ascending order. Handle turns actor numbers
    // into seats by subtracting one, so a different join order would credit calls to the wrong
    // seats.
    for (int seat = 1; seat < people; ++seat) {
        if (mStart = mService.JoinRoom(mDevices[static_cast<std::size_t>(seat)]->mClient, room); !mStart) {
            return;
        }
    }
    mService.Pump();
    for (auto& device : mDevices) {
        for (int seat = 0; seat < people; ++seat) {
            device->Network().SetSeatHasDevice(seat, true);
        }
        device->Game().mPlayerCount = seats;
        // All devices take the same reading of the shared clock as the start of the first turn.
        device->Game().mTurnStartStamp = mScheduler.Now();
        if (mStart = device->Game().OnlineMatchFound(); !mStart) {
            return;
        }
        device->Game().HandleFakePlayers(people, seats);
        // The callback holds the device's own address, not the loop's reference. Leave moves the
        // owning pointer to another vector, but the device itself stays where it is.
        MatchDevice* observed = device.get();
        observed->Network().SetOnCallFinished(
            [this, observed] { CompareAfterCall(*observed, observed->Network().ExecutedCalls().size()); });
    }
    Deliver();
}

// The service must not deliver to a device that is gone, so devices leave before they are dropped.
OnlineMatch::~OnlineMatch() {
    for (auto& device : mDevices) {
        // A device that plays offline left the service when it went offline.
        if (!device->IsOffline()) {
            // A destructor has no status to return, so a refused departure is only logged and the
            // other devices still leave.
            if (Platform::Status left = mService.Disconnect(device->mClient); !left) {
                Platform::DebugLog::Write(Platform::LogCategory::Network,
                                          "the device of seat " + std::to_string(device->Seat()) +
                                              " did not leave at the end of the match: " + left.Message());
            }
        }
    }
    // This last delivery runs while the devices still exist; the members are destroyed only after
    // this body, the devices before the service.
    mService.Pump();
}

// Takes the device out of mDevices, so Play no longer lets it decide and its later calls are not
// compared. The callback is removed before OnOwnDeparture, which keeps the departure it records
// for itself out of the comparison. Positions shift afterwards: once seat 0 has left, mDevices[0]
// plays seat 1, which is why devices are looked up by seat and not by index.
Platform::Status OnlineMatch::Leave(int seat) {
    const auto device =
        std::find_if(mDevices.begin(), mDevices.end(),
                     [seat](const std::unique_ptr<MatchDevice>& d) { return d->Seat() == seat; });
    if (device == mDevices.end()) {
        return Platform::Status::Error("no device of the match plays seat " + std::to_string(seat));
    }
    if (Platform::Status left = mService.Disconnect((*device)->mClient); !left) {
        return Platform::Status::Error("the device of seat " + std::to_string(seat) +
                                       " cannot leave: " + left.Message());
    }
    // What it runs from now on is no longer the match's.
    (*device)->Network().SetOnCallFinished({});
    // Its own game hears of the lost connection as a phone's does: its seat goes out there through its own
    // queue, into its record, so that its computer seats and timers stop instead of playing on beside the
    // room.
    if ((*device)->Game().IsInGame()) {
        (*device)->Network().OnOwnDeparture();
    }
    mDeparted.push_back(std::move(*device));
    mDevices.erase(device);
    return Platform::Status::Ok();
}

Platform::Status OnlineMatch::WriteCallLists(const std::filesystem::path& folder) {
    std::error_code error;
    // The error code is not looked at, because a folder that could not be made shows up below as
    // files that do not open.
    std::filesystem::create_directories(folder, error);
    for (const auto* devices : {&mDevices, &mDeparted}) {
        for (const auto& device : *devices) {
            const std::string seat = std::to_string(device->Seat());
            std::ofstream calls(folder / ("calls-seat" + seat + ".txt"));
            for (const std::string& call : device->Network().ExecutedCalls()) {
                calls << call << '\n';
            }
            std::ofstream dropped(folder / ("dropped-seat" + seat + ".txt"));
            const CallQueue& network = device->Network();
            // Dropped calls and their reasons are two parallel lists, joined here by index.
            for (std::size_t k = 0; k < network.DroppedCalls().size(); ++k) {
                dropped << network.DroppedCalls()[k] << ": " << network.DropReasons()[k] << '\n';
            }
            if (!calls || !dropped) {
                return Platform::Status::Error("cannot write the call lists into " + folder.string());
            }
        }
    }
    return Platform::Status::Ok();
}

// Under a delivery lag, an event counts as delivered once the device has received it, even if it
// still waits in that device's own queue. HasPendingEvents covers those too.
bool OnlineMatch::Deliver() {
    std::size_t delivered = mService.Pump();
    for (auto& device : mDevices) {
        delivered += device->PumpOwnRoom();
    }
    return delivered > 0;
}

bool OnlineMatch::HasPendingEvents() const {
    return mService.PendingEvents() > 0 ||
           std::any_of(mDevices.begin(), mDevices.end(), [](const auto& device) {
               return device->HasPendingOwnRoomEvents() || device->HasLaggingEvents();
           });
}

// Reaches only the devices now in the match. The events of the setup were already delivered by
// then, without lag.
void OnlineMatch::SetDeliveryLag(double maxSeconds) {
    for (auto& device : mDevices) {
        device->SetDeliveryLag(maxSeconds);
    }
}

// `calls` is how many calls this device has run, so entry calls - 1 belongs to the one just
// finished. If seat 1 is first to finish call 5, the list grows to 5 entries and keeps its hash;
// when seat 0 finishes its own call 5, the two hashes are compared. This works with devices
// running at different times, because they are matched by call number and not by clock.
void OnlineMatch::CompareAfterCall(MatchDevice& device, std::size_t calls) {
    // A call dropped before any ran leaves the state as it started.
    if (calls == 0) {
        return;
    }
    const std::uint64_t state = GameStateHash(device.Game());
    if (calls > mStateAfterCall.size()) {
        mStateAfterCall.resize(calls);
        mStateAfterCall[calls - 1] = state;
        return;
    }
    ++mComparisons;
    // Only the first difference is recorded, since later states follow from it and would hide the
    // call where the devices parted.
    if (mStateAfterCall[calls - 1] != state && mDesync) {
        mDesync = Platform::Status::Error("seed " + std::to_string(mSeed) + ": the device of seat " +
                                          std::to_string(device.Seat()) + " desynchronised at call " +
                                          std::to_string(calls) + ": " +
                                          device.Network().ExecutedCalls()[calls - 1]);
    }
}

// One pass delivers events, runs one scheduled action and delivers what that sent, then checks for
// failures. Only when nothing is pending and all queues are idle may a person decide. The turn
// limit is read from the first device still in the match and is inclusive: with 2000, play goes on
// through turn count 2000 and ends with success at 2001.
Platform::Status OnlineMatch::Play(int maxTurns, const std::function<bool()>& until, StopAt stopAt) {
    int idleDecisions = 0;
    for (long step = 0; mDevices[0]->Game().mTurnCount <= maxTurns; ++step) {
        if (until && stopAt == StopAt::AnyStep && until()) {
            return Platform::Status::Ok();
        }
        if (step > 2000000) {
            return Platform::Status::Error("seed " + std::to_string(mSeed) + ": no progress at turn " +
                                           std::to_string(mDevices[0]->Game().mTurnCount));
        }
        Deliver();
        const bool ran = mScheduler.RunNext();
        Deliver();
        if (!mDesync) {
            return mDesync;
        }
        for (const auto& device : mDevices) {
            if (const Platform::Status& sent = device->TransportStatus(); !sent) {
                return Platform::Status::Error("seed " + std::to_string(mSeed) +
                                               ": the room refused the device of seat " +
                                               std::to_string(device->Seat()) + ": " + sent.Message());
            }
        }
        const bool queuesIdle = std::all_of(mDevices.begin(), mDevices.end(),
                                            [](const auto& device) { return device->Network().IsIdle(); });
        // With calls still under way, only the scheduler can move them on. If it had nothing to
        // run, no later pass would differ from this one, so the match is reported as stalled.
        if (HasPendingEvents() || !queuesIdle) {
            if (!ran) {
                return Platform::Status::Error("seed " + std::to_string(mSeed) +
                                               ": a call queue waits for nothing");
            }
            continue;
        }
        if (until && stopAt == StopAt::IdlePoint && until()) {
            return Platform::Status::Ok();
        }
        // The search stops at the first device that acts, so a pass takes one decision at most,
        // and its calls go through the room before anyone decides again.
        const auto actor = std::find_if(mDevices.begin(), mDevices.end(),
                                        [](const auto& device) { return device->Decide(); });
        // Nobody has a decision and the clock has nothing left to run, so play is over. This alone
        // does not say that the game was won; callers ask IsPostGame for that.
        if (actor == mDevices.end() && !ran) {
            return Platform::Status::Ok();
        }
        // A decision that changes nothing would be taken again and again.
        idleDecisions = actor != mDevices.end() && !ran && !HasPendingEvents() ? idleDecisions + 1 : 0;
        // The count goes back to 0 as soon as the scheduler runs something or a decision puts an
        // event in the room, so only 101 fruitless decisions in a row end the match. A count above
        // 0 also means that `actor` points to a device.
        if (idleDecisions > 100) {
            std::string windows;
            for (int window = 0; window < kWindowCount; ++window) {
                if ((*actor)->Game().mScreen->IsOpen(static_cast<Window>(window))) {
                    windows += " " + std::string(NameOf(static_cast<Window>(window)));
                }
            }
            return Platform::Status::Error("seed " + std::to_string(mSeed) + ": the person of seat " +
                                           std::to_string((*actor)->Seat()) +
                                           " keeps deciding with nothing happening; open:" + windows);
        }
    }
    return Platform::Status::Ok();
}

// Depends on nothing but its arguments, so a failed match can be repeated with the same departure
// from its seed. With 4 people the seat is 0 to 3, and the call count lies between 1 and 399.
SoakDeparture DepartureOf(std::uint64_t matchSeed, int people) {
    Platform::Random random(matchSeed ^ 0x5eedull);
    SoakDeparture departure;
    departure.mSeat = random.Next(0, people);
    departure.mAfterCall = static_cast<std::size_t>(random.Next(1, 400));
    return departure;
}

Platform::Status PlaySoakMatch(OnlineMatch& match, std::uint64_t matchSeed,
                               const OnlineSoakOptions& options) {
    if (options.mDeliveryLag > 0.0) {
        match.SetDeliveryLag(options.mDeliveryLag);
    }
    const int people = static_cast<int>(match.Devices().size());
    // A lone device never leaves, since Play needs at least one device in the match.
    if (!options.mDeparture || people < 2) {
        return match.Play(options.mMaxTurns);
    }
    const SoakDeparture departure = DepartureOf(matchSeed, people);
    const std::string moment = "seed " + std::to_string(matchSeed) + ", seat " +
                               std::to_string(departure.mSeat) + " leaving after call " +
                               std::to_string(departure.mAfterCall) + ": ";
    CallQueue& first = match.Devices()[0]->Network();
    // Tests for at least that many calls, because several may run between two looks and an exact
    // count could be missed.
    const auto due = [&first, &departure] { return first.ExecutedCalls().size() >= departure.mAfterCall; };
    // Looking at any step lets the device leave while a call is still under way on some of the
    // devices.
    if (Platform::Status played = match.Play(options.mMaxTurns, due, OnlineMatch::StopAt::AnyStep); !played) {
        return Platform::Status::Error(moment + played.Message());
    }
    // The first part may also have ended through the turn limit or the end of the game, and then
    // nobody leaves.
    if (due() && !match.Devices()[0]->Game().IsPostGame()) {
        if (Platform::Status left = match.Leave(departure.mSeat); !left) {
            return Platform::Status::Error(moment + left.Message());
        }
    }
    // The limit is compared with the game's own turn count, so this second part continues towards
    // the same total and does not get a fresh allowance.
    if (Platform::Status played = match.Play(options.mMaxTurns); !played) {
        return Platform::Status::Error(moment + played.Message());
    }
    return Platform::Status::Ok();
}

OnlineSoakReport SoakOnline(const Platform::Resources& resources, const OnlineSoakOptions& options) {
    OnlineSoakReport report;
    report.mMatches = options.mMatches;
    // Read once for all matches, and declared outside the loop because each match refers to it for
    // as long as it lives.
    const Platform::Result<GameData> data =
        GameData::Load(resources, VantoraConstants::Skin, GameSettings().mTilesPerRow);
    if (!data) {
        report.mFailures.push_back(data.Message());
        return report;
    }
    for (int index = 0; index < options.mMatches; ++index) {
        // Each match gets a seed of its own, derived from the run's seed and its index, and
        // failures name that seed so the one match can be played again alone.
        const std::uint64_t matchSeed = GameSeed(options.mSeed, index);
        OnlineMatch match(data.Value(), options.mSeats, matchSeed, options.mPeople);
        if (!match.StartStatus()) {
            report.mFailures.push_back(match.StartStatus().Message());
            continue;
        }
        if (Platform::Status played = PlaySoakMatch(match, matchSeed, options); !played) {
            report.mFailures.push_back(played.Message());
            if (!options.mReportFolder.empty()) {
                const std::filesystem::path folder =
                    options.mReportFolder / ("seed-" + std::to_string(matchSeed));
                if (Platform::Status written = match.WriteCallLists(folder); !written) {
                    report.mFailures.push_back(written.Message());
                }
            }
        }
        report.mComparisons += match.Comparisons();
        // A match stopped by the turn limit is neither finished nor failed, so the two numbers
        // need not add up to mMatches.
        report.mFinished += match.Devices()[0]->Game().IsPostGame() ? 1 : 0;
    }
    return report;
}

}  // namespace Qel::Kestrav::Vantora
