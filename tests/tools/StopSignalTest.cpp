#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/Deadline.h"
#include "support/GameProcess.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

bool HoldsAPicture(const std::filesystem::path& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.path().extension() == ".png") {
            return true;
        }
    }
    return false;
}

// A headless run has no event loop that reads the quit event SDL would make of a stop signal, so the signal
// itself ends it, at once, in the middle of its work.
TEST(StopSignalTest, AHeadlessRunEndsOnTermAndIntInTheMiddleOfItsWork) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::filesystem::path gallery =
            std::filesystem::path(::testing::TempDir()) / ("stop-signal-gallery-" + std::to_string(signal));
        std::filesystem::remove_all(gallery);
        GameProcess galleryRun(GameProcess::AsGiven{}, {"--headless", "--gallery", gallery.string()});
        GameProcess benchRun(GameProcess::AsGiven{}, {"--bench-frames", "1000000"});
        // The gallery is under way once it wrote a picture; the benchmark writes nothing until its end, and
        // starts its window well within the same time.
        const Deadline started(60);
        while (!HoldsAPicture(gallery) && !started.HasPassed()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(HoldsAPicture(gallery)) << "the gallery wrote no picture";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (GameProcess* run : {&galleryRun, &benchRun}) {
            run->Signal(signal);
            EXPECT_EQ(run->WaitForExit(5), 128 + signal)
                << (run == &galleryRun ? "gallery" : "frame benchmark") << ", signal " << signal;
        }
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
