# The comic walk (shots 60-64) at 240x320 and 480x800 (also 320x240 and 800x480 when LECTORIA_SCREEN names
# them), on a device root of its own: the comics channel from the bottom bar, the comic 猫咪侦探社 from its
# centre cover, its detail page's "马上阅读" opens the comic reading page, which streams the chapter from
# the portal by byte ranges; four lower taps move through the first page's frames and the fifth turns the
# page (a shot in the middle of its transition); then the title bar's menu.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  case $size in
    240x320) steps="185 170|120 100|100 133" ;;
    480x800) steps="366 418|240 200|208 333" ;;
    320x240) steps="225 157|160 100|112 142" ;;
    800x480) steps="527 309|400 200|224 284" ;;
    *) echo "comic: no steps for $size yet" >&2; status=1; continue ;;
  esac
  IFS='|' read -r tips cover read <<<"$steps"
  w=${size%x*}
  h=${size#*x}
  root="$work/comic-$size"
  mkdir -p "$root" "$shots/$size"
  bash scripts/install-skins build/release "$root" >/dev/null
  start_walk_portal comic_portal "$size"
  {
    printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $((w * 3 / 10)) $((h - 10))" "wait 3000" "shot 60-comics.png"
    printf '%s\n' "tap $cover" "wait 3000" "shot 61-comic-detail.png" "tap $read" "wait 3000" "shot 62-comic-page.png"
    for _ in 1 2 3 4; do printf '%s\n' "tap $((w / 2)) $((h * 3 / 4))" "wait 1750"; done
    printf '%s\n' "tap $((w / 2)) $((h * 3 / 4))" "wait 250" "shot 63-comic-transition.png" "wait 1500"
    printf '%s\n' "tap $((w / 2)) 4" "wait 500" "shot 64-comic-menu.png" quit
  } >"$work/comic-$size.txt"
  LECTORIA_PORTAL="$comic_portal" LECTORIA_DEVICE_ROOT="$root" LECTORIA_SCREEN=$size \
    LECTORIA_SCRIPT="$work/comic-$size.txt" LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
done
