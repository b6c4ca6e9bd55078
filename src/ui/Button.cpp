/*
 * A view that handles taps only while usable and reports real changes of that state through
 * Changed.
 */
#include "ui/Button.h"

#include <utility>

namespace Qel::Kestrav::Vantora::Ui {

Button::Button(std::string name) : View(std::move(name)) {}

std::unique_ptr<View> Button::Clone() const {
    // Plain new, because the copy constructor is protected and std::make_unique could not reach
    // it.
    std::unique_ptr<Button> copy(new Button(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void Button::SetUsable(bool usable) {
    if (usable != mUsable) {
        mUsable = usable;
        Changed();
    }
}

void Button::Tapped() {
    if (mUsable) {
        View::Tapped();
    }
}

void Button::AppendDump(std::string& line) const {
    line += mUsable ? " usable" : " unusable";
}

}  // namespace Qel::Kestrav::Vantora::Ui
