#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// A picture by name (e.g. "die_3"), stretched over the view's bounds unless it keeps its aspect.
class Image : public View {
public:
    explicit Image(std::string name = {}, std::string picture = {});

    std::string_view KindName() const override { return "Image"; }
    std::unique_ptr<View> Clone() const override;

    // Empty means no picture.
    void SetPicture(std::string picture);
    const std::string& Picture() const { return mPicture; }
    // Multiplied with the picture's colours.
    void SetTint(Color tint);
    Color Tint() const { return mTint; }
    void SetPreserveAspect(bool preserve);
    bool PreservesAspect() const { return mPreserveAspect; }

protected:
    Image(const Image&) = default;
    void AppendDump(std::string& line) const override;

private:
    std::string mPicture;
    Color mTint;
    bool mPreserveAspect = false;
};

}  // namespace Qel::Kestrav::Vantora::Ui
