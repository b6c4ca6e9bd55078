#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Scheduler.h"
#include "ports/AudioPort.h"
#include "ports/GameView.h"
#include "presentation/DeedCardView.h"
#include "presentation/Palette.h"
#include "rules/VantoraConstants.h"
#include "ui/EffectClip.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Stage.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora {
class Card;
}

namespace Qel::Kestrav::Vantora::Presentation {

// The pop-ups over the board that announce game events. They come from a queue one at a time: the head
// stays queued while its pop-up is open, grows in over five frames, settles, stays two seconds and closes,
// and only then is the next one shown, so no event is missed. The salary, trade-answer and police-light
// effects take their turn in the same queue. The Chance and Community Chest cards pop up at once, outside
// the queue.
class NotificationPopups {
public:
    static constexpr int kGrowFrames = 5;
    static constexpr int kSettleFrames = 2;
    static constexpr float kGrowScale = 1.2f;
    static constexpr double kShownSeconds = 2.0;
    static constexpr float kDrawnCardScale = 2.0f;

    struct Participant {
        std::string mName;
        Ui::Color mColor;
        std::string mPawn;
    };
    // Asked when an entry is shown, not when it is queued, so a renamed seat shows its new name.
    using ParticipantLookup = std::function<Participant(int seat)>;
    // The deed card view of a tile, or nullptr; a card shown in a pop-up is handed back when it closes.
    using DeedLookup = std::function<DeedCardView*(int tile)>;
    using DeedRelease = std::function<void(DeedCardView& card)>;

    // The pop-ups stand over the centre of `parent` (the board), `width` wide.
    NotificationPopups(Ui::Stage& stage, Ui::View& parent, float width, const Palette& palette,
                       AudioPort* audio, ParticipantLookup participants, DeedLookup deeds,
                       DeedRelease releaseDeed);
    ~NotificationPopups();
    NotificationPopups(const NotificationPopups&) = delete;
    NotificationPopups& operator=(const NotificationPopups&) = delete;

    void Add(const NotificationDetails& details);
    // The Chance or Community Chest card just drawn.
    void ShowDrawnCard(const Card& card);
    // The reached-jail lights play at once; the salary effect is the Salary entry's clip and plays in its
    // turn in the queue.
    void PlayScreenEffect(ScreenEffect effect);

    // Held, the queue keeps what comes and shows nothing new: the pop-ups meant for the person the device is
    // being passed to wait until that person has it. The one already shown finishes.
    void SetHeld(bool held);
    bool IsPlaying() const { return mIsPlaying; }
    std::size_t Queued() const { return mQueue.size(); }
    // The pop-up of a kind ("popup" + its name); the effect kinds have none.
    const Ui::View* PopupOf(NotificationType type) const;
    const Ui::View& DrawnCardPopup(bool chance) const { return *mDrawnCard[chance ? 0 : 1].mRoot; }
    const Ui::EffectClip& EffectOf(NotificationType type) const;

    // Currency and amount, as every cost label writes it.
    static std::string AmountText(int amount);
    // The cost line of the kinds that have one; empty for the others.
    static std::string CostText(NotificationType type, int cost);
    // "+ " and the amount a trade hands over, empty when nothing.
    static std::string TradeAmountText(int amount);
    static std::string CardsWord(int count);

private:
    struct Tab {
        Ui::View* mRoot = nullptr;
        Ui::Label* mName = nullptr;
        Ui::Image* mPawn = nullptr;
    };
    struct Popup {
        Ui::View* mRoot = nullptr;
        Ui::Label* mTitle = nullptr;
        Tab mFirst;
        Tab mSecond;
        Ui::Label* mCost = nullptr;
        Ui::Label* mCaption = nullptr;
        Ui::View* mCardParent = nullptr;
        Ui::View* mCardFace = nullptr;
        Ui::View* mCardStrip = nullptr;
        Ui::Image* mCardIcon = nullptr;
        Ui::Label* mCardText = nullptr;
        DeedCardView* mShownDeed = nullptr;
        std::vector<Ui::Image*> mArrows;
        // Money the initiator gets, money the decider gets; then the card groups, each a count and a word.
        std::array<Ui::Label*, 2> mTradeMoney{};
        std::array<Ui::View*, 2> mCardGroup{};
        std::array<Ui::Label*, 2> mCardCount{};
        std::array<Ui::Label*, 2> mCardWord{};
        Platform::CallHandle mClosing;
        Platform::CallHandle mArrowSteps;
        // What follows the close of the shown pop-up, by itself or by a tap.
        std::function<void()> mDone;
    };
    enum class Shape { NameOnly, Cost, Payment, Bought, Traded };

    Popup& Build(NotificationType type, Shape shape, const std::string& title, const std::string& caption);
    void BuildDrawnCard(Popup& popup, bool chance);
    Tab BuildTab(Ui::View& parent, const std::string& name, Ui::Vec2 position, float width);
    void BuildEffects();
    Ui::EffectClip& BuildEffect(const std::string& name, const std::string& picture,
                                const std::string& caption, Ui::Color band);

    void PlayHead();
    void OnNotificationComplete();
    void Fill(Tab& tab, int seat);
    void FillTraded(Popup& popup, const std::vector<int>& opts);
    // Grows the pop-up in, keeps it up and closes it; the playing flag drops when it closes.
    void Open(Popup& popup, std::function<void()> done);
    void Close(Popup& popup);
    void PlayArrows(Popup& popup);
    void PlayLights(std::function<void()> done);
    void PlaySound(Sound sound);

    Ui::Stage* mStage;
    Ui::View* mLayer;
    float mWidth;
    const Palette* mPalette;
    AudioPort* mAudio;
    ParticipantLookup mParticipants;
    DeedLookup mDeeds;
    DeedRelease mReleaseDeed;

    std::deque<NotificationDetails> mQueue;
    bool mIsPlaying = false;
    bool mHeld = false;
    std::array<Popup, 21> mPopups;
    std::array<Popup, 2> mDrawnCard;
    std::array<Ui::EffectClip*, 3> mEffects{};
    std::array<Ui::EffectClip*, 2> mLights{};
};

}  // namespace Qel::Kestrav::Vantora::Presentation
