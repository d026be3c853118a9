# The detail road of the books home (shots 30-33) at every size: a book's detail page from the centre
# cover, its comments tab, its author from the details tab, back to the channel, then down to the news
# block and its first news page.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The centre cover of the books home (on landscape screens the bottom bar covers its lower part).
book="$((w / 2)) $((160 * unit / 240))"
# The books home is laid out in the screen's unit from its top and a drag moves it by the pen's way:
# the news block's first item, "春季阅读季开幕", lies about 1060 pixels down at 240; it is scrolled into
# the middle of the screen by drags that start at the left edge, where no link lies.
scroll_home() {
  local left=$(($1 * unit / 240 - h / 2)) len=$((h - 100 * unit / 240)) y0=$((h - 56 * unit / 240)) d
  while [ "$left" -gt 0 ]; do
    d=$((left < len ? left : len))
    printf '%s\n' "drag 3 $y0 3 $((y0 - d))" "wait 800"
    left=$((left - d))
  done
}
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tap $book" "wait 3000" "page 10" "shot 30-detail.png"
  printf '%s\n' "tapon 评论" "wait 500" "page 10" "shot 31-comments.png"
  printf '%s\n' "tapon 摘要" "wait 500" "tapon [作者]" "wait 3000"
  printf '%s\n' "page 49" "shot 32-author.png" "tapon <<" "wait 500" "page 10" "tapon <<图书" "wait 500" "page 7"
  scroll_home 1060
  printf '%s\n' "tapon 春季阅读季开幕" "wait 3000" "page 22" "shot 33-news.png"
  echo quit
} >"$work/news-$size.txt"
LECTORIA_SCRIPT="$work/news-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
