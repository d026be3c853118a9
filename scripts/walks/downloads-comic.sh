# The comic download walk at 240x320 and 480x800, on a device root of its own: the comics channel, the
# comic 猫咪侦探社 from its centre cover, a chapter's "[下载]" link in its details (at 240x320 after the
# details were pushed up), the downloaded chapter in the bookshelf's "已下载" (99-comic-shelf), and a tap
# on it opening it in the comic viewer (99-comic-opened). Sourced by scripts/run.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  case $size in
    # tips' done button | comics channel | centre cover | push the details up (or nothing) |
    # the chapter's "[下载]" | first row of "已下载"
    240x320) steps="185 170|72 310|120 100|drag 120 300 120 200|178 266|60 103" ;;
    480x800) steps="366 418|144 790|240 200|wait 1|380 714|120 206" ;;
    *) continue ;;
  esac
  IFS='|' read -r tips channel cover push link row <<<"$steps"
  root="$work/downloads-comic-$size"
  mkdir -p "$root" "$shots/$size"
  bash scripts/install-skins build/release "$root" >/dev/null
  start_walk_portal comic_dl_portal "$size" || { status=1; continue; }
  printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $channel" "wait 3000" "tap $cover" "wait 3000" "$push" \
    "wait 1000" "tap $link" "wait 5500" "shot 99-comic-shelf.png" "tap $row" "wait 3000" "shot 99-comic-opened.png" \
    quit >"$work/downloads-comic-$size.txt"
  LECTORIA_PORTAL="$comic_dl_portal" LECTORIA_DEVICE_ROOT="$root" LECTORIA_SCREEN=$size \
    LECTORIA_SCRIPT="$work/downloads-comic-$size.txt" LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
  # The chapter is on the shelf as a finished download.
  ls "$root"/books/M2001*.kyt >/dev/null 2>&1 || { echo "run: the comic walk at $size downloaded no chapter" >&2; status=1; }
  stop_walk_portals
done
