#!/usr/bin/env bash
# Runs check-layers.sh on small trees: each case adds one file to a tree that passes and states what the
# check must say about it ("" when the tree must still pass).
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that keeps to its layers: one header per root and a few includes that are allowed.
base() {
    local tree=$1
    mkdir -p "$tree"/{src/{platform,ports,rules,dealings,ai,ui},app,tests/ui,tools/sim/commands}
    echo '#pragma once' >"$tree/src/platform/Scheduler.h"
    echo '#pragma once' >"$tree/src/dealings/AuctionHouse.h"
    echo '#pragma once' >"$tree/src/rules/Board.h"
    echo '#pragma once' >"$tree/app/WatchedGame.h"
    printf '#include "WatchedGame.h"\n' >"$tree/app/WatchedGame.cpp"
    printf '#include <vector>\n#include "platform/Scheduler.h"\n#include "rules/Board.h"\n' \
        >"$tree/src/rules/Board.cpp"
    printf '#include "StageFixture.h"\n#include "WatchedGame.h"\n#include "commands/Replay.h"\n' \
        >"$tree/tests/ui/ViewTest.cpp"
    echo '#pragma once' >"$tree/tests/ui/StageFixture.h"
}

failed=0
count=0
# file | its text | what the check must print ("" = pass)
while IFS='|' read -r file text expected; do
    tree="$work/case$((++count))"
    base "$tree"
    if [[ -n $file ]]; then
        mkdir -p "$(dirname "$tree/$file")"
        printf '%b' "$text" >"$tree/$file"
    fi
    status=0
    output=$(bash "$check" "$tree" 2>&1) || status=$?
    passed=false
    if [[ -z $expected ]]; then
        [[ $status -eq 0 ]] && passed=true
    elif [[ $status -eq 1 && $output == *"$expected"* ]]; then
        passed=true
    fi
    if [[ $passed == false ]]; then
        echo "FAIL: ${file:-the base tree}: exit $status, expected ${expected:-a pass}; it said:" >&2
        echo "$output" >&2
        failed=1
    fi
done <<'EOF'
||
src/ai/AI.cpp|#include "dealings/AuctionHouse.h"\n#include "rules/Board.h"\n|
src/rules/Timers.cpp|#include <string>\n\n#include "dealings/AuctionHouse.h"\n|src/rules/Timers.cpp:3: folder src/rules may not include dealings
src/ports/View.h|#pragma once\n  #  include "rules/Board.h"\n|src/ports/View.h:2: folder src/ports may not include rules
src/ui/Label.cpp|#include <rules/Board.h>\n|src/ui/Label.cpp:1: folder src/ui may not include rules
src/rules/Screen.cpp|#include "GameWindow.h"\n|"GameWindow.h", found in no folder it knows
src/rules/Watch.cpp|#include "WatchedGame.h"\n|src/rules/Watch.cpp:1: folder src/rules may not include app
src/rules/Skin.cpp|#include "widgets/Knob.h"\n|from widgets/, an unknown root
tools/sim/commands/Replay.cpp|#include "support/GameFixture.h"\n|folder tools/sim may not include support
src/gadgets/Knob.cpp|#include "platform/Scheduler.h"\n|src/gadgets/Knob.cpp: its folder is not in the layer table
src/services/audio/Audio.cpp|#include "platform/Scheduler.h"\n#include "services/ads/Ads.h"\n|
app/Sound.cpp|#include "services/audio/Audio.h"\n|
src/services/profile/Cache.cpp|#include "presentation/Palette.h"\n|src/services/profile/Cache.cpp:1: folder src/services may not include presentation
src/presentation/Title.cpp|#include "services/profile/LocalPlayerProfile.h"\n|
src/services/http/Get.cpp|#include "platform/Scheduler.h"\n#include "ports/Ports.h"\n|
server/rooms/Room.cpp|#include "net/RelayHub.h"\n|server/rooms/Room.cpp:1: folder server/rooms may not include net
src/services/net/Link.cpp|#include "net/RelayHub.h"\n|src/services/net/Link.cpp:1: folder src/services may not include net
server/protocol/Wire.cpp|#include "online/CallQueue.h"\n|folder server/protocol may not include online
EOF

# Every offending line is listed, not only the first.
tree="$work/many"
base "$tree"
printf '#include "ai/AI.h"\n#include "ui/View.h"\n' >"$tree/src/rules/Two.cpp"
output=$(bash "$check" "$tree" 2>&1) || true
for expected in "Two.cpp:1: folder src/rules may not include ai" \
    "Two.cpp:2: folder src/rules may not include ui"; do
    if [[ $output != *"$expected"* ]]; then
        echo "FAIL: missing \"$expected\"; it said:" >&2
        echo "$output" >&2
        failed=1
    fi
done
exit "$failed"
