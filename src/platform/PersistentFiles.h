#pragma once

namespace Qel::Kestrav::Vantora::Platform {

// The folder the game keeps its files in (preferences, desync reports) lives, in a browser, in a copy in
// memory that reaches the browser's storage only when told. Call this after every write under it: in the
// web build it starts copying the folder out (the page finishes it in the background); natively the files
// are on disk already and it does nothing.
void KeepPersistentFiles();

}  // namespace Qel::Kestrav::Vantora::Platform
