# The content walk (shots 34-38) at every size: down the books home to the rank block and its "more",
# the rank page with the block's rank type chosen (34), the tenth row's "more" with the whole ranking
# (35), a ranked book's detail page with its menu open (36) and its related tab (37), then back to the
# rank page and its comics tab, whose sub-catalogues are asked from the portal (38).
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The lists of these pages are laid out in the screen's unit (its shorter side; 240 on the smallest
# screens) from their top, and a drag moves a list by the pen's way: the rank block's last row lies 779
# pixels down the books home at 240 (it is scrolled into the middle of the screen), and the rank page's
# tenth row 333 pixels down its page (on the list's bottom once the list is dragged to its end). Their
# "more" buttons stand at the rows' right edge, the rank page's at the row's top.
# Drags start at the left edge, where no link lies, and stay between the top tabs and the bottom bar.
scroll_list() {
  local left=$1 len=$((h - 100 * unit / 240)) y0=$((h - 56 * unit / 240)) d
  while [ "$left" -gt 0 ]; do
    d=$((left < len ? left : len))
    printf '%s\n' "drag 3 $y0 3 $((y0 - d))" "wait 800"
    left=$((left - d))
  done
}
more_x=$((w - 6 * unit / 240))
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "page 7"
  scroll_list $((779 * unit / 240 - h / 2))
  printf '%s\n' "taprow $more_x 0 5.风筝少年" "wait 3000" "page 12" "shot 34-rank.png"
  scroll_list $((333 * unit / 240))
  printf '%s\n' "taprow $more_x $((-8 * unit / 240)) 10.竹影记之二" "wait 3000" "page 13" "shot 35-rank-content.png"
  printf '%s\n' "tapon 3.晨雾记之三" "wait 3000" "page 10" "tapon 菜单" "wait 500" "shot 36-detail-menu.png"
  # A tap below the menu closes it.
  printf '%s\n' "tap $((w / 2)) $((h - 30 * unit / 240))" "wait 500" "tapon 推荐" "wait 500" "page 10"
  printf '%s\n' "shot 37-detail-related.png"
  printf '%s\n' "tapon 返回" "wait 800" "page 13" "tapon 排行" "wait 800" "page 12" "tapon 漫画" "wait 3000"
  printf '%s\n' "page 12" "shot 38-rank-comics.png" quit
} >"$work/content-$size.txt"
LECTORIA_SCRIPT="$work/content-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
