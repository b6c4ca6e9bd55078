#include "platform/PersistentFiles.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace Qel::Kestrav::Vantora::Platform {

#ifdef __EMSCRIPTEN__

namespace {

// One copy at a time: writes made while one runs are taken by a single copy after it, since each copy
// takes the whole folder as it stands then.
// clang-format off
EM_JS(void, CopyFilesToBrowserStorage, (), {
    var state = Module.vantoraPersistentFiles ||
                (Module.vantoraPersistentFiles = {running: false, again: false});
    if (state.running) {
        state.again = true;
        return;
    }
    var copy = function() {
        state.running = true;
        state.again = false;
        FS.syncfs(false, function(error) {
            state.running = false;
            if (error) {
                console.error("vantora: the saved files could not be written to the browser storage: " + error);
            }
            if (state.again) {
                copy();
            }
        });
    };
    copy();
});
// clang-format on

}  // namespace

void KeepPersistentFiles() {
    CopyFilesToBrowserStorage();
}

#else

void KeepPersistentFiles() {}

#endif

}  // namespace Qel::Kestrav::Vantora::Platform
