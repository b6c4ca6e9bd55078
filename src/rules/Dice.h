#pragma once

#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// The dice view's rule side: shows a roll for a fixed time, then hands the roll on.
class Dice {
public:
    static constexpr double kRollSeconds = 0.25;

    explicit Dice(GameManager& game) : mGame(&game) {}

    void OnRolled(int roll1, int roll2, RollAnimationComplete rollComplete, JobQueueComplete onJobComplete);
    // Dimmed while the dice control is not usable.
    void ToggleDices(bool flag) { mUsable = flag; }
    bool IsUsable() const { return mUsable; }

private:
    GameManager* mGame;
    bool mUsable = true;
};

}  // namespace Qel::Kestrav::Vantora
