/*
 * Horizontal and vertical placement choices, as separate types that cannot be interchanged.
 */
#pragma once

namespace Qel::Kestrav::Vantora::Ui {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

}  // namespace Qel::Kestrav::Vantora::Ui
