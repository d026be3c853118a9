# The profile walk (shots 27-29): the welcome block's message count opens the user space; its "个人" tab,
# "编辑" and "更改头像" open the head icon chooser, whose second icon is taken.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build, $tips.
# The message count, the "个人" tab, "编辑" and "更改头像", in the screen's unit from the top; the
# chooser's second icon stands in the middle of the screen.
s() { echo $(($1 * unit / 240)); }
case $size in
  240x320) badge="198 68" ;;
  480x800) badge="370 137" ;;
  *) badge="$((w - $(s 42))) $(s 68)" ;;
esac
{
  printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $badge" "wait 3000" "page 11"
  printf '%s\n' "tap $((w * 4 / 5)) $(s 14)" "wait 2000" "tap $(s 36) $(s 44)" "wait 1000" "shot 27-profile-edit.png"
  printf '%s\n' "tap $(s 133) $(s 122)" "wait 1000" "page 11" "shot 28-head-icons.png"
  printf '%s\n' "tap $((w / 2)) $((h / 2))" "wait 1000" "shot 29-head-icon-taken.png" quit
} >"$work/profile-$size.txt"
LECTORIA_SCRIPT="$work/profile-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
