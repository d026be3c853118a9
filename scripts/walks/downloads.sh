# The download walk at 240x320 and 480x800, on a device root of its own and a portal whose package
# books stop halfway for a while: the author page of the books channel's first book, the book
# 纸船与河流 there, its download button (90-detail), the running download (91-queue), the book in
# "已下载" (92-shelf), the bookshelf's other lists (95-98: recent reading, my bookmarks, favourites,
# orders), back to "下载" and the book opened on the reading page (93-reading); then, with the walk's
# portal stopped, the program starts offline and lists the book on its offline home page (94-offline).
# Sourced by scripts/run.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  case $size in
    # tips' done button | centre cover | details tab | author row | the book on the author page |
    # download button | first row of "已下载" | tabs 书签, 下载, 收藏, 订购 | second sub-tab
    240x320) steps="185 170|120 175|30 167|60 192|50 192|182 136|60 103|48 14|96 14|144 14|192 14|180 41" ;;
    480x800) steps="366 418|240 350|60 410|120 462|84 385|368 333|120 206|96 28|192 28|288 28|384 28|360 82" ;;
    *) echo "downloads: no steps for $size yet" >&2; status=1; continue ;;
  esac
  IFS='|' read -r tips cover details author book download row marks loads favs orders sub2 <<<"$steps"
  root="$work/downloads-$size"
  mkdir -p "$root" "$shots/$size"
  bash scripts/install-skins build/release "$root" >/dev/null
  start_walk_portal durl "$size" --slow-books 6000 || { status=1; continue; }
  printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $cover" "wait 3000" "tap $details" "wait 500" \
    "tap $author" "wait 3000" "tap $book" "wait 3000" "shot 90-detail.png" "tap $download" "wait 2500" \
    "shot 91-queue.png" "wait 8000" "shot 92-shelf.png" "tap $marks" "wait 3000" "shot 95-recent.png" \
    "tap $sub2" "wait 3000" "shot 96-bookmarks.png" "tap $favs" "wait 3000" "shot 97-favourites.png" \
    "tap $orders" "wait 3000" "shot 98-orders.png" "tap $loads" "wait 1000" "tap $row" "wait 3000" \
    "shot 93-reading.png" quit \
    >"$work/downloads-$size.txt"
  LECTORIA_PORTAL="$durl" LECTORIA_DEVICE_ROOT="$root" LECTORIA_SCREEN=$size \
    LECTORIA_SCRIPT="$work/downloads-$size.txt" LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
  # The portal goes away: the sign-on gives up and the offline home page lists the downloaded book.
  stop_walk_portals
  printf '%s\n' "wait 12000" "shot 94-offline.png" quit >"$work/downloads-offline-$size.txt"
  LECTORIA_PORTAL="$durl" LECTORIA_DEVICE_ROOT="$root" LECTORIA_SCREEN=$size \
    LECTORIA_SCRIPT="$work/downloads-offline-$size.txt" LECTORIA_SHOTS="$shots/$size" build/release/lectoria ||
    status=$?
done
