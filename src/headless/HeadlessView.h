#pragma once

#include <utility>
#include <vector>

#include "ports/Ports.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Scheduler;
}

// The view of tools, tests and the server: it draws nothing, ends every effect when the rules expect it
// to, and keeps a record of what a person would have seen and heard.
class HeadlessView final : public BoardView, public OptionsView, public AudioPort {
public:
    static constexpr double kTileEffectSeconds = 0.5;

    explicit HeadlessView(Platform::Scheduler& scheduler) : mScheduler(&scheduler) {}

    Ports AsPorts() { return Ports{this, this, this}; }

    // Tiles, cards and controls keep what they show themselves, so there is nothing to copy.
    void OnTileChanged(const Tile&) override {}
    void OnCardChanged(const Card&) override {}
    void OnOptionChanged(const OptionControl&) override {}
    void PlayTileEffect(const Tile& tile, TileEffect effect, std::function<void()> onEnd) override;
    void ShowExtraBoardOverlay(bool shown) override { mExtraBoardOverlayShown = shown; }
    void Play(Sound sound) override { mSoundsPlayed.push_back(sound); }

    const std::vector<Sound>& SoundsPlayed() const { return mSoundsPlayed; }
    const std::vector<std::pair<int, TileEffect>>& EffectsPlayed() const { return mEffectsPlayed; }
    bool IsExtraBoardOverlayShown() const { return mExtraBoardOverlayShown; }

private:
    Platform::Scheduler* mScheduler;
    std::vector<Sound> mSoundsPlayed;
    std::vector<std::pair<int, TileEffect>> mEffectsPlayed;
    bool mExtraBoardOverlayShown = false;
};

}  // namespace Qel::Kestrav::Vantora
