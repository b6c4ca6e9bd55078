/*
 * Measures text with the loaded font at a fixed reference size and scales the result linearly,
 * turning to mFallback when there is no font or measuring fails. The const methods share mScratch,
 * so one object must not measure on two threads at once.
 */
#include "render/TtfTextMetrics.h"

namespace Qel::Kestrav::Vantora::Render {

namespace {

constexpr float kReference = static_cast<float>(TtfTextMetrics::kReferencePixels);

}  // namespace

float TtfTextMetrics::Advance(std::string_view utf8, float size, bool bold) const {
    TTF_Font* font = mFonts.Get(kReferencePixels, bold);
    if (!font) {
        return mFallback.Advance(utf8, size, bold);
    }
    if (utf8.empty()) {
        return 0;
    }
    mScratch.assign(utf8);
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, mScratch.c_str(), &width, &height) != 0) {
        return mFallback.Advance(utf8, size, bold);
    }
    // A width of 640 at the reference size of 128 becomes 80 at size 16.
    return static_cast<float>(width) * size / kReference;
}

float TtfTextMetrics::LineHeight(float size) const {
    TTF_Font* font = mFonts.Get(kReferencePixels, false);
    if (!font) {
        return mFallback.LineHeight(size);
    }
    return static_cast<float>(TTF_FontLineSkip(font)) * size / kReference;
}

float TtfTextMetrics::Ascent(float size) const {
    TTF_Font* font = mFonts.Get(kReferencePixels, false);
    if (!font) {
        // The fallback takes the baseline to lie at 80 percent of the line height.
        return 0.8f * mFallback.LineHeight(size);
    }
    return static_cast<float>(TTF_FontAscent(font)) * size / kReference;
}

}  // namespace Qel::Kestrav::Vantora::Render
