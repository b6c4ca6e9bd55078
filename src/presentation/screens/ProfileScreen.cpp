/*
 * Builds the profile editor and keeps a draft of the profile until the done control hands it on.
 * The draft is in one of two modes, guest or Facebook, and ShowFacebookState switches the controls
 * between them without touching the draft's id, photo or name. LoadProfile, a picture tap, a
 * finished login and a logout each set the mode or the draft, and OnDoneComplete packs the result
 * for the mDone callback. Login finishes later through callbacks, so mLoginUnderWay bars a second
 * attempt and mAlive tells a late callback whether the screen still exists.
 */
#include "presentation/screens/ProfileScreen.h"

#include "presentation/PlayerTabs.h"
#include "ui/Stage.h"

#include <cstdlib>

#include "services/profile/LocalPlayerProfile.h"
#include "ui/GridLayout.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Services::LocalPlayerProfile;

constexpr float kContentHeight = 1000;
constexpr float kCell = 132;
constexpr int kColumns = 6;
constexpr const char* kSocialUnavailable = "Facebook login is not available on this device.";

// Strips spaces and tabs at both ends: for "  Ann " first is 2 and the last kept index is 4, so 4
// - 2 + 1 = 3 characters remain. Text with nothing else in it returns early, since substr throws
// when its start lies past the end.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits at a space only, so "Anna Maria" gives "Anna". Without a space, find returns npos and
// substr keeps the whole text.
std::string FirstWord(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    return trimmed.substr(0, trimmed.find(' '));
}

}  // namespace

ProfileScreen::ProfileScreen(Ui::View& parent, const Palette& palette, SocialLogin* social, Done done,
                             Ui::TapHandler back, std::function<bool()> isOnline, Ui::TapHandler noInternet)
    : mCard(parent, "profileScreen", palette, kContentHeight),
      mPalette(palette),
      mSocial(social),
      mDone(std::move(done)),
      mIsOnline(std::move(isOnline)),
      mNoInternet(std::move(noInternet)) {
    mCard.SetTitle("Your Profile");
    mCard.AddBack(std::move(back));
    mCard.AddButton("done", "DONE", [this] { OnDoneComplete(); });
    Ui::View& content = mCard.Content();
    const float top = -kContentHeight / 2;

    Ui::View& ring = content.Add<Ui::View>("previewRing");
    ring.SetSize({230, 230});
    ring.SetCornerRadius(115);
    ring.SetFill(palette.mAccent);
    ring.SetPosition({-300, top + 125});
    mPreview = &ring.Add<Ui::Image>("preview", AvatarPicture(LocalPlayerProfile::GuestPicture(0)));
    mPreview->SetSize({210, 210});
    Ui::Label& caption = content.Add<Ui::Label>("nameCaption", "Your name");
    caption.SetSize({480, 56});
    caption.SetPosition({130, top + 40});
    caption.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    caption.SetFontSize(38);
    caption.SetColor(palette.mMutedText);
    mNameField = &content.Add<Ui::InputField>("nameField");
    mNameField->SetSize({500, 110});
    mNameField->SetPosition({140, top + 125});
    mNameField->SetFill(Ui::Color::Hex(0xFFFFFF));
    mNameField->SetOutline(palette.mTileEdge, 4);
    mNameField->SetCornerRadius(24);
    mNameField->SetMaxLength(kNameLength);
    mNameField->SetPlaceholder("Guest");
    mNameField->TextLabel().SetFontSize(48);
    mNameField->TextLabel().SetColor(palette.mText);
    mAttachedMarker = &content.Add<Ui::View>("attachedMarker");
    mAttachedMarker->SetSize({500, 56});
    mAttachedMarker->SetPosition({140, top + 215});
    mAttachedMarker->SetCornerRadius(28);
    mAttachedMarker->SetFill(palette.mPanel);
    Ui::Label& linked = mAttachedMarker->Add<Ui::Label>("linked", "Linked to Facebook");
    linked.SetSize({470, 50});
    linked.SetFontSize(34);
    linked.SetBold(true);
    linked.SetColor(palette.mPanelText);

    Ui::Label& pick = content.Add<Ui::Label>("pictureCaption", "Pick a picture");
    pick.SetSize({832, 56});
    pick.SetPosition({0, top + 290});
    pick.SetFontSize(38);
    pick.SetColor(palette.mMutedText);
    auto& grid = content.Add<Ui::GridLayout>("guestPictures");
    grid.SetColumns(kColumns);
    grid.SetCellSize({kCell, kCell});
    // Rounds up so that a partly filled last row still gets its height: 13 pictures would need (13
    // + 5) / 6 = 3 rows, 12 only 2.
    const int rows = (LocalPlayerProfile::kGuestPictureCount + kColumns - 1) / kColumns;
    grid.SetSize({kCell * kColumns, kCell * static_cast<float>(rows)});
    grid.SetPosition({0, top + 330 + grid.Size().y / 2});
    mPictureList = &grid;
    for (int id = 0; id < LocalPlayerProfile::kGuestPictureCount; ++id) {
        Ui::Button& cell = grid.Add<Ui::Button>("guestPicture" + std::to_string(id));
        cell.SetSize({kCell - 8, kCell - 8});
        cell.SetCornerRadius((kCell - 8) / 2);
        // The id is captured by value, as the loop variable is gone by the time of a tap. It
        // equals the button's index in mPictures, which OnSelectProfilePicture relies on.
        cell.SetOnTap([this, id] { OnSelectProfilePicture(id); });
        Ui::Image& picture =
            cell.Add<Ui::Image>("picture", AvatarPicture(LocalPlayerProfile::GuestPicture(id)));
        picture.SetSize({kCell - 26, kCell - 26});
        mPictures.push_back(&cell);
    }

    // Follows the grid's height, so more picture rows push the login controls down. The login and
    // logout buttons can share this place because ShowFacebookState shows at most one of them.
    const float loginY = top + 330 + grid.Size().y + 90;
    mLoginButton = &ScreenCard::MakeButton(content, "facebookLogin", "LOG IN WITH FACEBOOK", {832, 110},
                                           palette, false, [this] { OnFacebookLogin(); });
    mLoginButton->SetPosition({0, loginY});
    mLogoutButton = &ScreenCard::MakeButton(content, "facebookLogout", "LOG OUT OF FACEBOOK", {832, 110},
                                            palette, false, [this] { OnFacebookLogout(); });
    mLogoutButton->SetPosition({0, loginY});
    mLoginStatus = &content.Add<Ui::Label>("loginStatus");
    mLoginStatus->SetSize({832, 80});
    mLoginStatus->SetPosition({0, loginY + 100});
    mLoginStatus->SetFontSize(32);
    mLoginStatus->SetWrap(true);
    mLoginStatus->SetColor(palette.mText);
    // Both calls must stay at the end: they use the buttons, labels and picture list created
    // above, whose pointers have no earlier value. Together they leave a valid guest draft even if
    // LoadProfile is never called.
    ShowFacebookState(false);
    OnSelectProfilePicture(0);
}

