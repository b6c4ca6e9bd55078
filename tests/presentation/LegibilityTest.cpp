#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "AutoPlay.h"
#include "ShownGame.h"
#include "presentation/Palette.h"
#include "render/SdlRenderer.h"
#include "rules/Board.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "rules/VantoraConstants.h"
#include "support/GameFixture.h"
#include "support/QuietDebugLog.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Skins = VantoraConstants::Skins;

struct ScreenSize {
    int width;
    int height;
};

// A phone held in one hand is 360 by 640 of its own pixels; bigger windows are the same phone at a higher
// pixel density, so every limit grows with them.
constexpr float kSmallestText = 9.0f;
constexpr float kLargeText = 18.0f;
constexpr float kContrast = 4.5f;
constexpr float kLargeTextContrast = 3.0f;
// Share of a line's glyph pixels that may read worse than its contrast: where glyphs cross the
// anti-aliased rim of what lies behind them (an outline, a rounded corner).
constexpr float kRimShare = 0.05f;

struct Reading {
    std::string text;
    int pixelSize = 0;
    float contrast = 0;
    Ui::Color color;
    Ui::Color background;
};

// Draws a game's screen with the software renderer and reads what every line of text it drew looks like: its
// size in pixels, and its contrast against what the frame holds behind it without the text.
class DrawnScreen {
public:
    DrawnScreen(ScreenSize size, Skins skin, App::PlayMode mode = App::PlayMode::Watch,
                std::uint64_t seed = 23)
        : mSize(size), mSkin(VantoraConstants::Skin), mCurrency(VantoraConstants::Currency) {
        VantoraConstants::Start(skin);
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
        mSdl = mSurface != nullptr ? SDL_CreateSoftwareRenderer(mSurface) : nullptr;
        mRenderer = std::make_unique<Render::SdlRenderer>(mSdl, ShippedDataDir());
        mGame = std::make_unique<App::ShownGame>(mResources, mScheduler, mRenderer->Metrics(), size.width,
                                                 size.height, seed, mode);
    }
    ~DrawnScreen() {
        mGame.reset();
        mRenderer.reset();
        if (mSdl != nullptr) {
            SDL_DestroyRenderer(mSdl);
        }
        SDL_FreeSurface(mSurface);
        VantoraConstants::Skin = mSkin;
        VantoraConstants::Currency = mCurrency;
    }

    ::testing::AssertionResult Start() {
        if (mSdl == nullptr) {
            return ::testing::AssertionFailure() << SDL_GetError();
        }
        if (const Platform::Status loaded = mRenderer->Load(); !loaded.IsOk()) {
            return ::testing::AssertionFailure() << loaded.Message();
        }
        if (const Platform::Status launched = mGame->Launch(); !launched.IsOk()) {
            return ::testing::AssertionFailure() << launched.Message();
        }
        return ::testing::AssertionSuccess();
    }

    App::ShownGame& Game() { return *mGame; }
    Platform::Scheduler& Scheduler() { return mScheduler; }

    // Every line the frame shows to the player. A line that something drawn later covers for the most part
    // (a modal backdrop, a card laid over another) is not read now, and captions of controls that cannot
    // be used are faded on purpose: both are left out.
    std::vector<Reading> Read() {
        std::vector<Render::DrawnText> record;
        mRenderer->SetTextRecord(&record);
        mRenderer->Draw(mGame->Screen());
        mRenderer->SetTextRecord(nullptr);
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(mSize.width) * mSize.height);
        if (SDL_RenderReadPixels(mSdl, nullptr, SDL_PIXELFORMAT_RGB888, frame.data(), mSize.width * 4) != 0) {
            ADD_FAILURE() << SDL_GetError();
            return {};
        }
        std::vector<Reading> readings;
        for (const Render::DrawnText& text : record) {
            if (!text.inUnusableButton) {
                if (std::optional<Reading> reading = ReadLine(text, frame)) {
                    readings.push_back(*reading);
                }
            }
        }
        return readings;
    }

