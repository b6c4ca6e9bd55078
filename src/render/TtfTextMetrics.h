#pragma once

#include <string>
#include <string_view>

#include "render/FontSet.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Render {

// Text measured with the real fonts at one reference pixel size and scaled to the requested size, so that a
// layout in canvas units does not depend on the window. Until the fonts are loaded it measures like
// Ui::ApproximateMetrics.
class TtfTextMetrics final : public Ui::TextMetrics {
public:
    static constexpr int kReferencePixels = 128;

    explicit TtfTextMetrics(FontSet& fonts) : mFonts(fonts) {}

    float Advance(std::string_view utf8, float size, bool bold) const override;
    float LineHeight(float size) const override;
    // From the top of a line to its baseline.
    float Ascent(float size) const;

private:
    FontSet& mFonts;
    Ui::ApproximateMetrics mFallback;
    // The font library wants terminated strings; reused so measuring does not allocate.
    mutable std::string mScratch;
};

}  // namespace Qel::Kestrav::Vantora::Render
