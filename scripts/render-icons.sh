#!/usr/bin/env bash
# Draws the PNG icons from dist/icons/korvane.svg (rsvg-convert, from librsvg2-bin).
# With --check, writes nothing and fails when a committed PNG no longer shows the SVG.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
icons="$root/dist/icons"
sizes=(48 64 128 256)

if [ "${1:-}" != "--check" ]; then
  for size in "${sizes[@]}"; do
    rsvg-convert -w "$size" -h "$size" "$icons/korvane.svg" -o "$icons/korvane-$size.png"
  done
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for size in "${sizes[@]}"; do
  png="$icons/korvane-$size.png"
  rsvg-convert -w "$size" -h "$size" "$icons/korvane.svg" -o "$work/$size.png"
  # Another librsvg may smooth edges a little differently: count only pixels that differ
  # by more than a shade, and allow a few.
  differing=$(compare -metric AE -fuzz 8% "$png" "$work/$size.png" null: 2>&1 || true)
  if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt $((size * size / 200)) ]; then
    echo "$png does not show dist/icons/korvane.svg ($differing pixels differ);" \
         "run scripts/render-icons.sh" >&2
    status=1
  fi
done
exit $status
