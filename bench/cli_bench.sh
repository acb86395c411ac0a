#!/usr/bin/env bash
# korvane-cli beside the system's own tools, on the same disk, run side by side.
#
#   bench/cli_bench.sh KORVANE_CLI WORK_DIR big   [FILES...]     one big mod
#   bench/cli_bench.sh KORVANE_CLI WORK_DIR many  [MODS...]      many mods in one command
#   bench/cli_bench.sh KORVANE_CLI WORK_DIR strace [FILES]       system calls per file
#   bench/cli_bench.sh KORVANE_CLI WORK_DIR reflink [FILES [MIB]]  copies on a cloning file system
#
# big: a mod of FILES files (default 20000 100000 300000) of 1 KiB, 10 to a folder, into an
# empty game folder. Hard-link activation beside cp -al, copy activation beside cp -a,
# deactivation beside rm -r; peak memory of korvane-cli from /usr/bin/time. A first round
# of each is not timed. Each timed removal starts after a sync, so that both sides start
# from the same state: korvane-cli flushes its journal before it removes anything, which
# commits the file system's journal too, and on ext4 mounted with "discard" each folder
# removed then waits for a discard of its block (rm -r as well: blkdev_issue_discard
# under rmdir in the kernel stack), which a removal right after the copy was made mostly
# did not.
# many: MODS mods (default 100 250 500 1000) of 50 files each: 45 new to the game and 5
# that replace game files. Activation of all in one command beside a shell loop of
# cp -a --backup, deactivate-all beside rm -r plus moving the backups back.
# reflink: a mod of FILES files (default 50) of MIB MiB (default 8) activated by copy where
# WORK_DIR is on btrfs or XFS (a loop-mounted image will do): the copies share the mod's
# blocks (copy_file_range clones there), beside cp -a --reflink=always and =never; the
# space used shows whether blocks were shared.
# Each figure is the median of RUNS runs (default 3), Korvane and the reference
# alternating. Output: tab-separated lines, ready for a table.
set -euo pipefail

CLI=$(readlink -f "$1")
WORK=$2
MODE=$3
shift 3
RUNS=${RUNS:-3}

mkdir -p "$WORK"
WORK=$(readlink -f "$WORK")

now() { date +%s.%N; }
elapsed() { echo "$(now) - $1" | bc -l; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "scale=3; $1 / $2" | bc -l; }
kcli() { "$CLI" --quiet --yes -C "$GAME" "$@"; }

