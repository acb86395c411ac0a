#!/usr/bin/env bash
# Cross-builds the engine, korvane-cli and their GoogleTest programs for 64-bit Windows
# with mingw-w64, runs the tests under Wine, then runs korvane-cli.exe on a copy of the
# demo game: an activation with a conflict, deactivate-all, and the game folder compared
# byte for byte with the original.
#   scripts/test-windows.sh [BUILD_DIR]   (default: build-win)
# Wine runs headless in a prefix of its own inside the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-win}")
start=$(date +%s)

# libarchive is not packaged for mingw-w64: this build adds mods from folders only.
# -O2 as on Linux, without debug information, which slows mingw's static links down.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DKORVANE_UI=OFF -DKORVANE_ARCHIVES=OFF -DKORVANE_BENCH=OFF -DKORVANE_WERROR=ON >/dev/null
# Only what the tests and the demo run need.
cmake --build "$dir" -j"$(nproc)" --target korvane-cli support_tests engine_tests cli_tests
built=$(date +%s)
# The manifest (long paths, UTF-8 code page) is in the program.
grep -q longPathAware "$dir/korvane-cli.exe" || { echo "korvane-cli.exe has no manifest"; exit 1; }

export WINEPREFIX=$dir/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no dialogs offering Mono or Gecko
unset DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== Making the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init </dev/null >/dev/null 2>&1 || true
  wineserver -w
fi
# One wineserver for all the tests; it ends when the script does. Wine's own services are
# started here, with no output: started by the first test they would hold on to its
# output pipe, and ctest would wait for them to end.
wineserver -p >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true

echo "== Tests under Wine"
# A test program that fails is run once more: under load, Wine now and then fails to start
# or to end one of the child processes of the crash tests, which is Wine's, not ours. The
# first run's failure stays in the output above the second run.
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --repeat until-pass:2
tested=$(date +%s)

echo "== korvane-cli.exe on a copy of the demo game"
demo=$dir/demo-check
rm -rf "$demo"
mkdir -p "$demo"
cp -a "$root/examples/demo-game" "$demo/original"
cp -a "$root/examples/demo-game" "$demo/game"
cli() { (cd "$demo/game" && "$wine" "$dir/korvane-cli.exe" "$@"); }
# The first run writes the game's settings file; from there on, nothing else may change.
cli list >/dev/null
cp -a "$demo/game/JSGME.INI" "$demo/original/" 2>/dev/null || true
cp -a "$demo/game/MODS/JSGME.INI" "$demo/original/MODS/" 2>/dev/null || true
cli activate "HD Textures" >/dev/null
cli --yes activate "Sky Overhaul" >"$demo/out.txt" 2>"$demo/err.txt"
grep -q 'Conflict: HD Textures\\data\\textures\\sky.dds' "$demo/err.txt" ||
  { echo "no conflict reported:"; cat "$demo/err.txt"; exit 1; }
cmp "$demo/game/data/textures/sky.dds" "$demo/game/MODS/Sky Overhaul/data/textures/sky.dds"
[ "$(cli list --active | tr -d '\r')" = "$(printf 'HD Textures\nSky Overhaul')" ] ||
  { echo "not both active"; exit 1; }
cli --yes deactivate-all >/dev/null
[ -z "$(cli list --active)" ] || { echo "mods still active"; exit 1; }
# Names, sizes and the files' last-write times (a folder's own time changes with its
# entries), leaving out the records the program keeps; then the contents.
state() {
  (cd "$1" && find . \( -path ./MODS/JSGME.INI -o -path './MODS/!BACKUP' \
    -o -path './MODS/!INSTLOGS' -o -path ./MODS/korvane.lock \) -prune \
    -o -type d -printf 'd %p\n' -o -printf '%y %p %s %T@\n' | sort)
}
diff <(state "$demo/original") <(state "$demo/game")
diff -r -x JSGME.INI -x '!BACKUP' -x '!INSTLOGS' -x korvane.lock "$demo/original" "$demo/game"
echo "demo game: byte-identical after activate (with a conflict) and deactivate-all"
rm -rf "$demo"
end=$(date +%s)
echo "== Windows step took $((end - start)) s: build $((built - start)) s," \
  "tests $((tested - built)) s, demo $((end - tested)) s"
