#pragma once

#include <array>

namespace Qel::Kestrav::Vantora::Ui {

// Screen coordinates throughout the interface: y grows downward.
struct Vec2 {
    float x = 0;
    float y = 0;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float factor) { return {a.x * factor, a.y * factor}; }
    friend Vec2 operator*(float factor, Vec2 a) { return a * factor; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

// x, y is the top-left corner; the edges at x + w and y + h are outside.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    bool Contains(Vec2 point) const {
        return point.x >= x && point.y >= y && point.x < x + w && point.y < y + h;
    }
};

// A 2x3 affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
    float a = 1;
    float b = 0;
    float c = 0;
    float d = 1;
    float tx = 0;
    float ty = 0;

    static Transform Identity() { return {}; }
    static Transform Translate(Vec2 offset);
    // Positive degrees turn clockwise on a screen whose y grows downward.
    static Transform Rotate(float degrees);
    static Transform Scale(Vec2 factors);

    Vec2 Apply(Vec2 point) const { return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }
    float Determinant() const { return a * d - b * c; }
    // A singular map (a zero scale) has no inverse; it gives the identity.
    Transform Inverse() const;

    // (first * second).Apply(p) == first.Apply(second.Apply(p)).
    friend Transform operator*(const Transform& first, const Transform& second);
};

}  // namespace Qel::Kestrav::Vantora::Ui
