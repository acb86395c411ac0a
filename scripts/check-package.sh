#!/usr/bin/env bash
# Makes the Debian package of a built folder (cpack) and checks it: the desktop entry,
# the AppStream metadata, the icons, the manual pages, lintian, and korvane-cli run from
# the unpacked package. Takes a few seconds.
#
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: check-package.sh BUILD_DIR}")
started=$SECONDS
metainfo="$root/dist/io.github.korvane.Korvane.metainfo.xml"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# The sources, also when the build leaves the window out.
desktop-file-validate "$root/dist/korvane.desktop"
appstreamcli validate --no-net --pedantic --strict "$metainfo" >/dev/null ||
  appstreamcli validate --no-net --pedantic --strict "$metainfo"
"$root/scripts/render-icons.sh" --check

out="$build/package"
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single .deb in $out"; fi
deb=${debs[0]}

# Warnings are shown but allowed; an error fails.
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dpkg -x "$deb" "$stage"

# One version everywhere: the program, the package, the Debian changelog, the newest
# AppStream release.
version=$(dpkg-deb -f "$deb" Version)
said=$("$stage/usr/bin/korvane-cli" --version)
[ "$said" = "korvane-cli $version" ] || fail "the package is $version, korvane-cli says \"$said\""
logged=$(dpkg-parsechangelog -l "$root/dist/changelog" -S Version)
[ "$logged" = "$version" ] || fail "dist/changelog starts at $logged, the package is $version"
released=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$released" = "$version" ] ||
  fail "the newest release in $(basename "$metainfo") is $released, the package is $version"

# Dependencies come from the libraries the programs link (dpkg-shlibdeps).
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libc6* ]] || fail "Depends has no libc6: \"$depends\""

# Every program has a manual page that groff reads without complaint.
for program in "$stage"/usr/bin/*; do
  page="$stage/usr/share/man/man1/$(basename "$program").1.gz"
  [ -f "$page" ] || fail "no manual page for $(basename "$program")"
  complaints=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$complaints" ] || fail "$(basename "$page"): $complaints"
done

if [ -x "$stage/usr/bin/korvane" ]; then
  [[ "$depends" == *libqt6widgets6* ]] || fail "Depends has no Qt 6 Widgets: \"$depends\""
  # The metadata finds its desktop entry; the entry's icon is there in the sizes a
  # desktop needs, each PNG in the folder of its size.
  appstreamcli validate-tree --no-net --strict "$stage/usr" >/dev/null ||
    appstreamcli validate-tree --no-net --strict "$stage/usr"
  desktop="$stage/usr/share/applications/korvane.desktop"
  desktop-file-validate "$desktop"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  hicolor="$stage/usr/share/icons/hicolor"
  for wanted in "scalable/apps/$icon.svg" "48x48/apps/$icon.png"; do
    [ -f "$hicolor/$wanted" ] || fail "the icon $icon is missing: $wanted"
  done
  while IFS= read -r png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file -b "$png" | grep -q "${size/x/ x }," || fail "$png is not $size: $(file -b "$png")"
  done < <(find "$hicolor" -name '*.png')
fi

echo "Package $(basename "$deb") checked in $((SECONDS - started)) s"
