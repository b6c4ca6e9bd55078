#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "ports/SocialLogin.h"
#include "presentation/Palette.h"
#include "presentation/screens/ScreenCard.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The profile being edited, as the done control hands it on.
struct EditedProfile {
    std::string mLoginMode;
    std::string mId;
    std::string mName;
    std::string mPhoto;
    // The encoded social-network picture when mPhoto names the downloaded one.
    std::vector<std::uint8_t> mPhotoBytes;
};

// Creating or editing the profile: a name, one of the guest pictures (or a social-network login), a preview
// and the done control.
class ProfileScreen {
public:
    // The longest name a person may give, in characters.
    static constexpr int kNameLength = 16;
    using Done = std::function<void(const EditedProfile& profile)>;

    ProfileScreen(Ui::View& parent, const Palette& palette, SocialLogin* social, Done done,
                  Ui::TapHandler back, std::function<bool()> isOnline, Ui::TapHandler noInternet);
    ~ProfileScreen();
    ProfileScreen(const ProfileScreen&) = delete;
    ProfileScreen& operator=(const ProfileScreen&) = delete;

    // Shows the profile on the screen; the back control only when a profile has been completed before.
    void LoadProfile(const std::string& name, const std::string& photo, const std::string& id,
                     const std::string& mode, const std::vector<std::uint8_t>& photoBytes, bool canGoBack);
    void OnSelectProfilePicture(int id);
    void OnFacebookLogin();
    void OnFacebookLogout();
    void OnDoneComplete();

    void Show(bool shown) { mCard.Show(shown); }
    Ui::View& Root() const { return mCard.Root(); }
    bool IsFacebookLogin() const { return mIsFacebookLogin; }
    const std::string& SelectedId() const { return mID; }
    const Ui::Image& Preview() const { return *mPreview; }
    const Ui::InputField& NameField() const { return *mNameField; }
    const Ui::Label& LoginStatus() const { return *mLoginStatus; }

private:
    bool IsSocialAvailable() const;
    void ShowFacebookState(bool facebook);

    ScreenCard mCard;
    Palette mPalette;
    SocialLogin* mSocial;
    Done mDone;
    std::function<bool()> mIsOnline;
    Ui::TapHandler mNoInternet;
    Ui::InputField* mNameField;
    Ui::Image* mPreview;
    Ui::View* mPictureList;
    std::vector<Ui::Button*> mPictures;
    Ui::Button* mLoginButton;
    Ui::Button* mLogoutButton;
    Ui::View* mAttachedMarker;
    Ui::Label* mLoginStatus;
    Platform::Random mRandom;
    bool mIsFacebookLogin = false;
    bool mLoginUnderWay = false;
    std::string mName;
    std::string mID;
    std::string mPhoto;
    std::vector<std::uint8_t> mPhotoBytes;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Qel::Kestrav::Vantora::Presentation
