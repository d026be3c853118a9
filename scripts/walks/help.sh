# The help walk (shots 100-101) at every size: the main menu's "帮助" opens the help index, whose first
# entry, "如何找书", opens its help text.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The main menu opens from the bottom bar's last tab.
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "page 7" "tap $((w * 9 / 10)) $((h - 10))" "wait 300"
  printf '%s\n' "tapon 帮助" "wait 1000" "page 17" "shot 100-help.png"
  printf '%s\n' "tapon 如何找书" "wait 1000" "page 40" "shot 101-help-content.png" quit
} >"$work/help-$size.txt"
LECTORIA_SCRIPT="$work/help-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
