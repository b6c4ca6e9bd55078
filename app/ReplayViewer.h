#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ShownGame.h"
#include "platform/Resources.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "presentation/screens/ReplayScreen.h"
#include "rules/GameData.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::App {

// A replay file shown on the board, call by call, at the pace chosen; going back rebuilds the match from
// its start on virtual time, unheard, and shows it where it then stands.
class ReplayViewer final : public Presentation::ReplayDriver {
public:
    static constexpr std::array<int, 3> kPaces = {1, 2, 4};

    // `file` is the replay file's JSON, `name` what an export is called after; without an export folder
    // nothing is exported.
    ReplayViewer(Ui::Stage& stage, const Platform::Resources& resources, Platform::Scheduler& scheduler,
                 AudioPort* audio, nlohmann::json file, std::string name, std::filesystem::path exportFolder);
    ~ReplayViewer() override;
    ReplayViewer(const ReplayViewer&) = delete;
    ReplayViewer& operator=(const ReplayViewer&) = delete;

    // Reads the file and shows the match before its first call; a file that is no replay of this skin is
    // refused, saying why. Not from inside a scheduler callback.
    Platform::Status Open();
    // Runs after the board was built again, over whatever the stage showed.
    void SetOnRebuilt(std::function<void()> rebuilt) { mOnRebuilt = std::move(rebuilt); }
    ShownGame& Match() { return *mMatch; }

    std::size_t CallsShown() const override;
    std::size_t CallCount() const override;
    bool IsPlaying() const override { return mPlaying; }
    void SetPlaying(bool playing) override;
    int Pace() const override { return kPaces[mPace]; }
    void Faster() override;
    void Step() override;
    void Seek(std::size_t calls) override;
    bool CanExport() const override { return !mExportFolder.empty(); }
    Platform::Result<std::filesystem::path> Export() override;
    void SetOnChanged(std::function<void()> changed) override { mOnChanged = std::move(changed); }

private:
    Platform::Status Rebuild(std::size_t calls);
    void OnCallFinished();
    void PlayNextLater();
    void Changed();

    Ui::Stage* mStage;
    const Platform::Resources* mResources;
    Platform::Scheduler* mScheduler;
    AudioPort* mAudio;
    nlohmann::json mFile;
    std::string mName;
    std::filesystem::path mExportFolder;
    ReplayRecording mRecording;
    std::vector<std::string> mPictures;
    std::optional<GameData> mData;
    std::unique_ptr<ShownGame> mMatch;
    bool mPlaying = false;
    std::size_t mPace = 0;
    Platform::CallHandle mNext;
    std::function<void()> mOnRebuilt;
    std::function<void()> mOnChanged;
};

}  // namespace Qel::Kestrav::Vantora::App
