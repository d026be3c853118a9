# The book recommendation walk (shot 106) at every size: the books home's last-reading row opens the
# online book 雾港夜航; its reading menu's "目录" lists the chapters, whose last, "第四章 回航", has no
# chapter after it: on its last page the page bar offers "预订后续章节" (the book is not finished), which
# asks the portal for recommendations and shows them on the book recommendation page.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The reading menu opens from the title bar at the top. On a landscape screen it shows seven of its
# eight entries, and a tap on the lowest ("目录") first scrolls it up by one.
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 1500" "page 7" "tapon 雾港夜航" "wait 3000" "page 46"
  printf '%s\n' "tap $((w / 2)) 4" "wait 500" "tapon 目录" "wait 500"
  if [ "$w" -gt "$h" ]; then printf '%s\n' "tapon 目录" "wait 500"; fi
  printf '%s\n' "wait 2500" "page 6" "tapon 第四章 回航" "wait 3000" "page 46" "tapon 预订后续章节" "wait 3000"
  printf '%s\n' "page 31" "shot 106-book-recommend.png" quit
} >"$work/recommend-$size.txt"
LECTORIA_SCRIPT="$work/recommend-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
