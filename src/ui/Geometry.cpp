/*
 * Builds, inverts and combines 2D affine maps. The factories give pure translations, rotations and
 * scales, which the product operator chains into one map.
 */
#include "ui/Geometry.h"

#include <cmath>
#include <numbers>

namespace Qel::Kestrav::Vantora::Ui {

Transform Transform::Translate(Vec2 offset) {
    return {1, 0, 0, 1, offset.x, offset.y};
}

Transform Transform::Rotate(float degrees) {
    // Whole quarter turns are exact so that rotated layouts do not drift by rounding.
    const double turns = degrees / 90.0;
    if (std::isfinite(turns) && turns == std::floor(turns)) {
        static constexpr float kCos[] = {1, 0, -1, 0};
        static constexpr float kSin[] = {0, 1, 0, -1};
        // The double fmod brings negative turns into 0 to 3: -90 degrees is -1 turn, which becomes
        // 3, with cosine 0 and sine -1.
        const int quarter = static_cast<int>(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
        return {kCos[quarter], kSin[quarter], -kSin[quarter], kCos[quarter], 0, 0};
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    const auto cosine = static_cast<float>(std::cos(radians));
    const auto sine = static_cast<float>(std::sin(radians));
    return {cosine, sine, -sine, cosine, 0, 0};
}

Transform Transform::Scale(Vec2 factors) {
    return {factors.x, 0, 0, factors.y, 0, 0};
}

Transform Transform::Inverse() const {
    const float determinant = Determinant();
    if (determinant == 0 || !std::isfinite(determinant)) {
        return Identity();
    }
    const float inverse = 1.0f / determinant;
    Transform result{d * inverse, -b * inverse, -c * inverse, a * inverse, 0, 0};
    // The offset is undone through the already inverted linear part: scale 2 with offset 10
    // inverts to scale 0.5 with offset -5.
    result.tx = -(result.a * tx + result.c * ty);
    result.ty = -(result.b * tx + result.d * ty);
    return result;
}

// Order matters: Translate by 10 times Scale by 2 sends x = 3 to 16, while the reverse product
// sends it to 26.
Transform operator*(const Transform& first, const Transform& second) {
    return {first.a * second.a + first.c * second.b,
            first.b * second.a + first.d * second.b,
            first.a * second.c + first.c * second.d,
            first.b * second.c + first.d * second.d,
            first.a * second.tx + first.c * second.ty + first.tx,
            first.b * second.tx + first.d * second.ty + first.ty};
}

}  // namespace Qel::Kestrav::Vantora::Ui
