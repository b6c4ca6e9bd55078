#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// A tappable view, usually with an Image or Label inside. An unusable button still takes the taps that
// land on it (nothing below reacts) but does not run its handler; the renderer dims it.
class Button : public View {
public:
    explicit Button(std::string name = {});

    std::string_view KindName() const override { return "Button"; }
    std::unique_ptr<View> Clone() const override;

    void SetUsable(bool usable);
    bool IsUsable() const { return mUsable; }

protected:
    Button(const Button&) = default;
    bool AcceptsPointer() const override { return true; }
    void Tapped() override;
    void AppendDump(std::string& line) const override;

private:
    bool mUsable = true;
};

}  // namespace Qel::Kestrav::Vantora::Ui
