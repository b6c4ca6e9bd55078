/*
 * Starts a roll's sound and animation, then passes both callbacks to Signal after kRollSeconds.
 */
#include "rules/Dice.h"

#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

void Dice::OnRolled(int roll1, int roll2, RollAnimationComplete rollComplete,
                    JobQueueComplete onJobComplete) {
    mGame->PlaySound(Sound::RollDice);
    mGame->mPorts.mGameView->PlayDiceRoll(roll1, roll2);
    // The closure owns both callbacks, because the parameters end with this call.
    mGame->After(kRollSeconds, [rollComplete = std::move(rollComplete), job = std::move(onJobComplete)]() {
        Signal(rollComplete, job);
    });
}

}  // namespace Qel::Kestrav::Vantora
