#!/usr/bin/env bash
# Builds Korvane and starts the window on a fresh copy of the demo game folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
BUILD_TARGETS="korvane korvane-cli" "$root/scripts/build.sh" "$root/build" -DKORVANE_UI=ON

# The tracked demo never changes: every run plays on a fresh copy of it.
demo="$root/demo/demo-game"
rm -rf "$demo"
mkdir -p "$root/demo"
cp -r "$root/examples/demo-game" "$demo"
echo "Demo game folder: $demo"

cd "$demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop session (DISPLAY is not set): showing the mods with korvane-cli instead."
  "$root/build/korvane-cli" list
  echo "Try: (cd '$demo' && '$root/build/korvane-cli' activate 'HD Textures')"
  exit 0
fi
exec "$root/build/korvane" "$@"
