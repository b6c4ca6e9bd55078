// Built by the suite with one of the POST_* choices: only the procedure's own argument list compiles.
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

Platform::Status PayRent(GameManager&, CallRun*, SeatNumber, CallAmount) {
    return Platform::Status::Ok();
}

Platform::Status PostRent(GameManager& game) {
#if defined(POST_RIGHT)
    return game.Post<&PayRent>(SeatNumber(1), CallAmount(50));
#elif defined(POST_SWAPPED)
    return game.Post<&PayRent>(CallAmount(50), SeatNumber(1));
#elif defined(POST_PLAIN_NUMBERS)
    return game.Post<&PayRent>(1, 50);
#elif defined(POST_MISSING)
    return game.Post<&PayRent>(SeatNumber(1));
#elif defined(POST_EXTRA)
    return game.Post<&PayRent>(SeatNumber(1), CallAmount(50), true);
#elif defined(POST_WRONG_KIND)
    return game.Post<&PayRent>(TileNumber(1), CallAmount(50));
#endif
}

}  // namespace Qel::Kestrav::Vantora
