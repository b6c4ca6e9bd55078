#pragma once

#include <string_view>

namespace Qel::Kestrav::Vantora::Ui {

// How wide and tall text is, in the units of the label that lays it out.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float Advance(std::string_view utf8, float size, bool bold) const = 0;
    virtual float LineHeight(float size) const = 0;
};

// Fontless metrics for headless builds and tests: every character 0.55 * size wide (0.6 * size bold),
// lines 1.2 * size tall.
class ApproximateMetrics final : public TextMetrics {
public:
    float Advance(std::string_view utf8, float size, bool bold) const override;
    float LineHeight(float size) const override { return 1.2f * size; }
};

}  // namespace Qel::Kestrav::Vantora::Ui
