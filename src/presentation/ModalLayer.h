#pragma once

#include <string>

#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// A hidden layer as large as `area`, on a backdrop dimmed by `dimming` that keeps taps from what lies below;
// a tap on the backdrop itself runs `onBackdropTap` when one is given. A window's views go on the layer.
inline Ui::View& AddModalLayer(Ui::View& area, const std::string& name, float dimming,
                               Ui::TapHandler onBackdropTap = {}) {
    Ui::View& layer = area.Add<Ui::View>(name);
    layer.SetSize(area.Size());
    layer.SetShown(false);
    Ui::View& backdrop = layer.Add<Ui::View>("backdrop");
    backdrop.SetSize(area.Size());
    backdrop.SetFill(Ui::Color::Hex(0x000000).WithAlpha(dimming));
    backdrop.SetBlocksInput(true);
    if (onBackdropTap) {
        backdrop.SetOnTap(std::move(onBackdropTap));
    }
    return layer;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
