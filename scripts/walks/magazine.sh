# The magazine walk (shots 65-69): from the magazines channel (the bottom bar's middle tab) a magazine's
# cover opens its detail page, whose download button downloads it onto the bookshelf; the finished
# magazine, the newest of the downloaded list, opens on the magazine reading page; a hot spot is tapped,
# the zoom picture opened and closed, the video hot spot tapped (the video bar shows; without
# LECTORIA_PLAYER it says that videos are not played here) and the bar closed with its return button,
# the page text scrolled into view, and the page turned with a leftward swipe.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  w=${size%x*}
  h=${size#*x}
  mkdir -p "$shots/$size"
  # The quick tips' done button, the magazine's cover in the channel's shelf, the detail page's download
  # button and the first row of the bookshelf's downloaded list at each size.
  case $size in
    240x320) tips="185 170" ; cover="200 90" ; read="105 133" ; row="60 105" ;;
    240x400) tips="185 210" ; cover="200 90" ; read="112 175" ; row="60 105" ;;
    320x240) tips="225 157" ; cover="266 90" ; read="112 142" ; row="60 105" ;;
    360x640) tips="277 337" ; cover="300 150" ; read="157 265" ; row="80 155" ;;
    480x800) tips="366 418" ; cover="390 200" ; read="208 333" ; row="100 205" ;;
    800x480) tips="527 309" ; cover="650 150" ; read="224 284" ; row="100 205" ;;
    *) echo "magazine: no steps for $size yet" >&2; status=1; continue ;;
  esac
  # The page's hot spots (the demo page is laid out in the page box: 240x320, or 480x640 at x 0).
  bw=240; bh=320; bx=0
  case $size in
    480x*) bw=480; bh=640 ;;
    360x640) bw=360; bh=480 ;;
    800x480) bw=360; bh=480; bx=220 ;;
  esac
  text_spot="$((bx + 60 * bw / 120)) $((40 * bh / 160))"
  # On a landscape 320x240 screen the page runs past the bottom: the zoom spot is tapped where it shows.
  zoom_y=$((120 * bh / 160))
  [ "$zoom_y" -lt $((h - 30)) ] || zoom_y=$((h - 30))
  zoom_spot="$((bx + 60 * bw / 120)) $zoom_y"
  video_spot="$((bx + 60 * bw / 120)) $((80 * bh / 160))"
  # Without a player the video bar opens with its return button selected: the select key presses it.
  close_video="key select"
  {
    echo "wait 5000"
    echo "tap $tips"
    echo "wait 500"
    echo "tap $((w / 2)) $((h - 10))"
    echo "wait 3000"
    # The first tap brings the cover to the middle of the shelf, a tap there opens it.
    echo "tap $cover"
    echo "wait 1500"
    echo "tap $((w / 2)) ${cover#* }"
    echo "wait 3000"
    echo "tap $read"
    echo "wait 6000"
    echo "tap $row"
    echo "wait 4000"
    echo "shot 65-magazine-page.png"
    echo "tap $text_spot"
    echo "wait 1500"
    echo "shot 66-magazine-hotspot.png"
    echo "tap $zoom_spot"
    echo "wait 1500"
    echo "shot 67-magazine-zoom.png"
    # A tap closes the picture; a tap in the lower half beside the hot spots scrolls the page text up.
    echo "tap $((w / 2)) $((h / 2))"
    echo "wait 1000"
    echo "tap $video_spot"
    echo "wait 1500"
    echo "shot 67b-magazine-video.png"
    # The message that no player plays videos stays three seconds and takes the next tap: let it go.
    echo "$close_video"
    echo "wait 3000"
    echo "tap $((bx + bw - 20)) $((h * 3 / 4 < h - 50 ? h * 3 / 4 : h - 50))"
    echo "wait 1000"
    echo "shot 68-magazine-text.png"
    echo "drag $((bx + bw * 3 / 4)) $((h / 2)) $((bx + bw / 8)) $((h / 2))"
    echo "wait 3000"
    echo "shot 69-magazine-turned.png"
    echo quit
  } >"$work/magazine-$size.txt"
  LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/magazine-$size.txt" LECTORIA_SHOTS="$shots/$size" \
    build/release/lectoria || status=$?
done
