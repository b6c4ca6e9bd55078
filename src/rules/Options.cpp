/*
 * Gives option ids their text names and passes real changes of a control on to its view.
 */
#include "rules/Options.h"

#include "ports/OptionsView.h"

namespace Qel::Kestrav::Vantora {

std::string_view NameOf(OptionId id) {
    // Indexed by the enum value, so the order must follow OptionId exactly.
    static constexpr std::array<std::string_view, kOptionCount> kNames = {
        "BuySiteButton",    "BuyStationButton",
        "BuyUtilityButton", "AuctionButton",
        "PayFineButton",    "TakeAChance",
        "Pay100FineButton", "UseCardButton",
        "RollForDouble",    "RedeemAllMortgagedTiles",
        "KeepItMortgaged",  "DeclareBankruptcy",
        "RepayDebt",        "TurnComplete"};
    return kNames[static_cast<std::size_t>(id)];
}

void OptionControl::Set(bool shown, bool usable) {
    // Repeated calls with the same state do not reach the view.
    if (shown == mShown && usable == mUsable) {
        return;
    }
    // Stored before the call, because the view receives the control itself and reads the new state
    // from it.
    mShown = shown;
    mUsable = usable;
    if (mView != nullptr) {
        mView->OnOptionChanged(*this);
    }
}

}  // namespace Qel::Kestrav::Vantora
