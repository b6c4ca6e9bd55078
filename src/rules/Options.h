/*
 * Models the answer buttons as plain state that a view can follow. Show, Hide and SetUsable all go
 * through OptionControl::Set, which reports to the attached view only when something changed.
 * Options owns one control per OptionId and finds them by the numeric value of the id, so the
 * enum, the name table and the list in All share one order.
 */
#pragma once

#include <array>
#include <string_view>

namespace Qel::Kestrav::Vantora {

class OptionsView;

// The controls through which the participant whose turn it is answers the game.
enum class OptionId {
    // The values count from 0 and serve as array indices. A new id needs a place at the same
    // position in NameOf's table and in Options::All.
    BuySiteButton,
    BuyStationButton,
    BuyUtilityButton,
    AuctionButton,
    PayFineButton,
    TakeAChance,
    Pay100FineButton,
    UseCardButton,
    RollForDouble,
    RedeemAllMortgagedTiles,
    KeepItMortgaged,
    DeclareBankruptcy,
    RepayDebt,
    TurnComplete
};
// Taken from the last enumerator, so TurnComplete has to stay last or the arrays come out too
// short.
inline constexpr int kOptionCount = static_cast<int>(OptionId::TurnComplete) + 1;

std::string_view NameOf(OptionId id);

// One control: the rules show, hide, enable and disable it; the attached view draws it.
class OptionControl {
public:
    explicit OptionControl(OptionId id) : mId(id) {}

    OptionId Id() const { return mId; }
    bool IsShown() const { return mShown; }
    bool IsUsable() const { return mUsable; }

    // Visibility and usability are independent: showing a control that was disabled leaves it
    // disabled.
    void Show() { Set(true, mUsable); }
    void Hide() { Set(false, mUsable); }
    void SetUsable(bool usable) { Set(mShown, usable); }
    // Stores the pointer without reporting the current state; the view hears only of later
    // changes. Null detaches it.
    void AttachView(OptionsView* view) { mView = view; }

private:
    void Set(bool shown, bool usable);

    OptionId mId;
    bool mShown = false;
    // Usable from the start, so a first Show is enough to offer the option.
    bool mUsable = true;
    OptionsView* mView = nullptr;
};

struct Options {
    OptionControl mBuySiteButton{OptionId::BuySiteButton};
    OptionControl mBuyStationButton{OptionId::BuyStationButton};
    OptionControl mBuyUtilityButton{OptionId::BuyUtilityButton};
    OptionControl mAuctionButton{OptionId::AuctionButton};
    OptionControl mPayFineButton{OptionId::PayFineButton};
    OptionControl mTakeAChance{OptionId::TakeAChance};
    OptionControl mPay100FineButton{OptionId::Pay100FineButton};
    OptionControl mUseCardButton{OptionId::UseCardButton};
    OptionControl mRollForDouble{OptionId::RollForDouble};
    OptionControl mRedeemAllMortgagedTiles{OptionId::RedeemAllMortgagedTiles};
    OptionControl mKeepItMortgaged{OptionId::KeepItMortgaged};
    OptionControl mDeclareBankruptcy{OptionId::DeclareBankruptcy};
    OptionControl mRepayDebt{OptionId::RepayDebt};
    OptionControl mTurnComplete{OptionId::TurnComplete};

    OptionControl& Get(OptionId id) { return *All()[static_cast<std::size_t>(id)]; }
    // Built anew on each call from this object's own members, so the pointers are valid only as
    // long as this Options lives.
    std::array<OptionControl*, kOptionCount> All() {
        return {&mBuySiteButton,    &mBuyStationButton,
                &mBuyUtilityButton, &mAuctionButton,
                &mPayFineButton,    &mTakeAChance,
                &mPay100FineButton, &mUseCardButton,
                &mRollForDouble,    &mRedeemAllMortgagedTiles,
                &mKeepItMortgaged,  &mDeclareBankruptcy,
                &mRepayDebt,        &mTurnComplete};
    }
    void AttachView(OptionsView* view) {
        for (OptionControl* control : All()) {
            control->AttachView(view);
        }
    }
};

}  // namespace Qel::Kestrav::Vantora
