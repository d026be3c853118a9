#!/usr/bin/env bash
# The main job's start-up walk, run with HOME pointed at an empty folder, keeps everything it writes in
# its own temporary folder: no data folder of the program appears under HOME (caches of system
# libraries such as fontconfig's may), and the device root it walked on is readable by the user only.
# Usage: run_walk_home_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
bin=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'chmod -R u+rwX "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/tmp"
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u LECTORIA_DEVICE_ROOT -u XDG_DATA_HOME -u LECTORIA_PORTAL \
  -u LECTORIA_SCRIPT -u LECTORIA_SHOTS -u LECTORIA_PORTAL_SCENARIO HOME="$tmp/home" TMPDIR="$tmp/tmp" \
  LECTORIA_RUN_BUILD="$bin" LECTORIA_WALK=startup LECTORIA_SCREEN=240x320 \
  bash "$src/scripts/run" >"$tmp/out" 2>&1; then
  echo "FAIL: the start-up walk failed:"
  cat "$tmp/out"
  exit 1
fi
left=$(cd "$tmp/home" && find . -mindepth 1 -not -path ./.cache -not -path './.cache/*')
if [ -n "$left" ]; then
  echo "FAIL: the walk wrote under HOME:"
  echo "$left"
  exit 1
fi
run=$(echo "$tmp"/tmp/lectoria-run-*)
for shot in 01-splash.png 03-books.png; do
  [ -s "$run/shots/240x320/$shot" ] || { echo "FAIL: no $shot"; cat "$tmp/out"; exit 1; }
done
open=$(find "$run/roots" -perm /077 | head -n 5)
if [ -n "$open" ]; then
  echo "FAIL: readable by others in the walk's device root:"
  echo "$open"
  exit 1
fi
grep -q '^  startup  *[0-9]' "$tmp/out" || { echo "FAIL: no table row for the walk"; cat "$tmp/out"; exit 1; }
echo "ok"