private:
    // The contrast that all but the rim share of the line's still visible glyph pixels (those its drawing
    // changed) reach against what lay behind them; nothing when most of the line was drawn over later.
    std::optional<Reading> ReadLine(const Render::DrawnText& text,
                                    const std::vector<std::uint32_t>& frame) const {
        std::vector<std::pair<float, Ui::Color>> visible;
        std::size_t inked = 0;
        std::size_t k = 0;
        for (int y = text.box.y; y < text.box.y + text.box.h; ++y) {
            for (int x = text.box.x; x < text.box.x + text.box.w; ++x, ++k) {
                if (k >= text.drawn.size() || text.drawn[k] == text.behind[k]) {
                    continue;
                }
                ++inked;
                const std::uint32_t value =
                    frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(mSize.width) +
                          static_cast<std::size_t>(x)];
                if (Ui::Color::Hex(value & 0xFFFFFF) == text.drawn[k]) {
                    const Ui::Color below = text.behind[k];
                    visible.emplace_back(Ui::ContrastRatio(Ui::Blend(text.color, below), below), below);
                }
            }
        }
        // A line that changed no pixel is either the colour of what is behind it, or clipped to a sliver its
        // glyphs do not reach: its colour against the whole of its box tells which.
        if (inked == 0) {
            for (const Ui::Color below : text.behind) {
                visible.emplace_back(Ui::ContrastRatio(Ui::Blend(text.color, below), below), below);
            }
            inked = visible.size();
        }
        if (visible.size() * 2 < inked) {
            return std::nullopt;
        }
        const auto rim = static_cast<std::ptrdiff_t>(static_cast<float>(visible.size()) * kRimShare);
        std::nth_element(visible.begin(), visible.begin() + rim, visible.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto& worst = visible[static_cast<std::size_t>(rim)];
        return Reading{text.text, text.pixelSize, worst.first, text.color, worst.second};
    }

    QuietDebugLog mQuiet;
    ScreenSize mSize;
    Skins mSkin;
    std::string mCurrency;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    SDL_Surface* mSurface = nullptr;
    SDL_Renderer* mSdl = nullptr;
    std::unique_ptr<Render::SdlRenderer> mRenderer;
    std::unique_ptr<App::ShownGame> mGame;
};

std::string Hex(Ui::Color color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.r, color.g, color.b);
    return text;
}

// The lines of one drawn screen that are too small or too faint for a phone, each with its numbers.
std::vector<std::string> Illegible(const std::vector<Reading>& readings, float density) {
    std::vector<std::string> faults;
    for (const Reading& line : readings) {
        const float size = static_cast<float>(line.pixelSize) / density;
        const float needed = size >= kLargeText ? kLargeTextContrast : kContrast;
        if (size + 0.01f < kSmallestText || line.contrast + 0.005f < needed) {
            std::ostringstream fault;
            fault.precision(3);
            fault << '"' << line.text << "\" " << line.pixelSize << " px (" << size
                  << " at 360x640), contrast " << line.contrast << ':' << "1 (" << Hex(line.color)
                  << " alpha " << int{line.color.a} << " on " << Hex(line.background) << ')';
            faults.push_back(fault.str());
        }
    }
    return faults;
}

