/*
 * Measures how long a full board screen takes to draw with SDL's software renderer, without a
 * window. Screen sets up the surface, renderer and stage, and BuildBoardScreen fills the stage
 * with a fixed, busy layout, so runs are comparable. Each benchmark builds its own Screen, gives
 * up if loading failed, draws at least one untimed frame and then times Frame alone or together
 * with one change. BoardScreen hands back the two views that the benchmarks alter.
 */
#include <memory>
#include <string>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "render/SdlRenderer.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/StackLayout.h"
#include "ui/Stage.h"

namespace {

using namespace Qel::Kestrav::Vantora;
using Ui::Color;
using Ui::Vec2;
using Ui::View;

// The same size as the program's default window. The layout below is in stage units, which reach
// up to -960 at the top edge, so its numbers are not pixels of this surface.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
const Color kScreenColour = Color::Hex(0x14213D);

// The new view belongs to its parent; the reference returned is for further settings and for
// adding children. Positions are centres relative to the parent's centre, which is how the numbers
// below fit together.
View& AddBox(View& parent, Vec2 position, Vec2 size, Color fill, float radius = 0) {
    View& box = parent.Add<View>();
    box.SetPosition(position);
    box.SetSize(size);
    box.SetFill(fill);
    box.SetCornerRadius(radius);
    return box;
}

// Wrapping is switched on for each text, so one that is too wide for its box is broken into lines
// instead of staying on one.
Ui::Label& AddText(View& parent, Vec2 position, Vec2 size, std::string text, float fontSize, Color color) {
    auto& label = parent.Add<Ui::Label>("", std::move(text));
    label.SetPosition(position);
    label.SetSize(size);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetWrap(true);
    return label;
}

Ui::Image& AddPicture(View& parent, Vec2 position, Vec2 size, std::string picture) {
    auto& image = parent.Add<Ui::Image>("", std::move(picture));
    image.SetPosition(position);
    image.SetSize(size);
    image.SetPreserveAspect(true);
    return image;
}

// Both pointers refer to views owned by the stage's tree, so they are good only as long as that
// stage lives.
struct BoardScreen {
    View* board = nullptr;
    Ui::Label* money = nullptr;
};

// A board screen of the usual weight: six player tabs, forty tiles turned to face outward from their
// side, the centre with decks and dice, a row of option buttons and a scrolling log.
BoardScreen BuildBoardScreen(View& root) {
    const Color ink = Color::Hex(0x1B2333);
    const Color cream = Color::Hex(0xF4EEDC);
    root.SetFill(kScreenColour);
    const Color groups[] = {Color::Hex(0x8B5A2B), Color::Hex(0x6EC6F0), Color::Hex(0xD6409F),
                            Color::Hex(0xF08C28), Color::Hex(0xD62828), Color::Hex(0xF2D024),
                            Color::Hex(0x2A9D55), Color::Hex(0x1F4FB5)};
    Ui::Label* money = nullptr;
    for (int tab = 0; tab < 6; ++tab) {
        // Two rows of three: tab % 3 picks the column and tab / 3 the row. Tab 4 lands at x = 0, y
        // = -730. Cards 320 wide at steps of 340 leave gaps of 20.
        const Vec2 at{-340.0f + 340.0f * static_cast<float>(tab % 3),
                      -850.0f + 120.0f * static_cast<float>(tab / 3)};
        View& card = AddBox(root, at, {320, 108}, Color::Hex(0x22335A), 18);
        // Only tab 0 gets a visible outline and a thicker ring, so the screen holds one
        // highlighted player and five plain ones.
        card.SetOutline(Color::Hex(0xC9A227), tab == 0 ? 4.0f : 0.0f);
        AddPicture(card, {-110, 0}, {84, 84}, "avatar_0" + std::to_string(tab));
        View& ring = card.Add<View>();
        ring.SetPosition({-110, 0});
        ring.SetSize({96, 96});
        ring.SetCornerRadius(48);
        ring.SetOutline(groups[tab], tab == 0 ? 6.0f : 3.0f);
        // tab + 1 reaches 6 at most, which stays inside the eight colours.
        AddBox(card, {135, -30}, {20, 20}, groups[tab + 1], 10);
        AddText(card, {50, -22}, {200, 40}, "Player " + std::to_string(tab + 1), 30, cream);
        Ui::Label& cash = AddText(card, {50, 24}, {200, 40}, "$1,500", 30, Color::Hex(0xC9A227));
        // Keeps the first label it meets, so the counter changed later is the one on tab 0.
        money = money ? money : &cash;
        AddText(card, {130, 30}, {50, 30}, std::to_string(tab * 2) + "P", 20, cream);
    }

    View& board = AddBox(root, {0, -60}, {1040, 1040}, Color::Hex(0xDCE7D6));
    const char* const tileIcons[] = {"tile_chance", "tile_chest", "tile_station", "tile_tax_income",
                                     "tile_electric"};
    for (int side = 0; side < 4; ++side) {
        // Each side is a square as large as the board, turned about the shared centre. The tiles
        // are laid out once, along the edge at y = 440, and the rotation carries them to the other
        // three edges.
        View& row = board.Add<View>();
        row.SetSize({1040, 1040});
        row.SetRotation(90.0f * static_cast<float>(side));
        for (int slot = 0; slot < 10; ++slot) {
            const bool corner = slot == 0;
            const Vec2 size = corner ? Vec2{160, 160} : Vec2{80, 160};
            // The corner spans 360 to 520. Slot 1 at 320 spans 280 to 360, and slot 9 at -320 ends
            // at -360, where the next side's corner begins. One corner and nine tiles per side
            // therefore close the ring without overlap.
            const float x = corner ? 440.0f : 320.0f - 80.0f * static_cast<float>(slot - 1);
            View& tile = AddBox(row, {x, 440}, size, cream);
            tile.SetOutline(ink, 2);
            const int index = side * 10 + slot;
            if (corner) {
                AddPicture(tile, {0, -10}, {120, 120}, "tile_go");
                AddText(tile, {0, 60}, {150, 30}, "CORNER " + std::to_string(side), 20, ink);
            } else if (index % 3 == 0) {
                AddPicture(tile, {0, -10}, {64, 64}, tileIcons[index % 5]);
                AddText(tile, {0, -60}, {76, 30}, "EVENT", 14, ink);
                AddText(tile, {0, 55}, {76, 30}, "$200", 16, ink);
            } else {
                AddBox(tile, {0, -62}, {76, 32}, groups[index % 8]);
                AddText(tile, {0, -5}, {76, 70}, "TILE " + std::to_string(index), 16, ink);
                AddText(tile, {0, 55}, {76, 30}, "$" + std::to_string(60 + 20 * index), 16, ink);
                // Houses on every other street.
                for (int house = 0; house < (index % 2 == 0 ? index % 5 : 0); ++house) {
                    AddBox(tile, {-27.0f + 18.0f * static_cast<float>(house), -62}, {14, 14},
                           Color::Hex(0x2A9D55), 3);
                }
            }
        }
    }
    AddPicture(board, {0, 0}, {560, 560}, "board_centre");
    View& deck = AddPicture(board, {-150, -150}, {160, 240}, "card_back_chance");
    deck.SetRotation(-30);
    AddPicture(board, {150, 150}, {160, 240}, "card_back_chest").SetRotation(-30);
    AddPicture(board, {-60, 80}, {90, 90}, "die_3");
    AddPicture(board, {60, 80}, {90, 90}, "die_5");
    for (int piece = 0; piece < 6; ++piece) {
        // The six pieces run from x = -440 to 360 at y = 440, on top of the tiles of the unturned
        // side, so pictures overlap as in a real game.
        AddPicture(board, {-440.0f + 160.0f * static_cast<float>(piece), 440}, {56, 56},
                   "piece_" + std::to_string(piece));
    }
    AddText(board, {0, -300}, {700, 50}, "Player 1 may buy or auction the tile", 30, ink);
    AddText(board, {-150, -20}, {120, 40}, "14 left", 26, ink);
    AddText(board, {0, 380}, {400, 40}, "Turn 12", 26, ink);
    AddText(board, {0, -380}, {400, 40}, "Doubles!", 30, ink).SetBold(true);
    AddText(board, {150, 320}, {120, 40}, "16 left", 26, ink);
    auto& roll = board.Add<Ui::Button>();
    roll.SetPosition({0, 220});
    roll.SetSize({260, 90});
    roll.SetFill(Color::Hex(0xC9A227));
    roll.SetCornerRadius(45);
    AddText(roll, {0, 0}, {240, 80}, "ROLL", 40, ink).SetBold(true);

    const char* const options[] = {"build", "sell", "mortgage", "redeem", "trade", "log", "chat"};
    for (int option = 0; option < 7; ++option) {
        auto& button = root.Add<Ui::Button>();
        button.SetPosition({-450.0f + 150.0f * static_cast<float>(option), 560});
        button.SetSize({130, 150});
        button.SetFill(Color::Hex(0x22335A));
        button.SetCornerRadius(20);
        // Options 0, 2, 4 and 6 are usable and the other three are not, so both states are part of
        // what is drawn.
        button.SetUsable(option % 2 == 0);
        AddPicture(button, {0, -20}, {80, 80}, std::string("icon_") + options[option]);
        AddText(button, {0, 50}, {130, 36}, options[option], 24, cream);
    }
    auto& done = root.Add<Ui::Button>();
    done.SetPosition({0, 680});
    done.SetSize({300, 70});
    done.SetFill(Color::Hex(0x2A9D55));
    done.SetCornerRadius(35);
    AddText(done, {0, 0}, {280, 60}, "DONE", 34, cream).SetBold(true);
    auto& menu = root.Add<Ui::Button>();
    menu.SetPosition({470, -960 + 50});
    menu.SetSize({100, 100});
    AddPicture(menu, {0, 0}, {80, 80}, "icon_menu");

    auto& log = root.Add<Ui::ScrollArea>();
    log.SetPosition({0, 800});
    log.SetSize({1040, 260});
    log.SetFill(Color{0, 0, 0, 90});
    auto& lines = log.MakeContent<Ui::StackLayout>();
    lines.SetPadding(8);
    // Twelve entries of 40 need at least 480 units in an area 260 high, so part of the log lies
    // outside the visible area and the scrolling matters to the drawing.
    for (int line = 0; line < 12; ++line) {
        auto& entry = lines.Add<Ui::Label>("", "<b>Player " + std::to_string(line % 6 + 1) + "</b> paid $" +
                                                   std::to_string(40 + line * 15) + " rent on tile " +
                                                   std::to_string(line * 3));
        entry.SetSize({1020, 40});
        entry.SetFontSize(28);
        entry.SetColor(cream);
        entry.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    }
    // Set after the entries are in, so that it applies to the full content.
    log.SetScrollFraction(1);
    return {&board, money};
}

// Owns everything a benchmark draws with. The SDL surface and renderer are raw pointers freed by
// hand, and the struct must not be copied or moved: the stage is built on its own scheduler
// member.
struct Screen {
    Screen() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Render::SdlRenderer>(sdl, Platform::Resources::DefaultDataDir());
        // A failed load is only noted here and construction goes on; each benchmark has to test
        // loaded before it draws.
        loaded = renderer->Load().IsOk();
        stage = std::make_unique<Ui::Stage>(scheduler, renderer->Metrics());
        stage->SetWindowSize(kWidth, kHeight);
        parts = BuildBoardScreen(stage->Root());
    }
    ~Screen() {
        // Reverse order of construction: the stage uses the renderer's metrics, the renderer uses
        // the SDL renderer, and that one draws onto the surface. Left to the members' own
        // destructors, stage and renderer would go after the SDL objects they depend on.
        stage.reset();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }

