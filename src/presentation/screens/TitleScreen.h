#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/Scheduler.h"
#include "presentation/Palette.h"
#include "presentation/screens/SoundToggles.h"
#include "rules/VantoraConstants.h"
#include "ui/Button.h"
#include "ui/EffectClip.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The title: the logo, the profile chip with its edit control, the four ways to play (with a saved match
// to resume above them when there is one), and the history and settings controls with the sound status and
// the version at the bottom.
class TitleScreen {
public:
    struct Actions {
        Ui::TapHandler mVersusComputer;
        Ui::TapHandler mPassDevice;
        Ui::TapHandler mOnline;
        Ui::TapHandler mWithFriends;
        Ui::TapHandler mEditProfile;
        Ui::TapHandler mSettings;
        Ui::TapHandler mHistory;
        Ui::TapHandler mResume;
        Ui::TapHandler mToggleMusic;
        Ui::TapHandler mToggleEffects;
    };
    // Seconds after the title is shown at which each play control's highlight first plays; each repeats
    // every kHighlightPeriod.
    static constexpr std::array<double, 4> kHighlightStarts = {0.5, 1.0, 1.5, 2.0};
    static constexpr double kHighlightPeriod = 2.0;

    TitleScreen(Ui::Stage& stage, Ui::View& parent, const Palette& palette, VantoraConstants::Skins skin,
                const std::string& versionText, Actions actions);
    ~TitleScreen();
    TitleScreen(const TitleScreen&) = delete;
    TitleScreen& operator=(const TitleScreen&) = delete;

    Ui::View& Root() const { return *mRoot; }
    void Show(bool shown);
    void SetProfile(const std::string& name, const std::string& picture);
    void SetEditUsable(bool usable);
    // The entry that resumes the saved match, first of the entries.
    void SetResumeShown(bool shown);
    bool IsResumeShown() const;
    void SetSoundStatus(bool musicOn, bool effectsOn);
    const Ui::Label& ProfileName() const { return *mName; }
    const Ui::Image& ProfilePicture() const { return *mPicture; }
    const Ui::Button& EditButton() const { return *mEdit; }
    // How many times each play control's highlight has played since the title was last shown.
    int HighlightsPlayed(std::size_t control) const { return mPlayed[control]; }

private:
    // The resume entry, then the four ways to play.
    static constexpr std::size_t kEntries = 5;

    void StartHighlights();
    void StopHighlights();

    Ui::Stage* mStage;
    Ui::View* mRoot;
    Ui::Label* mName = nullptr;
    Ui::Image* mPicture = nullptr;
    Ui::Button* mEdit = nullptr;
    std::unique_ptr<SoundToggles> mSoundToggles;
    std::array<Ui::Button*, kEntries> mEntries{};
    std::array<Ui::EffectClip*, 4> mHighlights{};
    std::array<Platform::CallHandle, 4> mHighlightCalls;
    std::array<int, 4> mPlayed{};
    Palette mPalette;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
