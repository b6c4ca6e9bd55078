#pragma once

namespace Qel::Kestrav::Vantora {

class OptionControl;

// Draws the option controls; told of every change of a control's shown or usable state.
class OptionsView {
public:
    virtual ~OptionsView() = default;
    virtual void OnOptionChanged(const OptionControl& control) = 0;
};

}  // namespace Qel::Kestrav::Vantora
