# The profile walk (shots 27-29): the welcome block's message count opens the user space; its "个人" tab,
# "编辑" and "更改头像" open the head icon chooser, where an icon other than the one in use is taken.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The chooser shows its nine icons three to a row in the middle of the screen, the one in use (the
# middle one) framed; the middle row's first icon stands about 52 pixels left of it at the unit of 240.
# A tap on the chooser's title (which does nothing) makes sure it is open before its shot.
s() { echo $(($1 * unit / 240)); }
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tapon 2条" "wait 3000" "page 11"
  printf '%s\n' "tapon 个人" "wait 2000" "tapon 编辑" "wait 1000" "page 11" "shot 27-profile-edit.png"
  printf '%s\n' "tapon 更改头像" "wait 1000" "page 11" "tapon 请选择头像" "shot 28-head-icons.png"
  printf '%s\n' "tap $((w / 2 - $(s 52))) $((h / 2 + $(s 8)))" "wait 1000" "page 11" "shot 29-head-icon-taken.png" quit
} >"$work/profile-$size.txt"
LECTORIA_SCRIPT="$work/profile-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
