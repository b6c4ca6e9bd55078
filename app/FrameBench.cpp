/*
 * Measures frame times while a scripted person plays, and checks whether each tap shows on screen
 * one frame later. RunFrameBench first runs the game untimed past its opening, then times each
 * frame from the person's action to Present. Pixels are read before and after that span, so that
 * the slow reading does not count. The times end up in a FrameBenchReport, which Text turns into
 * one sentence.
 */
#include "FrameBench.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <vector>

#include "AutoPlay.h"
#include "ScriptedPerson.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The window pixels of a view's box, clipped to the window.
SDL_Rect PixelBox(const Ui::Stage& stage, const Ui::View& view, int width, int height) {
    // Starts inside out, with the near edges at the far side of the window, so that the corners
    // pull it into shape. A view wholly outside the window ends as a box of no width or height.
    float left = static_cast<float>(width);
    float top = static_cast<float>(height);
    float right = 0;
    float bottom = 0;
    for (const Ui::Vec2& corner : view.WorldCorners()) {
        const Ui::Vec2 point = stage.CanvasToWindow(corner);
        left = std::min(left, point.x);
        top = std::min(top, point.y);
        right = std::max(right, point.x);
        bottom = std::max(bottom, point.y);
    }
    const int x = std::clamp(static_cast<int>(std::floor(left)), 0, width);
    const int y = std::clamp(static_cast<int>(std::floor(top)), 0, height);
    // The far edges are held to at least x and y, so no size is negative. Edges at 10.4 and 20.2
    // give x 10 and width 21 - 10 = 11, which covers every pixel the view touches.
    return {x, y, std::clamp(static_cast<int>(std::ceil(right)), x, width) - x,
            std::clamp(static_cast<int>(std::ceil(bottom)), y, height) - y};
}

std::vector<std::uint32_t> ReadPixels(SDL_Renderer* renderer, const SDL_Rect& box) {
    // One 32-bit value per pixel, rows packed without gaps. An empty result stands for an empty
    // box or a failed read, and the caller then compares nothing.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h));
    if (pixels.empty() || SDL_RenderReadPixels(renderer, &box, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                               box.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        pixels.clear();
    }
    return pixels;
}

}  // namespace

std::string FrameBenchReport::Text(int width, int height) const {
    std::ostringstream text;
    text << mFrames << " frames at " << width << "x" << height << ": mean " << mMeanMilliseconds
         << " ms, 99th percentile " << mP99Milliseconds << " ms, worst " << mWorstMilliseconds
         << " ms; the person tapped " << mTaps << " times in " << mWindowsTapped << " windows, "
         << mTapsShownNextFrame << " of the taps changed the screen in the next frame";
    return text.str();
}

FrameBenchReport RunFrameBench(GameWindow& window, ShownGame& game, Platform::Scheduler& scheduler,
                               int frames, double frameSeconds) {
    ScriptedPerson person(game);
    // Frames of 0.02 s give 12.5, cut to 12 frames between looks. The lower bound of 1 keeps the
    // modulo below valid when a frame is longer than a look.
    const int framesPerLook = std::max(1, static_cast<int>(kPersonStepSeconds / frameSeconds));
    Ui::Stage& stage = game.Screen();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(window.Handle(), &width, &height);
    // The board's opening is loading, not play: frames are timed from the first turn.
    const Ui::View* opening = stage.Root().Find("startScreen");
    // A missing startScreen counts as an opening already over. The 60 s of game time end the wait
    // if play never begins.
    while ((!game.Game().IsInGame() || (opening != nullptr && opening->IsShownInTree())) &&
           scheduler.Now() < 60) {
        scheduler.AdvanceFrame(frameSeconds);
        window.Draw(stage);
    }

    FrameBenchReport report;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        const bool looks = frame % framesPerLook == 0;
        const int tapsBefore = person.Taps();
        // The screen as the person saw it before acting; read outside the timed frame.
        std::vector<std::uint32_t> before;
        if (looks) {
            // The whole window is kept, since the view to be tapped is known only after Act.
            before = ReadPixels(window.Handle(), {0, 0, width, height});
        }
        const auto begin = Clock::now();
        if (looks) {
            person.Act();
        }
        scheduler.AdvanceFrame(frameSeconds);
        window.Draw(stage);
        window.Present();
        times.push_back(Milliseconds(Clock::now() - begin));
        if (person.Taps() > tapsBefore && !before.empty()) {
            const SDL_Rect box = person.LastTapped() != nullptr
                                     ? PixelBox(stage, *person.LastTapped(), width, height)
                                     : SDL_Rect{0, 0, width, height};
            const std::vector<std::uint32_t> after = ReadPixels(window.Handle(), box);
            for (int row = 0; row < box.h && !after.empty(); ++row) {
                // The two pictures have different row lengths: `before` spans the window, `after`
                // only the box. For a box at (10, 20) in a window 540 wide, row 0 starts at 20 *
                // 540 + 10 = 10810 in `before` and at 0 in `after`.
                const auto* was = &before[static_cast<std::size_t>((box.y + row) * width + box.x)];
                const auto* now = &after[static_cast<std::size_t>(row * box.w)];
                if (!std::equal(was, was + box.w, now)) {
                    // One differing row is enough, and leaving the loop counts the look once.
                    ++report.mTapsShownNextFrame;
                    break;
                }
            }
        }
    }
    report.mFrames = frames;
    for (double time : times) {
        report.mMeanMilliseconds += time / frames;
    }
    std::sort(times.begin(), times.end());
    // With 200 frames the index is 198, the second slowest frame.
    report.mP99Milliseconds = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    report.mWorstMilliseconds = times.back();
    report.mTaps = person.Taps();
    report.mWindowsTapped = static_cast<int>(person.TapsPerWindow().size());
    return report;
}

}  // namespace Qel::Kestrav::Vantora::App
