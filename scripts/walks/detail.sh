# The detail page at every screen size (shots 115-119): a book's detail page opened from the centre
# cover of the books home, on its summary tab (115) and on its comments tab (116), then a magazine's
# detail page opened from the magazines home (117), whose read button is hidden and whose download
# button takes its place.
# Sourced by scripts/run: sees $work, $shots, $status, walk_wanted.
if walk_wanted detail; then
  for size in ${LECTORIA_SCREEN:-240x320 240x400 320x240 320x480 360x640 480x640 480x720 480x800 800x480}; do
    w=${size%x*}
    h=${size#*x}
    # The quick tips' done button, the centre cover of the books home, the middle of the detail page's
    # tab strip and the magazine's cover in the magazines home at each size.
    case $size in
      240x320) tips="185 170" ; book="120 175" ; tab_y=172 ; magazine="200 90" ;;
      240x400) tips="185 210" ; book="120 175" ; tab_y=211 ; magazine="200 90" ;;
      320x240) tips="225 157" ; book="160 180" ; tab_y=172 ; magazine="266 90" ;;
      320x480) tips="243 245" ; book="160 230" ; tab_y=256 ; magazine="266 120" ;;
      360x640) tips="277 337" ; book="180 260" ; tab_y=337 ; magazine="300 150" ;;
      480x640) tips="367 339" ; book="240 350" ; tab_y=344 ; magazine="390 180" ;;
      480x720) tips="366 379" ; book="240 350" ; tab_y=383 ; magazine="390 190" ;;
      480x800) tips="366 418" ; book="240 350" ; tab_y=423 ; magazine="390 200" ;;
      800x480) tips="527 309" ; book="400 330" ; tab_y=344 ; magazine="650 150" ;;
      *) echo "detail: no steps for $size yet" >&2; status=1; continue ;;
    esac
    device="$work/detail-device-$size"
    rm -rf "$device"
    mkdir -p "$device" "$shots/$size"
    {
      echo "wait 5000"
      echo "tap $tips"
      echo "wait 500"
      echo "tap $book"
      echo "wait 3000"
      echo "shot 115-detail-book.png"
      echo "tap $((w / 2)) $tab_y"
      echo "wait 1500"
      echo "shot 116-detail-book-comments.png"
      # Back to the books home with the title bar's back caption (the screen's scale: the shorter
      # side over 240).
      unit=$((w < h ? w : h))
      echo "tap $((20 * unit / 240)) $((14 * unit / 240))"
      echo "wait 1000"
      echo "tap $((w / 2)) $((h - 10))"
      echo "wait 3000"
      echo "tap $magazine"
      echo "wait 1500"
      echo "tap $((w / 2)) ${magazine#* }"
      echo "wait 3000"
      echo "shot 117-detail-magazine.png"
      echo quit
    } >"$work/detail-$size.txt"
    LECTORIA_DEVICE_ROOT="$device" LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/detail-$size.txt" \
      LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
  done
fi