::testing::AssertionResult Legible(const std::string& screen, DrawnScreen& drawn, float density) {
    const std::vector<Reading> readings = drawn.Read();
    if (readings.empty()) {
        return ::testing::AssertionFailure() << screen << ": no text was drawn";
    }
    const std::vector<std::string> faults = Illegible(readings, density);
    if (faults.empty()) {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    failure << screen << ": " << faults.size() << " of " << readings.size() << " lines cannot be read:";
    for (const std::string& fault : faults) {
        failure << "\n  " << fault;
    }
    return failure;
}

// CIE L*a*b* under daylight, where a distance of a few units is a just noticeable difference.
std::array<float, 3> Lab(Ui::Color color) {
    const auto linear = [](std::uint8_t channel) {
        const float c = static_cast<float>(channel) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    const float r = linear(color.r);
    const float g = linear(color.g);
    const float b = linear(color.b);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

float Distance(Ui::Color first, Ui::Color second) {
    const auto a = Lab(first);
    const auto b = Lab(second);
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// An owner's band stands next to the group's strip on the same tile: no seat may pass for a group, nor for
// another seat.
TEST(SeatColourTest, NoSeatColourCanBeTakenForAGroupOrAnotherSeat) {
    constexpr float kApart = 40;
    for (const Skins skin : {Skins::Corvinel, Skins::Vantora}) {
        const auto palette = Presentation::Palette::ForSkin(skin);
        for (std::size_t seat = 0; seat < palette.mSeats.size(); ++seat) {
            for (std::size_t group = 0; group < palette.mGroups.size(); ++group) {
                EXPECT_GE(Distance(palette.mSeats[seat], palette.mGroups[group]), kApart)
                    << "seat " << seat << " " << Hex(palette.mSeats[seat]) << " and group " << group << " "
                    << Hex(palette.mGroups[group]);
            }
            for (std::size_t other = seat + 1; other < palette.mSeats.size(); ++other) {
                EXPECT_GE(Distance(palette.mSeats[seat], palette.mSeats[other]), kApart)
                    << "seats " << seat << " and " << other;
            }
        }
    }
}

class LegibilityTest : public ::testing::TestWithParam<std::tuple<Skins, ScreenSize>> {};

// Mid-game, with tiles owned, built on and mortgaged, the board and the windows over it keep every line at
// phone size and contrast.
TEST_P(LegibilityTest, TheBoardAndItsWindowsCanBeReadOnAPhone) {
    const auto [skin, size] = GetParam();
    const float density =
        std::min(static_cast<float>(size.width) / 360.0f, static_cast<float>(size.height) / 640.0f);
    DrawnScreen drawn(size, skin);
    ASSERT_TRUE(drawn.Start());
    drawn.Scheduler().RunUntilIdle(240);
    GameManager& game = drawn.Game().Game();
    ASSERT_TRUE(game.IsInGame());
    // Houses, a hotel and a mortgage on owned cities, so that every kind of mark stands on the board.
    int city = -1;
    int marked = 0;
    for (Tile& tile : game.mBoard->mTiles) {
        if (tile.mTileOwner == Game::Owner::Banker || tile.mTileType != Game::TileTypes::City) {
            continue;
        }
        city = city < 0 ? tile.mTileID : city;
        switch (marked++ % 3) {
            case 0:
                tile.OnHouseBuilt({});
                tile.OnHouseBuilt({});
                break;
            case 1:
                tile.OnHotelBuilt({});
                break;
            default:
                tile.PutOnMortgage();
                break;
        }
    }
    ASSERT_GE(city, 0) << "nobody bought a city";
    drawn.Scheduler().RunUntilIdle(1.0);
    EXPECT_TRUE(Legible("board", drawn, density));

    // Every deed a tap away: the full name, the rents and the owner, on every group's strip.
    for (const Tile& tile : game.mBoard->mTiles) {
        drawn.Game().Presenter().PreviewCard(tile.mTileID);
        if (drawn.Game().Presenter().Preview().Shown() == tile.mTileID) {
            EXPECT_TRUE(Legible("deed preview of tile " + std::to_string(tile.mTileID), drawn, density));
        }
    }
    drawn.Game().Presenter().HidePreviewCard();

    drawn.Game().Presenter().OpenPlayerCardList(static_cast<int>(game.mBoard->TileAt(city)->mTileOwner));
    EXPECT_TRUE(Legible("card list", drawn, density));
    drawn.Game().Presenter().Back();

    const Ui::View* log = drawn.Game().FindShown("", "optionLog");
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(drawn.Game().TapCentre(*log));
    drawn.Scheduler().RunUntilIdle(1.0);
    EXPECT_TRUE(Legible("event log", drawn, density));
}

// The windows a person's own turns open, each reached by the scripted person playing seat 0.
TEST_P(LegibilityTest, ThePersonsWindowsCanBeReadOnAPhone) {
    const auto [skin, size] = GetParam();
    const float density =
        std::min(static_cast<float>(size.width) / 360.0f, static_cast<float>(size.height) / 640.0f);
    for (const char* window : {"forSaleWindow", "inJailWindow", "buildWindow", "mortgageWindow",
                               "tradeOfferWindow", "bankruptcyOrRepayWindow"}) {
        DrawnScreen drawn(size, skin, App::PlayMode::Single, 7);
        ASSERT_TRUE(drawn.Start());
        ASSERT_TRUE(App::PlayUntilShown(drawn.Game(), drawn.Scheduler(), window, 3000)) << window;
        drawn.Scheduler().RunUntilIdle(0.4);
        EXPECT_TRUE(Legible(window, drawn, density));
    }
}

std::string CaseName(const ::testing::TestParamInfo<LegibilityTest::ParamType>& info) {
    const auto [skin, size] = info.param;
    return std::string(VantoraConstants::NameOf(skin)) + "_" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, LegibilityTest,
                         ::testing::Combine(::testing::Values(Skins::Corvinel, Skins::Vantora),
                                            ::testing::Values(ScreenSize{360, 640}, ScreenSize{540, 960},
                                                              ScreenSize{1080, 1920}, ScreenSize{360, 780})),
                         CaseName);

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
