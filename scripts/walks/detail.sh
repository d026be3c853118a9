# The detail page at every screen size (shots 115-117): a book's detail page opened from the centre
# cover of the books home, on its summary tab (115) and on its comments tab (116), then a magazine's
# detail page opened from the magazines home (117), whose read button is hidden and whose download
# button takes its place.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The books channel's centre cover (on landscape screens the bottom bar covers its lower part); the
# shelf at the top of the magazines channel, whose covers stand 100 pixels down at 240 in the screen's
# unit: the first tap brings the cover right of the middle one to the middle, a tap there opens it.
cover_y=$((100 * unit / 240))
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tap $((w / 2)) $((160 * unit / 240))" "wait 3000" "page 10"
  printf '%s\n' "shot 115-detail-book.png" "tapon 评论" "wait 1500" "page 10" "shot 116-detail-book-comments.png"
  printf '%s\n' "tapon <<图书" "wait 1000" "page 7" "tap $((w / 2)) $((h - 10))" "wait 3000" "page 42"
  printf '%s\n' "tap $((w * 4 / 5)) $cover_y" "wait 1500" "tap $((w / 2)) $cover_y" "wait 3000" "page 10"
  printf '%s\n' "shot 117-detail-magazine.png" quit
} >"$work/detail-$size.txt"
LECTORIA_SCRIPT="$work/detail-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
