#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/CallTable.h"
#include "platform/Scheduler.h"
#include "ports/ComputerOpponent.h"
#include "ports/NetworkPort.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora::Testing {

// A room that keeps what the rules send instead of delivering it, and holds the members' names.
class FakeRoom final : public NetworkPort {
public:
    explicit FakeRoom(bool master = true) : mMaster(master) {}
    bool IsMasterClient() const override { return mMaster; }
    void Send(const std::string& callText) override { mSent.push_back(callText); }
    Platform::Status Post(const TypedCall& call) override {
        const CallDefinition* definition = FindQueuedCall(call);
        if (definition == nullptr) {
            return Platform::Status::Error("no call of the table is posted this way");
        }
        mSent.push_back(CallTextOf(*definition, call));
        return Platform::Status::Ok();
    }
    std::optional<std::string> MemberName(int seat) const override { return mNames[Slot(seat)]; }
    std::optional<std::string> MemberPicture(int seat) const override { return mPictures[Slot(seat)]; }
    Platform::Status SendChat(int seat, const std::string& text) override {
        mChats.emplace_back(seat, text);
        return Platform::Status::Ok();
    }
    void SetNewMasterClient() override { ++mMasterHandOvers; }
    void SetOfflineMode() override { mOffline = true; }
    // Nothing runs here: the calls are only sent.
    const std::vector<std::string>& ExecutedCalls() const override { return mExecuted; }

    bool mMaster;
    bool mOffline = false;
    std::vector<std::string> mSent;
    std::vector<std::pair<int, std::string>> mChats;
    int mMasterHandOvers = 0;
    std::array<std::optional<std::string>, 6> mNames;
    std::array<std::optional<std::string>, 6> mPictures;

private:
    std::vector<std::string> mExecuted;
    static std::size_t Slot(int seat) { return static_cast<std::size_t>(seat); }
};

// Plays the computer seats from a per-seat script through the same action operations the real opponent
// uses. A turn takes the seat's next step; with none left the seat rolls 1 and 3. The seat never buys: what
// it lands on goes to auction.
class ScriptedOpponent final : public ComputerOpponent {
public:
    struct Step {
        int mDie1 = 1;
        int mDie2 = 3;
        bool mBankrupt = false;
        // The seat does nothing at the start of this turn: the test acts for it.
        bool mHold = false;
    };
    static Step Roll(int die1, int die2) { return Step{die1, die2, false, false}; }
    static Step GoBankrupt() { return Step{0, 0, true, false}; }
    static Step Hold() { return Step{0, 0, false, true}; }

    // How long after being asked a seat answers.
    static constexpr double kAnswerSeconds = 0.5;

    explicit ScriptedOpponent(Platform::Scheduler& scheduler) : mScheduler(&scheduler) {}

    void OnCurrentTurn(Player& player) override {
        ++mTurnsStarted;
        Step step;
        std::deque<Step>& script = mScripts[player.mID];
        if (!script.empty()) {
            step = script.front();
            script.pop_front();
        }
        if (step.mHold) {
            return;
        }
        Later([this, step] {
            if (step.mBankrupt) {
                mGame->AIDeclareBankruptcy();
            } else {
                mGame->PlayRoll(step.mDie1, step.mDie2);
            }
        });
    }
    void OnTurnComplete() override {
        Later([this] { mGame->AIEndTurn(false); });
    }
    void OnPerformMove(Tile&) override {
        Later([this] { mGame->AuctionSite(); });
    }
    void DecideOnPayOrTakeAChance() override {
        Later([this] { mGame->TakeAChance(); });
    }
    // Auction decisions.
    // Each bid turn of a seat takes its next scripted answer: an amount to bid, or nothing to fold. With no
    // answer left the seat folds.
    void OnAIBidSession(int seat) override {
        mBidTurnsAsked.push_back(seat);
        std::optional<int> bid;
        std::deque<std::optional<int>>& answers = mBids[seat];
        if (!answers.empty()) {
            bid = answers.front();
            answers.pop_front();
        }
        Later([this, seat, bid] {
            if (bid) {
                mGame->AIBid(seat, *bid);
            } else {
                mGame->AIFold(seat);
            }
        });
    }
    std::map<int, std::deque<std::optional<int>>> mBids;
    std::vector<int> mBidTurnsAsked;
    // Trade decisions.
    // Every offer to a computer seat is answered a moment later, accepted exactly when mAcceptsTrades is set.
    void DecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                       int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney,
                       JobQueueComplete onJobComplete) override {
        ++mTradeOffersReceived;
        const bool accept = mAcceptsTrades;
        Later([=, this] {
            if (accept) {
                mGame->AcceptTrade(deciderCards, initiatorMoney, initiatorID, initiatorCards, deciderMoney,
                                   deciderID);
            } else {
                mGame->DeclineTrade(deciderCards, initiatorCards, initiatorID, deciderID);
            }
            Signal(onJobComplete);
        });
    }
    void OnTradeStatusComplete() override { ++mTradesSettled; }
    void OnTradedMortgagedProperty(int id) override { mGame->AIKeepSitesMortgaged(id); }
    bool mAcceptsTrades = false;
    int mTradeOffersReceived = 0;
    int mTradesSettled = 0;

    // Set once the game it plays in exists.
    GameManager* mGame = nullptr;
    std::map<int, std::deque<Step>> mScripts;
    int mTurnsStarted = 0;

private:
    // A computer seat answers a moment later, as the real one does, and never after the game is over.
    void Later(std::function<void()> action) {
        mScheduler->After(kAnswerSeconds, [this, action = std::move(action)] {
            if (!mGame->IsPostGame()) {
                action();
            }
        });
    }

    Platform::Scheduler* mScheduler;
};

}  // namespace Qel::Kestrav::Vantora::Testing