ProfileScreen::~ProfileScreen() {
    // Cancelling happens in the destructor body, while the members still exist, so a callback made
    // during Cancel can still use them.
    if (mLoginUnderWay && mSocial != nullptr) {
        mSocial->Cancel();
    }
}

bool ProfileScreen::IsSocialAvailable() const {
    return mSocial != nullptr && mSocial->IsAvailable();
}

void ProfileScreen::ShowFacebookState(bool facebook) {
    mIsFacebookLogin = facebook;
    // Without its settings the login cannot work here, which the screen says instead of offering it.
    mLoginButton->SetShown(!facebook && IsSocialAvailable());
    // Clears any connecting, code or failure message on each change of mode, unless login is
    // unavailable to a guest, when the explanation takes its place.
    mLoginStatus->SetText(facebook || IsSocialAvailable() ? "" : kSocialUnavailable);
    // The words stand where the button would, under it when there is one.
    const float buttonY = mLoginButton->Position().y;
    // The button is 110 tall and the label 80, so a distance of 100 between centres leaves 5
    // between them.
    mLoginStatus->SetPosition({0, facebook || IsSocialAvailable() ? buttonY + 100 : buttonY});
    mLogoutButton->SetShown(facebook);
    mAttachedMarker->SetShown(facebook);
    mPictureList->SetOpacity(facebook ? 0.4f : 1.0f);
    for (Ui::Button* picture : mPictures) {
        // Selecting a guest picture replaces the id and photo, so the buttons are disabled while
        // those belong to the linked account.
        picture->SetUsable(!facebook);
    }
    mNameField->SetOpacity(facebook ? 0.6f : 1.0f);
}

void ProfileScreen::OnSelectProfilePicture(int id) {
    // Stored ids reach this point unchecked, so anything outside the list, such as -1, falls back
    // to the first picture. The list itself must not be empty.
    if (id < 0 || id >= static_cast<int>(mPictures.size())) {
        id = 0;
    }
    for (Ui::Button* picture : mPictures) {
        picture->SetFill(mPalette.mTileEdge.WithAlpha(0.25f));
        picture->SetOutline(mPalette.mTileEdge, 0);
    }
    Ui::Button& chosen = *mPictures[static_cast<std::size_t>(id)];
    chosen.SetFill(mPalette.mAccent);
    chosen.SetOutline(mPalette.mTileEdge, 6);
    mPhoto = LocalPlayerProfile::GuestPicture(id);
    // Downloaded bytes belong to the photo just replaced; left in place, they would be handed on
    // with a guest picture.
    mPhotoBytes.clear();
    mPreview->SetPicture(AvatarPicture(mPhoto));
    mID = std::to_string(id);
}

