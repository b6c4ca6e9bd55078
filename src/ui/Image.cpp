/*
 * Holds a picture name, a tint and an aspect flag for drawing. Each setter calls Changed only when
 * its value really differs, so repeated calls with the same value cost no update.
 */
#include "ui/Image.h"

#include <utility>

namespace Qel::Kestrav::Vantora::Ui {

Image::Image(std::string name, std::string picture) : View(std::move(name)), mPicture(std::move(picture)) {}

std::unique_ptr<View> Image::Clone() const {
    // Plain new, because std::make_unique cannot reach the protected copy constructor.
    std::unique_ptr<Image> copy(new Image(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void Image::SetPicture(std::string picture) {
    if (picture != mPicture) {
        mPicture = std::move(picture);
        Changed();
    }
}

void Image::SetTint(Color tint) {
    if (tint != mTint) {
        mTint = tint;
        Changed();
    }
}

void Image::SetPreserveAspect(bool preserve) {
    if (preserve != mPreserveAspect) {
        mPreserveAspect = preserve;
        Changed();
    }
}

void Image::AppendDump(std::string& line) const {
    line += " picture=";
    AppendQuoted(line, mPicture);
}

}  // namespace Qel::Kestrav::Vantora::Ui
