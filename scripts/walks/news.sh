# The detail road of the books home (shots 30-33) at every size: a book's detail page from the centre
# cover, its comments tab, its author from the details tab, back to the channel; at 240x320 and
# 480x800 also down to the news block and its first news page.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The centre cover of the books home (on landscape screens the bottom bar covers its lower part).
book="$((w / 2)) $((160 * unit / 240))"
# Drags down to the news block and its first news item, where known.
case $size in
  240x320) news="7 60 165" ;;
  480x800) news="5 120 520" ;;
  *) news="" ;;
esac
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tap $book" "wait 3000" "page 10" "shot 30-detail.png"
  printf '%s\n' "tapon 评论" "wait 500" "page 10" "shot 31-comments.png"
  printf '%s\n' "tapon 摘要" "wait 500" "tapon [作者]" "wait 3000"
  printf '%s\n' "page 49" "shot 32-author.png" "tapon <<" "wait 500" "page 10" "tapon <<图书" "wait 500" "page 7"
  if [ -n "$news" ]; then
    set -- $news
    for _ in $(seq 1 "$1"); do printf 'drag 2 %s 2 %s\nwait 800\n' $((h * 7 / 10)) $((h * 3 / 10)); done
    printf '%s\n' "tap $2 $3" "wait 3000" "page 22" "shot 33-news.png"
  fi
  echo quit
} >"$work/news-$size.txt"
LECTORIA_SCRIPT="$work/news-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