void ProfileScreen::LoadProfile(const std::string& name, const std::string& photo, const std::string& id,
                                const std::string& mode, const std::vector<std::uint8_t>& photoBytes,
                                bool canGoBack) {
    mName = name;
    mNameField->SetText(name);
    if (mCard.Back() != nullptr) {
        mCard.Back()->SetShown(canGoBack);
    }
    // Every other mode text is treated as guest, and then photo and photoBytes are ignored because
    // the picture follows from the id.
    if (mode == "Facebook") {
        ShowFacebookState(true);
        mID = id;
        mPhoto = photo;
        mPhotoBytes = photoBytes;
        mPreview->SetPicture(AvatarPicture(photo));
    } else {
        ShowFacebookState(false);
        // atoi gives 0 for text that does not start with a number, so an empty or foreign id
        // selects the first picture.
        OnSelectProfilePicture(std::atoi(id.c_str()));
    }
}

void ProfileScreen::OnFacebookLogin() {
    if (!IsSocialAvailable() || mLoginUnderWay) {
        return;
    }
    // An empty mIsOnline skips this check and the login is attempted.
    if (mIsOnline && !mIsOnline()) {
        if (mNoInternet) {
            mNoInternet();
        }
        return;
    }
    // Set before Begin, so that a result delivered during that call clears the flag last. Setting
    // it afterwards would leave it stuck and block further logins.
    mLoginUnderWay = true;
    mLoginStatus->SetText("Connecting...");
    // The callbacks hold a plain this pointer, which does not keep the screen alive. The weak
    // pointer expires when mAlive is destroyed with the screen, so it has to be tested before any
    // member is used.
    std::weak_ptr<bool> alive = mAlive;
    mSocial->Begin(
        [this, alive](const SocialLogin::DeviceCode& code) {
            if (alive.expired()) {
                return;
            }
            mLoginStatus->SetText("Go to " + code.mAddress + " and enter the code " + code.mUserCode);
        },
        [this, alive](Platform::Result<SocialProfile> result) {
            if (alive.expired()) {
                return;
            }
            mLoginUnderWay = false;
            if (!result) {
                // The screen stays as it was: still a guest profile.
                mLoginStatus->SetText("Login did not finish. You can try again.");
                return;
            }
            const SocialProfile& profile = result.Value();
            mName = FirstWord(profile.mFirstName);
            if (mName.empty()) {
                mName = "Guest";
            }
            mID = profile.mId;
            mNameField->SetText(mName);
            // Also empties the status line, which until now may show the address and code.
            ShowFacebookState(true);
            mPhotoBytes = profile.mPicture;
            // An account without a picture uses the default avatar, so mPhoto names the downloaded
            // photo only when there are bytes for it.
            mPhoto = mPhotoBytes.empty() ? LocalPlayerProfile::kDefaultAvatar
                                         : LocalPlayerProfile::kDownloadedPhoto;
            // The bytes are registered under the downloaded photo's name before the preview is set
            // below. Without a stage this step is skipped, while the draft still keeps the bytes.
            if (Ui::Stage* stage = mPreview->FindStage(); stage != nullptr && !mPhotoBytes.empty()) {
                stage->SupplyPicture(LocalPlayerProfile::kDownloadedPhoto, mPhotoBytes);
            }
            mPreview->SetPicture(AvatarPicture(mPhoto));
        });
}

void ProfileScreen::OnFacebookLogout() {
    // An attempt still waiting is ended first, and the flag cleared so that a new login can start.
    if (mLoginUnderWay && mSocial != nullptr) {
        mSocial->Cancel();
        mLoginUnderWay = false;
    }
    ShowFacebookState(false);
    // Replaces the account's id, photo and bytes with those of a guest picture. The name field
    // keeps its text, so the account's name carries over to the guest unless it is edited.
    OnSelectProfilePicture(mRandom.Next(0, static_cast<int>(mPictures.size())));
}

void ProfileScreen::OnDoneComplete() {
    EditedProfile profile;
    profile.mId = mID;
    profile.mPhoto = mPhoto;
    profile.mPhotoBytes = mPhotoBytes;
    if (mIsFacebookLogin) {
        profile.mLoginMode = "Facebook";
        // The linked name comes from mName, not from the field, so text typed there has no effect
        // in this mode.
        profile.mName = mName;
    } else {
        profile.mLoginMode = "Guest";
        profile.mName = Trimmed(mNameField->Text());
        // A name of only spaces or tabs counts as empty. The fallback is also written to the
        // field, so the screen shows what is handed on.
        if (profile.mName.empty()) {
            profile.mName = "Guest";
            mNameField->SetText("Guest");
        }
    }
    if (mDone) {
        mDone(profile);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
