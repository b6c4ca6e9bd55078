#include "WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/HexText.h"
#include "presentation/screens/ScreenID.h"
#include "scene/GameState.h"
#include "ui/ViewPath.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

Application* gApp = nullptr;
std::function<void(bool)> gHidden;
bool gKeyboardShown = false;
// The page copies a returned text at once; it lives until the next call.
std::string gAnswer;

// The page's side (index.html): focuses or leaves its hidden input.
EM_JS(void, ShowPageKeyboard, (int shown), {
    if (Module.vantoraKeyboard)
        Module.vantoraKeyboard(shown != 0);
});

Ui::Stage* AttachedStage() {
    return gApp != nullptr ? &gApp->Screen() : nullptr;
}

ShownGame* RunningMatch() {
    MainScene* main = gApp != nullptr ? gApp->Main() : nullptr;
    return main != nullptr ? main->Match() : nullptr;
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (gHidden) {
        gHidden(event->hidden != 0);
    }
    return EM_FALSE;
}

}  // namespace

void WebPage::Attach(Application& app, std::function<void(bool hidden)> hidden) {
    gApp = &app;
    gHidden = std::move(hidden);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
}

void WebPage::FollowFocus(Ui::Stage& stage) {
    const bool wanted = stage.FocusedField() != nullptr;
    if (wanted == gKeyboardShown) {
        return;
    }
    gKeyboardShown = wanted;
    ShowPageKeyboard(wanted ? 1 : 0);
}

}  // namespace Qel::Kestrav::Vantora::App

using namespace Qel::Kestrav::Vantora;

// The functions the page calls (exported by name in app/CMakeLists.txt).
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* vantora_screen() {
    if (App::gApp == nullptr) {
        App::gAnswer.clear();
    } else if (App::gApp->IsLoading() || App::gApp->Main() == nullptr) {
        App::gAnswer = "Loading";
    } else if (App::RunningMatch() != nullptr &&
               App::gApp->Main()->Screens().CurrentScreen() == Presentation::ScreenID::Game) {
        App::gAnswer = "Match";
    } else {
        App::gAnswer =
            Presentation::kScreenNames[static_cast<int>(App::gApp->Main()->Screens().CurrentScreen())];
    }
    return App::gAnswer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* vantora_state_hash() {
    App::ShownGame* match = App::RunningMatch();
    App::gAnswer = match != nullptr ? Platform::HexText(GameStateHash(match->Game())) : "";
    return App::gAnswer.c_str();
}

// Where a shown view stands, in fractions of the canvas (the page knows its CSS size), what it reads and
// whether a tap on its middle is taken; empty while the path reaches no shown view (Ui::SightView).
EMSCRIPTEN_KEEPALIVE const char* vantora_view(const char* path) {
    Ui::Stage* stage = App::AttachedStage();
    const auto seen = stage != nullptr ? Ui::SightView(*stage, path) : std::nullopt;
    if (!seen) {
        App::gAnswer.clear();
        return App::gAnswer.c_str();
    }
    const Ui::Vec2 window = stage->WindowSize();
    const nlohmann::json answer = {{"left", seen->mTopLeft.x / window.x},
                                   {"top", seen->mTopLeft.y / window.y},
                                   {"width", seen->mSize.x / window.x},
                                   {"height", seen->mSize.y / window.y},
                                   {"text", seen->mText},
                                   {"usable", seen->mUsable}};
    App::gAnswer = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return App::gAnswer.c_str();
}

EMSCRIPTEN_KEEPALIVE void vantora_text_input(const char* utf8) {
    if (Ui::Stage* stage = App::AttachedStage()) {
        stage->TextInput(utf8);
    }
}

EMSCRIPTEN_KEEPALIVE void vantora_backspace() {
    if (Ui::Stage* stage = App::AttachedStage()) {
        stage->Backspace();
    }
}

EMSCRIPTEN_KEEPALIVE void vantora_enter() {
    if (Ui::Stage* stage = App::AttachedStage()) {
        stage->Enter();
    }
}
}