    // Counts the view itself plus all its descendants, so a view without children gives 1 and the
    // root is included in the reported number.
    int CountViews(const View& view) const {
        int count = 1;
        for (const auto& child : view.Children()) {
            count += CountViews(*child);
        }
        return count;
    }

    int CountLabels(const View& view) const {
        // The cast gives null for a view that is not a label, and the walk goes on below it either
        // way, so labels inside buttons and cards are found.
        int count = dynamic_cast<const Ui::Label*>(&view) ? 1 : 0;
        for (const auto& child : view.Children()) {
            count += CountLabels(*child);
        }
        return count;
    }

    // The software renderer rasterises when its command batch is flushed; a frame is only done then.
    void Frame() {
        renderer->Draw(*stage);
        SDL_RenderFlush(sdl);
    }

    Platform::Scheduler scheduler;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Render::SdlRenderer> renderer;
    std::unique_ptr<Ui::Stage> stage;
    BoardScreen parts;
    bool loaded = false;
};

// The same screen frame after frame, every cache warm.
void BM_DrawBoardScreen(benchmark::State& state) {
    Screen screen;
    if (!screen.loaded) {
        state.SkipWithError("fonts did not load");
        return;
    }
    // This frame is outside the loop, so the cost of filling caches for the first time is not
    // measured.
    screen.Frame();
    for (auto _ : state) {
        screen.Frame();
    }
    // The counters are taken after the loop, so walking the tree adds nothing to the timings.
    state.counters["views"] = screen.CountViews(screen.stage->Root());
    state.counters["labels"] = screen.CountLabels(screen.stage->Root());
}
BENCHMARK(BM_DrawBoardScreen)->Unit(benchmark::kMillisecond);

