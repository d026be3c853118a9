# The introduction walk (shots 102-103) at every size: a book's detail page from the centre cover of the
# books home; on its summary tab the "[查看简介]" row opens the introduction page (102); back on the
# detail page its related tab's "同系列" rows end in a "more" button that opens the series page (103).
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The centre cover stands 175 pixels down the books home at 240 in the screen's unit (its shorter side).
# The detail page's tab list may show only a row or two under its tabs (landscape screens): a drag from
# its second row (away from the scroll bar at the right edge, which takes a press as a jump) up by two
# or three rows brings the rows wanted into view. The series' "more" stands at the right edge of its
# last row, at the row's top.
drag_rows() { echo "drag $((w / 3)) $((h - 36 * unit / 240)) $((w / 3)) $((h - (36 + $1 * 24) * unit / 240))"; }
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tap $((w / 2)) $((175 * unit / 240))" "wait 3000" "page 10"
  printf '%s\n' "tapon 摘要" "wait 500" "$(drag_rows 3)" "wait 500" "tapon [查看简介]" "wait 2000"
  printf '%s\n' "page 50" "shot 102-introduction.png" "tapon <<" "wait 1000" "page 10"
  printf '%s\n' "tapon 推荐" "wait 500" "$(drag_rows 2)" "wait 500" "taprow $((w - 6 * unit / 240)) $((-6 * unit / 240)) 山间小屋的秋天"
  printf '%s\n' "wait 2000" "page 28" "shot 103-series.png" quit
} >"$work/introduction-$size.txt"
LECTORIA_SCRIPT="$work/introduction-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
