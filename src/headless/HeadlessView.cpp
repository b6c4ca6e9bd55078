#include "headless/HeadlessView.h"

#include "platform/Scheduler.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora {

void HeadlessView::PlayTileEffect(const Tile& tile, TileEffect effect, std::function<void()> onEnd) {
    mEffectsPlayed.emplace_back(tile.GetID(), effect);
    if (onEnd) {
        mScheduler->After(kTileEffectSeconds, std::move(onEnd));
    }
}

}  // namespace Qel::Kestrav::Vantora
