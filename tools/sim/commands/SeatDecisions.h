#pragma once

namespace Qel::Kestrav::Vantora {

class GameManager;

// The decisions a plain person makes for the seat this device plays, through the same action operations as
// the board's controls: folds in auctions, declares bankruptcy when in debt, leaves jail by the fine while it
// may and by rolling otherwise, takes a chance, buys what is offered (or sends it to auction), ends the turn,
// rolls. False when nothing waits for the seat (another seat's turn, a trade answer, a call still on its
// way).
bool TakeTheShownDecision(GameManager& game, bool buys);

// Buys what the purchase offer shows with the control it shows usable; false when none is.
bool BuyWhatIsOffered(GameManager& game);

}  // namespace Qel::Kestrav::Vantora
