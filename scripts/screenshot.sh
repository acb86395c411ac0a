#!/usr/bin/env bash
# Takes a picture of the window on a fresh copy of the demo game and writes it to
# docs/screenshot.png. Builds nothing: give the program as the first argument, or build
# it first into build/. With "conflicts" as the third argument the picture shows the
# conflict view of an active mod over the window (docs/conflicts.png); with "progress", a
# large mod being activated, the bar and Cancel (docs/progress.png). Both need xdotool.
#
#   scripts/screenshot.sh [path/to/korvane] [output.png] [conflicts]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/korvane}")
view=${3:-}
if [ "$view" = conflicts ] || [ "$view" = progress ]; then
  output=$(realpath -m "${2:-$root/docs/$view.png}")
  command -v xdotool >/dev/null || { echo "That picture needs xdotool." >&2; exit 1; }
else
  output=$(realpath -m "${2:-$root/docs/screenshot.png}")
fi
[ -x "$binary" ] || { echo "No program at $binary; build it first." >&2; exit 1; }
mkdir -p "$(dirname "$output")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/examples/demo-game" "$work/game"
# The game folders opened lately stay out of the user's own settings.
export XDG_CONFIG_HOME="$work/config"

# Place the window inside the virtual screen; the design position would cut it off.
ini="$work/game/MODS/JSGME.INI"
printf '[ZEPH OPTIONS]\r\nWin Left=16\r\nWin Top=16\r\nLast Group=Graphics\r\n\r\n' >>"$ini"

# Two active mods and a group make a more telling picture, when the command line
# program lies beside the window's.
cli="$(dirname "$binary")/korvane-cli"
if [ -x "$cli" ]; then
  (cd "$work/game" && "$cli" -y -q activate "HD Textures" "No Intro" &&
    "$cli" -q group save Graphics) >/dev/null || true
  # Sky Overhaul replaces a texture of HD Textures: something for the conflict view.
  if [ "$view" = conflicts ]; then
    (cd "$work/game" && "$cli" -y -q activate "Sky Overhaul") >/dev/null || true
  fi
fi

# A mod large enough to be caught half-way: 40,000 small files.
if [ "$view" = progress ]; then
  big="$work/game/MODS/Big World/data/world"
  for d in $(seq -w 0 399); do
    mkdir -p "$big/d$d"
    (cd "$big/d$d" && head -c 2048 /dev/zero >f000.bin &&
      for f in $(seq -w 1 99); do cp f000.bin "f0$f.bin"; done)
  done
fi

cat >"$work/shoot.sh" <<'SHOOT'
#!/usr/bin/env bash
set -euo pipefail
binary=$1 game=$2 output=$3 view=${4:-}
cd "$game"
"$binary" &
pid=$!
geometry=""
for _ in $(seq 1 100); do
  line=$(xwininfo -root -tree 2>/dev/null | grep -F '" Korvane [' | head -n 1 || true)
  if [ -n "$line" ]; then
    # "... 918x603+0+0  +16+16": size, then the absolute position.
    size=$(sed -E 's/.* ([0-9]+x[0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1/' <<<"$line")
    pos=$(sed -E 's/.* ([0-9]+x[0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/+\2+\3/' <<<"$line")
    geometry="$size$pos"
    break
  fi
  sleep 0.1
done
sleep 1.5  # let the window paint
if [ -z "$geometry" ]; then
  echo "The window did not appear." >&2
  kill "$pid" 2>/dev/null || true
  exit 1
fi
if [ "$view" = conflicts ]; then
  # Click the first activated mod (HD Textures), then Ctrl+K opens its conflict view.
  x=${geometry#*+}; y=${x#*+}; x=${x%+*}
  xdotool mousemove $((x + 8 + 1 + 487 + 5 + 60)) $((y + 8 + 1 + 34 + 7)) click 1
  sleep 0.5
  xdotool key ctrl+k
  sleep 1
  # Over the available list, so that the activated mods stay in view beside it.
  dialog=$(xdotool search --name '^Conflicts of' | head -n 1 || true)
  if [ -n "$dialog" ]; then
    xdotool windowsize "$dialog" 460 300 windowmove "$dialog" $((x + 20)) $((y + 110))
  fi
  sleep 1
elif [ "$view" = progress ]; then
  # Click "Big World" (the second available mod), Enter, and catch the bar on the way.
  x=${geometry#*+}; y=${x#*+}; x=${x%+*}
  xdotool mousemove $((x + 8 + 1 + 40)) $((y + 8 + 1 + 34 + 22)) click 1
  sleep 0.5
  xdotool key Return
  sleep 0.6
fi
# import, not xwd: xwd leaves a dialog with a visual of its own (the conflict view) black.
import -window root -crop "$geometry" +repage "$output"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
SHOOT

xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/shoot.sh" "$binary" "$work/game" "$output" "$view"
echo "Wrote $output"