// A money counter changing every frame: its text is laid out and rendered anew each time.
void BM_DrawBoardScreenCountingMoney(benchmark::State& state) {
    Screen screen;
    if (!screen.loaded) {
        state.SkipWithError("fonts did not load");
        return;
    }
    screen.Frame();
    int amount = 1500;
    for (auto _ : state) {
        // The amount rises by one each pass, from "$1500" to "$1501" and on, so no pass repeats
        // the text of the one before.
        screen.parts.money->SetText("$" + std::to_string(amount++));
        screen.Frame();
    }
}
BENCHMARK(BM_DrawBoardScreenCountingMoney)->Unit(benchmark::kMillisecond);

// The board still between moves, drawn from its cached picture.
void BM_DrawBoardScreenCachedBoard(benchmark::State& state) {
    Screen screen;
    if (!screen.loaded) {
        state.SkipWithError("fonts did not load");
        return;
    }
    // The colour is the one the root is filled with, so the cached picture is made over the same
    // background that lies behind the board.
    screen.parts.board->SetCachedOver(kScreenColour);
    // Both untimed frames come after the cache is switched on, to keep the making of the picture
    // out of the measured loop.
    screen.Frame();
    screen.Frame();
    for (auto _ : state) {
        screen.Frame();
    }
}
BENCHMARK(BM_DrawBoardScreenCachedBoard)->Unit(benchmark::kMillisecond);

// The whole board turning at an angle that is no quarter turn, so every tile, picture and text goes through
// textured triangles.
void BM_DrawBoardScreenTilted(benchmark::State& state) {
    Screen screen;
    if (!screen.loaded) {
        state.SkipWithError("fonts did not load");
        return;
    }
    // Turned once before the loop, so the angle stays at 10 degrees in all timed frames.
    screen.parts.board->SetRotation(10);
    screen.Frame();
    for (auto _ : state) {
        screen.Frame();
    }
}
BENCHMARK(BM_DrawBoardScreenTilted)->Unit(benchmark::kMillisecond);

}  // namespace
