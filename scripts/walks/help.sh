# The help walk (shots 100-101) at every size: the main menu's "帮助" opens the help index, whose first
# entry opens its help text.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build, $tips.
# The main menu stands on the bottom bar: its "帮助" button keeps its distance from the bottom (58 pixels
# at 240x320) in the screen's unit.
help_at="$((80 * unit / 240)) $((h - 58 * unit / 240))"
# The landscape menus are laid out on their own.
case $size in
  320x240) help_at="122 182" ;;
  800x480) help_at="625 363" ;;
esac
entry_at="$((w / 2)) $((${help_entry_y:-45} * unit / 240))"
{
  printf '%s\n' "wait 5000" "tap $tips" "wait 500" "page 7" "tap $((w * 9 / 10)) $((h - 10))" "wait 300"
  printf '%s\n' "tap $help_at" "wait 1000" "page 17" "shot 100-help.png"
  printf '%s\n' "tap $entry_at" "wait 1000" "page 40" "shot 101-help-content.png" quit
} >"$work/help-$size.txt"
LECTORIA_SCRIPT="$work/help-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
