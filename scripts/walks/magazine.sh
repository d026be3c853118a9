# The magazine walk (shots 65-69) at every size: from the magazines channel (the bottom bar's middle
# tab) a magazine's cover opens its detail page, whose "订购下载" downloads it onto the bookshelf; the
# finished magazine, the newest of the downloaded list, opens on the magazine reading page; the zoom
# picture opened and closed, the video hot spot tapped (the video bar shows; without LECTORIA_PLAYER it
# says that videos are not played here) and the bar closed with its return button, the text hot spot
# tapped (the page moves up until its text shows), the page turned with a leftward swipe, and the title
# bar's menu.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The shelf at the top of the channel: its covers stand 100 pixels down at 240 in the screen's unit (its
# shorter side), the centre one in the middle and the next one three tenths of the width to its right;
# the first tap brings that cover to the middle, a tap there opens it.
cover_y=$((100 * unit / 240))
# The page box the magazine's pages are drawn in: as wide as a portrait screen and a third taller, or as
# high as a landscape screen and three quarters as wide, in its middle. The demo page's hot spots (a
# text, a video and a zoom picture) lie in its left two thirds, one under the other.
if [ "$w" -lt "$h" ]; then
  bw=$w bh=$((w * 4 / 3)) bx=0
else
  bw=$((h * 3 / 4)) bh=$h bx=$(((w - bw) / 2))
fi
spot_x=$((bx + bw / 2))
text_y=$((bh / 4)) video_y=$((bh / 2)) zoom_y=$((bh * 3 / 4))
{
  printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "tap $((w / 2)) $((h - 10))" "wait 3000" "page 42"
  printf '%s\n' "tap $((w * 4 / 5)) $cover_y" "wait 1500" "tap $((w / 2)) $cover_y" "wait 3000" "page 10"
  printf '%s\n' "tapon 订购下载" "wait 6000" "page 8" "tapnth 1 城市生活" "wait 4000" "page 0"
  printf '%s\n' "shot 65-magazine-page.png" "tap $spot_x $zoom_y" "wait 1500" "shot 67-magazine-zoom.png"
  # A tap closes the picture.
  printf '%s\n' "tap $((w / 2)) $((h / 2))" "wait 1000" "tap $spot_x $video_y" "wait 1500"
  printf '%s\n' "shot 67b-magazine-video.png"
  # The message that no player plays videos stays three seconds and takes the next tap: let it go.
  # Without a player the video bar opens with its return button selected: the select key presses it.
  # The text hot spot last: it moves the page up until its text shows.
  printf '%s\n' "key select" "wait 3000" "tap $spot_x $text_y" "wait 1500" "page 0" "shot 66-magazine-hotspot.png"
  printf '%s\n' "drag $((bx + bw * 3 / 4)) $((h / 2)) $((bx + bw / 8)) $((h / 2))" "wait 3000" "page 0"
  printf '%s\n' "shot 69-magazine-turned.png"
  # The strip at the top opens the title bar with its menu grid.
  printf '%s\n' "tap $((w / 2)) 4" "wait 500" "page 0" "shot 68-magazine-menu.png" quit
} >"$work/magazine-$size.txt"
LECTORIA_SCRIPT="$work/magazine-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
