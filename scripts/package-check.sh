#!/usr/bin/env bash
# Makes the Debian package from a built tree ($1, default build), unpacks it into a fresh prefix,
# moves the source tree aside and runs the installed programs, so that they can only find what the
# package installed. The source tree is moved back whatever happens.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$(cd "$source_dir/${1:-build}" && pwd)"
work="$(mktemp -d)"
aside="$source_dir.moved-aside"

(cd "$build_dir" && cpack -G DEB -B "$work/package" >/dev/null)
deb="$(ls "$work"/package/vantora_*.deb)"
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | tee "$work/depends"
for library in libsdl2-2.0 libsdl2-ttf libsdl2-image libsdl2-mixer libcurl libssl; do
    grep -q "$library" "$work/depends" || { echo "the package does not declare $library"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
prefix="$work/root/usr"
for file in bin/vantora bin/vantora-sim bin/vantora-server share/vantora/Corvinel_OriginalBoard.json \
    share/vantora/fonts/VantoraSans.ttf share/vantora/pictures/die_1.png share/vantora/sounds/Music.wav \
    share/applications/vantora.desktop share/icons/hicolor/256x256/apps/vantora.png \
    share/doc/vantora/fonts-LICENSE.txt lib/systemd/system/vantora-server.service; do
    [ -e "$prefix/$file" ] || { echo "the package lacks $file"; exit 1; }
done

# The unit in the deployment notes is the one the package installs.
python3 - "$source_dir/docs/deploying.md" "$source_dir/packaging/vantora-server.service" <<'PY'
import re, sys
doc = open(sys.argv[1]).read()
unit = open(sys.argv[2]).read()
blocks = re.findall(r"```ini\n(.*?)```", doc, re.S)
if unit not in blocks:
    sys.exit("docs/deploying.md does not show packaging/vantora-server.service as it is")
PY
if command -v systemd-analyze >/dev/null; then
    sed "s|^ExecStart=/usr/bin/|ExecStart=$prefix/bin/|" "$prefix/lib/systemd/system/vantora-server.service" \
        >"$work/vantora-server.service"
    systemd-analyze verify "$work/vantora-server.service"
    echo "systemd unit: verified"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/vantora.desktop"
fi

restore() { [ -d "$aside" ] && mv "$aside" "$source_dir"; }
trap restore EXIT
mv "$source_dir" "$aside"
cd "$work"
unset VANTORA_DATA_DIR
SDL_AUDIODRIVER=dummy "$prefix/bin/vantora" --headless --screenshot "$work/shot.png"
[ -s "$work/shot.png" ] || { echo "no screenshot"; exit 1; }
"$prefix/bin/vantora-sim" simulate --games 10 | tail -n 1
"$prefix/bin/vantora-server" --help >/dev/null
echo "installed programs ran with the source tree moved aside"
restore
trap - EXIT
rm -rf "$work"