# A mod of $2 files of 1 KiB in folders of 10, at $1.
make_big_mod() {
  local dir=$1 files=$2
  python3 - "$dir" "$files" <<'EOF'
import os, sys
root, files = sys.argv[1], int(sys.argv[2])
data = b"x" * 1024
for i in range(files):
    folder = os.path.join(root, "d%03d" % (i // 1000), "s%03d" % ((i // 10) % 100))
    if i % 10 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%d.dat" % (i % 10)), "wb") as f:
        f.write(data)
EOF
}

big() {
  local sizes=("$@")
  # The file system and its options (discard, see above) go with the figures.
  echo "work dir: $(df -T "$WORK" | awk 'NR == 2 {print $2}') $(findmnt -n -o OPTIONS -T "$WORK")" >&2
  [ ${#sizes[@]} -gt 0 ] || sizes=(20000 100000 300000)
  printf 'files\tcase\tkorvane_s\treference_s\tratio\tpeak_kib\n'
  for files in "${sizes[@]}"; do
    rm -rf "$WORK/big"
    GAME=$WORK/big/game
    mkdir -p "$GAME/MODS"
    make_big_mod "$GAME/MODS/Big" "$files"
    for kind in link copy; do
      local act=() ref=() deact=() rm_=() peak=0 dpeak=0
      if [ $kind = link ]; then
        printf '[ZEPH SETTINGS]\r\nBig=64\r\n' >"$GAME/MODS/JSGME.INI"
      else
        rm -f "$GAME/MODS/JSGME.INI"
      fi
      kcli list >/dev/null  # recovery, hidden folders, settings in place
      # One round of each, not timed: the first run after the mod was written meets cold
      # caches and the file system's own late work (either side, whichever runs first).
      kcli activate Big && kcli deactivate Big
      if [ $kind = link ]; then cp -al "$GAME/MODS/Big" "$WORK/big/ref"; else cp -a "$GAME/MODS/Big" "$WORK/big/ref"; fi
      rm -r "$WORK/big/ref"
      for ((r = 0; r < RUNS; r++)); do
        sync
        local t=$(now)
        /usr/bin/time -f %M -o "$WORK/peak" "$CLI" --quiet --yes -C "$GAME" activate Big
        act+=("$(elapsed "$t")")
        local p=$(cat "$WORK/peak")
        [ "$p" -gt "$peak" ] && peak=$p
        sync
        t=$(now)
        /usr/bin/time -f %M -o "$WORK/peak" "$CLI" --quiet --yes -C "$GAME" deactivate Big
        deact+=("$(elapsed "$t")")
        p=$(cat "$WORK/peak")
        [ "$p" -gt "$dpeak" ] && dpeak=$p
        sync
        t=$(now)
        if [ $kind = link ]; then cp -al "$GAME/MODS/Big" "$WORK/big/ref"; else cp -a "$GAME/MODS/Big" "$WORK/big/ref"; fi
        ref+=("$(elapsed "$t")")
        sync
        t=$(now)
        rm -r "$WORK/big/ref"
        rm_+=("$(elapsed "$t")")
      done
      local a=$(median "${act[@]}") b=$(median "${ref[@]}") d=$(median "${deact[@]}") e=$(median "${rm_[@]}")
      local refname="cp -a"
      [ $kind = link ] && refname="cp -al"
      printf '%s\tactivate (%s) vs %s\t%.3f\t%.3f\t%s\t%s\n' "$files" "$kind" "$refname" "$a" "$b" "$(ratio "$a" "$b")" "$peak"
      printf '%s\tdeactivate (%s) vs rm -r\t%.3f\t%.3f\t%s\t%s\n' "$files" "$kind" "$d" "$e" "$(ratio "$d" "$e")" "$dpeak"
    done
  done
  rm -rf "$WORK/big"
}

# $1 mods of 50 files in a game folder at $GAME; each replaces 5 game files of its own.
make_many() {
  python3 - "$GAME" "$1" <<'EOF'
import os, sys
game, mods = sys.argv[1], int(sys.argv[2])
data = b"y" * 1024
for m in range(mods):
    own = os.path.join(game, "data", "shared", "g%04d" % m)
    os.makedirs(own, exist_ok=True)
    for k in range(5):
        with open(os.path.join(own, "orig%d.dat" % k), "wb") as f:
            f.write(b"game")
    root = os.path.join(game, "MODS", "Mod%04d" % m)
    new = os.path.join(root, "data", "m%04d" % m, "sub")
    os.makedirs(new, exist_ok=True)
    os.makedirs(os.path.join(root, "data", "shared", "g%04d" % m), exist_ok=True)
    for k in range(45):
        with open(os.path.join(new, "file%d.dat" % k), "wb") as f:
            f.write(data)
    for k in range(5):
        with open(os.path.join(root, "data", "shared", "g%04d" % m, "orig%d.dat" % k), "wb") as f:
            f.write(data)
EOF
}

many() {
  local counts=("$@")
  [ ${#counts[@]} -gt 0 ] || counts=(100 250 500 1000)
  printf 'mods\tactivate_s\tper_mod_ms\tcp_loop_s\tratio\tdeactivate_all_s\tper_mod_ms\trm_restore_s\tratio\n'
  for mods in "${counts[@]}"; do
    local act=() loop=() deact=() undo=()
    for ((r = 0; r < RUNS; r++)); do
      rm -rf "$WORK/many"
      GAME=$WORK/many/game
      mkdir -p "$GAME/MODS"
      make_many "$mods"
      kcli list >/dev/null
      local names=()
      for ((m = 0; m < mods; m++)); do names+=("$(printf 'Mod%04d' "$m")"); done
      sync
      local t=$(now)
      kcli activate "${names[@]}"
      act+=("$(elapsed "$t")")
      t=$(now)
      kcli deactivate-all
      deact+=("$(elapsed "$t")")

      # The reference on a copy of the same game folder: each mod copied over it with
      # backups of what it replaces, then its files removed and the backups moved back.
      local ref=$WORK/many/ref
      rm -rf "$ref"
      mkdir -p "$ref"
      cp -a "$GAME/data" "$ref/"
      sync
      t=$(now)
      for name in "${names[@]}"; do cp -a --backup=simple --suffix=".$name" -T "$GAME/MODS/$name" "$ref"; done
      loop+=("$(elapsed "$t")")
      t=$(now)
      for name in "${names[@]}"; do
        local n=${name#Mod}
        rm -r "$ref/data/m$n"
        for k in 0 1 2 3 4; do mv "$ref/data/shared/g$n/orig$k.dat.$name" "$ref/data/shared/g$n/orig$k.dat"; done
      done
      undo+=("$(elapsed "$t")")
    done
    local a=$(median "${act[@]}") b=$(median "${loop[@]}") d=$(median "${deact[@]}") e=$(median "${undo[@]}")
    printf '%s\t%.3f\t%.2f\t%.3f\t%s\t%.3f\t%.2f\t%.3f\t%s\n' "$mods" "$a" "$(echo "$a * 1000 / $mods" | bc -l)" \
      "$b" "$(ratio "$a" "$b")" "$d" "$(echo "$d * 1000 / $mods" | bc -l)" "$e" "$(ratio "$d" "$e")"
  done
  rm -rf "$WORK/many"
}

# System calls per file: strace -c -f over korvane-cli and the reference tool.
count_calls() {
  local out=$1
  shift
  strace -f -c -o "$out" "$@" >/dev/null
  # The total line: % time, seconds, usecs/call, calls, errors, "total".
  tail -n 1 "$out" | awk '{print $4}'
}

straced() {
  local files=${1:-20000}
  rm -rf "$WORK/strace"
  GAME=$WORK/strace/game
  mkdir -p "$GAME/MODS"
  make_big_mod "$GAME/MODS/Big" "$files"
  kcli list >/dev/null
  printf 'case\tkorvane_calls_per_file\treference_calls_per_file\n'
  for kind in link copy; do
    if [ $kind = link ]; then
      printf '[ZEPH SETTINGS]\r\nBig=64\r\n' >"$GAME/MODS/JSGME.INI"
    else
      rm -f "$GAME/MODS/JSGME.INI"
    fi
    local ka=$(count_calls "$WORK/strace/k-act-$kind" "$CLI" --quiet --yes -C "$GAME" activate Big)
    local kd=$(count_calls "$WORK/strace/k-deact-$kind" "$CLI" --quiet --yes -C "$GAME" deactivate Big)
    local ra rd
    if [ $kind = link ]; then
      ra=$(count_calls "$WORK/strace/r-act-$kind" cp -al "$GAME/MODS/Big" "$WORK/strace/ref")
    else
      ra=$(count_calls "$WORK/strace/r-act-$kind" cp -a "$GAME/MODS/Big" "$WORK/strace/ref")
    fi
    rd=$(count_calls "$WORK/strace/r-deact-$kind" rm -r "$WORK/strace/ref")
    printf 'activate (%s)\t%.2f\t%.2f\n' $kind "$(echo "$ka / $files" | bc -l)" "$(echo "$ra / $files" | bc -l)"
    printf 'deactivate (%s)\t%.2f\t%.2f\n' $kind "$(echo "$kd / $files" | bc -l)" "$(echo "$rd / $files" | bc -l)"
  done
  echo "per-call tables: $WORK/strace/{k,r}-*" >&2
}

# Space used on the file system of $1, in MiB.
used_mib() { df -B1M --output=used "$1" | tail -n 1 | tr -d ' '; }

reflink() {
  local files=${1:-50} mib=${2:-8}
  rm -rf "$WORK/reflink"
  GAME=$WORK/reflink/game
  mkdir -p "$GAME/MODS/Big"
  for ((i = 0; i < files; i++)); do
    head -c $((mib * 1048576)) /dev/urandom >"$GAME/MODS/Big/file$i.dat"
  done
  sync
  kcli list >/dev/null
  printf 'case	seconds	space_used_mib
'
  local t u
  u=$(used_mib "$WORK")
  t=$(now)
  kcli activate Big
  sync
  printf 'korvane-cli activate (copy)	%.3f	%s
' "$(elapsed "$t")" "$(($(used_mib "$WORK") - u))"
  kcli deactivate Big
  for mode in always never; do
    sync
    u=$(used_mib "$WORK")
    t=$(now)
    cp -a --reflink=$mode "$GAME/MODS/Big" "$WORK/reflink/ref"
    sync
    printf 'cp -a --reflink=%s	%.3f	%s
' $mode "$(elapsed "$t")" "$(($(used_mib "$WORK") - u))"
    rm -rf "$WORK/reflink/ref"
  done
  rm -rf "$WORK/reflink"
}

case $MODE in
  big) big "$@" ;;
  many) many "$@" ;;
  strace) straced "$@" ;;
  reflink) reflink "$@" ;;
  *)
    echo "usage: $0 KORVANE_CLI WORK_DIR big|many|strace|reflink [SIZES...]" >&2
    exit 2
    ;;
esac
