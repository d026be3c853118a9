# The comic walk (shots 60-64) at every size: the comics channel from the bottom bar, the comic 猫咪侦探社
# from its centre cover, its detail page's "马上阅读" opens the comic's chapter catalogue, whose first
# chapter opens the comic reading page, which streams the chapter from the portal by byte ranges; four
# lower taps move through the first page's frames and the fifth turns the page (a shot in the middle of
# its transition); then the title bar's menu (an icon grid) and its settings button; back on the comic,
# the title bar's first caption goes back to the catalogue, where the charged second chapter opens the
# fee page.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The bottom bar's five equal tabs (comics the second); the centre cover of the shelf at the top of the
# channel stands 100 pixels down at 240 in the screen's unit (its shorter side).
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tap $((w * 3 / 10)) $((h - 10))" "wait 3000" "page 41"
  printf '%s\n' "shot 60-comics.png" "tap $((w / 2)) $((100 * unit / 240))" "wait 3000" "page 10"
  printf '%s\n' "shot 61-comic-detail.png" "tapon 马上阅读" "wait 3000" "page 6" "shot 61-comic-catalogue.png"
  printf '%s\n' "tapon 第1话 开张大吉" "wait 3000" "page 24" "shot 62-comic-page.png"
  for _ in 1 2 3 4; do printf '%s\n' "tap $((w / 2)) $((h * 3 / 4))" "wait 1750"; done
  printf '%s\n' "tap $((w / 2)) $((h * 3 / 4))" "wait 250" "shot 63-comic-transition.png" "wait 1500"
  printf '%s\n' "tap $((w / 2)) 4" "wait 500" "page 24" "shot 64-comic-menu.png"
  # The menu's settings button opens the settings page.
  printf '%s\n' "tapon 设置" "wait 2000" "page 14" "shot 64b-comic-menu-settings.png" "key back" "wait 1000" "page 24"
  printf '%s\n' "tap $((w / 2)) 4" "wait 500" "tapon <<目录" "wait 1500" "page 6" "tapon 第2话 雨夜的铃声" "wait 3000"
  printf '%s\n' "page 29" "shot 64-comic-fee.png" quit
} >"$work/comic-$size.txt"
LECTORIA_SCRIPT="$work/comic-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
