#!/usr/bin/env bash
# Fails when a C++ file includes a project header from a layer above its own folder's, or from a root
# folder the table below does not know. Usage: check-layers.sh [TREE] (default: this repository).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The include roots each folder may use. Lowest layer first: platform; ports; the core (rules < dealings
# < ai); headless; windows (the models of the game's windows); online; rooms; scene; ui; render; presentation;
# services (the game's helpers around a match: profile, sound, advertising, HTTP, the room client); app;
# tools; tests and bench use all.
# The room service carries calls without knowing the game, and ui knows nothing of it either. protocol is
# the room service's wire format, shared by the server (net, with its program in server/app) and the game's
# room client (services). The backend (server/backend, over its store in server/storage) shares nothing
# with the rooms; the game reaches it over HTTP only.
core="platform ports rules dealings ai"
game="$core headless online"
program="$game windows rooms protocol services scene ui render presentation app"
declare -A allowed=(
    [src/platform]="platform"
    [src/ports]="platform ports"
    [src/rules]="platform ports rules"
    [src/dealings]="platform ports rules dealings"
    [src/ai]="$core"
    [src/headless]="$core headless"
    [src/windows]="$core windows"
    [src/online]="$game"
    [server/rooms]="platform rooms"
    [server/protocol]="platform rooms protocol"
    [server/net]="platform rooms protocol net"
    [server/storage]="platform storage"
    [server/backend]="platform storage backend"
    [server/app]="platform rooms protocol net storage backend"
    [src/services]="$game rooms protocol services"
    [src/scene]="$game windows rooms scene"
    [src/ui]="platform ui"
    [src/render]="platform ui render"
    [src/presentation]="$game windows scene ui services presentation"
    [app]="$program"
    [tools/sim]="$program commands"
    [tests]="$program net storage backend commands support"
    [bench]="$program net storage backend commands support"
)
# Where each root's headers live; app/ is its own include directory, so its headers go in by bare name.
declare -A rootDir=(
    [platform]=src/platform [ports]=src/ports [rules]=src/rules [dealings]=src/dealings [ai]=src/ai
    [headless]=src/headless [online]=src/online [rooms]=server/rooms [protocol]=server/protocol [net]=server/net
    [storage]=server/storage [backend]=server/backend
    [services]=src/services [windows]=src/windows [scene]=src/scene [ui]=src/ui
    [render]=src/render [presentation]=src/presentation [app]=app [commands]=tools/sim/commands
    [support]=tests/support
)

# The folder of the table that holds a file (the folders do not nest), or nothing.
folderOf() {
    local folder
    for folder in "${!allowed[@]}"; do
        if [[ $1 == "$folder"/* ]]; then
            printf '%s' "$folder"
            return
        fi
    done
}

failures=()
mapfile -t files < <(find src server app tools tests bench -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) 2>/dev/null | sort)

for file in "${files[@]}"; do
    folder=$(folderOf "$file")
    if [[ -z $folder ]]; then
        failures+=("$file: its folder is not in the layer table of scripts/check-layers.sh")
        continue
    fi
    lineNumber=0
    while IFS= read -r line || [[ -n $line ]]; do
        lineNumber=$((lineNumber + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]*)[\"\>] ]] || continue
        quote=${BASH_REMATCH[1]} header=${BASH_REMATCH[2]}
        if [[ $header == */* ]]; then
            root=${header%%/*}
            # Angle brackets hold the system and third-party headers; a project root there is still checked.
            if [[ $quote == "<" && -z ${rootDir[$root]+set} ]]; then
                continue
            fi
        elif [[ $quote == "<" ]]; then
            continue
        elif [[ -f $(dirname "$file")/$header ]]; then
            continue  # a header next to the file, in its own folder
        elif [[ -f ${rootDir[app]}/$header ]]; then
            root=app
        else
            failures+=("$file:$lineNumber: folder $folder includes \"$header\", found in no folder it knows")
            continue
        fi
        if [[ -z ${rootDir[$root]+set} ]]; then
            failures+=("$file:$lineNumber: folder $folder includes \"$header\" from $root/, an unknown root")
        elif [[ " ${allowed[$folder]} " != *" $root "* ]]; then
            failures+=("$file:$lineNumber: folder $folder may not include $root")
        fi
    done <"$file"
done

if ((${#failures[@]} > 0)); then
    printf '%s\n' "${failures[@]}" >&2
    echo "check-layers: ${#failures[@]} include(s) break the layering" >&2
    exit 1
fi
