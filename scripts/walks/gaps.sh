# The walk of the roads joined last (shots 110-114) at every size: a magazine downloaded from its detail
# page opens from the bookshelf; swiping past its last page shows the end menu with the issue before it,
# which is downloaded onto the bookshelf. On a second run the magazine's reading menu offers comments,
# recommending and the summary, which opens its detail page.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The shelf at the top of the magazines channel: its covers stand 100 pixels down at 240 in the screen's
# unit (its shorter side), the centre one in the middle and the next one three tenths of the width to
# its right; the first tap brings that cover to the middle, a tap there opens it.
cover_y=$((100 * unit / 240))
open_magazine() {
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tap $((w / 2)) $((h - 10))" "wait 3000" "page 42"
  printf '%s\n' "tap $((w * 4 / 5)) $cover_y" "wait 1500" "tap $((w / 2)) $cover_y" "wait 3000" "page 10"
  printf '%s\n' "tapon 订购下载" "wait 6000" "page 8" "tapnth 1 城市生活" "wait 4000" "page 0"
}
for part in end menu; do
  # A device root of its own for each run: nothing downloaded before.
  device="$work/gaps-device-$part-$size"
  rm -rf "$device"
  mkdir -p "$device"
  cp -r "$LECTORIA_DEVICE_ROOT/." "$device/"
  {
    open_magazine
    if [ "$part" = end ]; then
      echo "shot 110-gaps-magazine.png"
      for _ in 1 2 3 4; do printf '%s\n' "drag $((w * 3 / 4)) $((h / 2)) $((w / 8)) $((h / 2))" "wait 2500"; done
      printf '%s\n' "shot 111-gaps-end-menu.png" "tapon 2024年第2期" "wait 4000" "page 8"
      echo "shot 112-gaps-issue-download.png"
    else
      printf '%s\n' "tap $((w / 2)) 4" "wait 800" "page 0" "shot 113-gaps-magazine-menu.png"
      printf '%s\n' "tapon 摘要" "wait 3000" "page 10" "shot 114-gaps-summary.png"
    fi
    echo quit
  } >"$work/gaps-$part-$size.txt"
  LECTORIA_DEVICE_ROOT="$device" LECTORIA_SCRIPT="$work/gaps-$part-$size.txt" LECTORIA_SHOTS="$shots/$size" \
    "$build/lectoria" || status=$?
done
