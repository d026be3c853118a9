# The download walk (shots 90-98), on the job's device root and a portal of its own whose package books
# stop halfway for a while: the author page of the books channel's first book, the book 纸船与河流
# there, its download button (90-detail), the running download (91-queue), the book in "已下载"
# (92-shelf), the bookshelf's other lists (95-98: recent reading, my bookmarks, favourites, orders),
# back to "下载" and the book opened on the reading page (93-reading); then, with the walk's portals
# stopped, the program starts offline and lists the book on its offline home page (94-offline).
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
if [ -n "${LECTORIA_PORTAL_GIVEN:-}" ]; then
  echo "downloads: needs a local portal whose books download slowly, not $LECTORIA_PORTAL_GIVEN" >&2
  status=1
  return 0
fi
start_walk_portal durl "$size" --slow-books 6000 || { status=1; return 0; }
# The books channel's centre cover (its top is 135 pixels down at the unit of 240, and on landscape
# screens the bottom bar covers its lower part).
cover="$((w / 2)) $((160 * unit / 240))"
cat >"$work/downloads-$size.txt" <<SCRIPT
wait 5000
tapon 完成
wait 500
tap $cover
wait 3000
page 10
tapon 摘要
wait 500
tapon [作者]
wait 3000
page 49
tapon 纸船与河流
wait 3000
page 10
shot 90-detail.png
tapon 下载全书
wait 2500
page 8
shot 91-queue.png
wait 8000
shot 92-shelf.png
tapon 书签
wait 3000
shot 95-recent.png
tapon 我的书签
wait 3000
shot 96-bookmarks.png
tapon 收藏
wait 3000
shot 97-favourites.png
tapon 订购
wait 3000
shot 98-orders.png
tapon 下载
wait 1000
tapon 纸船与河流
wait 3000
page 46
shot 93-reading.png
quit
SCRIPT
LECTORIA_PORTAL="$durl" LECTORIA_SCRIPT="$work/downloads-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" ||
  status=$?
# The portals go away: the sign-on gives up and the offline home page lists the downloaded book.
stop_walk_portals
printf '%s\n' "wait 12000" "shot 94-offline.png" quit >"$work/downloads-offline-$size.txt"
LECTORIA_PORTAL="$durl" LECTORIA_SCRIPT="$work/downloads-offline-$size.txt" LECTORIA_SHOTS="$shots/$size" \
  "$build/lectoria" || status=$?
