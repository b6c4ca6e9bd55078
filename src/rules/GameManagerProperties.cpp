/*
 * Builds property records from optional text fields and plain numbers and appends them to
 * mProperties. Type and group text that is absent or unknown falls back to a default, while rent
 * text that fails to parse stops the add with an error.
 */
#include "rules/GameManager.h"

#include "rules/BoardDefinition.h"

namespace Qel::Kestrav::Vantora {

Game::TileTypes GameManager::FetchTileType(const std::optional<std::string>& type) {
    return type ? ParseTileType(*type).value_or(Game::TileTypes::City) : Game::TileTypes::City;
}

Game::Group GameManager::FetchGroup(const std::optional<std::string>& group) {
    return group ? ParseGroup(*group).value_or(Game::Group::Brown) : Game::Group::Brown;
}

Platform::Status GameManager::OnAddProperty(int id, const std::optional<std::string>& type,
                                            const std::string& name, int buyout,
                                            const std::optional<std::string>& rentString, int construction,
                                            const std::optional<std::string>& group) {
    // Filled as a local and appended last, so an error in the rent text leaves mProperties as it
    // was.
    Property property;
    property.mID = id;
    property.mType = FetchTileType(type);
    property.mName = name;
    property.mBuyout = buyout;
    property.mMortgageValue = Property::MortgageValueOf(buyout);
    property.mRedeemValue = Property::RedeemValueOf(buyout);
    // Absent rent text is no error: mRentValues then keeps its initial value.
    if (rentString) {
        auto rents = ParseRentString(*rentString);
        if (!rents) {
            return rents.ToStatus();
        }
        property.mRentValues = std::move(rents.Value());
    }
    property.mConstruction = construction;
    property.mDemolition = Property::DemolitionOf(construction);
    property.mGroup = FetchGroup(group);
    mProperties.push_back(std::move(property));
    return Platform::Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora
