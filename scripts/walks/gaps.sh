# The walk of the roads joined last (shots 110-119): a magazine downloaded from its detail page opens
# from the bookshelf; swiping past its last page shows the end menu with the issue before it, which is
# downloaded onto the bookshelf. On a second run the magazine's reading menu offers comments,
# recommending and the summary, which opens its detail page.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  w=${size%x*}
  h=${size#*x}
  # The quick tips' done button, the magazine's cover in the channel's shelf, the detail page's download
  # button, the first row of the bookshelf's downloaded list, the end menu's issue entry and the
  # reading menu's summary item at each size.
  case $size in
    240x320) tips="185 170" ; cover="200 90" ; read="105 133" ; row="60 105" ; issue="120 157" ; summary="36 180" ;;
    480x800) tips="366 418" ; cover="390 200" ; read="208 333" ; row="100 205" ; issue="240 400" ; summary="72 360" ;;
    320x240) tips="225 157" ; cover="266 90" ; read="112 142" ; row="60 105" ; issue="160 117" ; summary="36 180" ;;
    360x640) tips="277 337" ; cover="300 150" ; read="157 265" ; row="80 155" ; issue="180 320" ; summary="54 270" ;;
    800x480) tips="527 309" ; cover="650 150" ; read="224 284" ; row="100 205" ; issue="400 240" ; summary="72 360" ;;
    *) echo "gaps: no steps for $size yet" >&2; status=1; continue ;;
  esac
  mkdir -p "$shots/$size"
  # The magazine downloaded from its detail page and opened from the bookshelf.
  open_magazine() {
    echo "wait 5000"
    echo "tap $tips"
    echo "wait 500"
    echo "tap $((w / 2)) $((h - 10))"
    echo "wait 3000"
    echo "tap $cover"
    echo "wait 1500"
    echo "tap $((w / 2)) ${cover#* }"
    echo "wait 3000"
    echo "tap $read"
    echo "wait 6000"
    echo "tap $row"
    echo "wait 4000"
  }
  for part in end menu; do
    # A device root of its own for each run: nothing downloaded before.
    device="$work/gaps-device-$part-$size"
    rm -rf "$device"
    mkdir -p "$device"
    {
      open_magazine
      if [ "$part" = end ]; then
        echo "shot 110-gaps-magazine.png"
        for _ in 1 2 3 4; do
          echo "drag $((w * 3 / 4)) $((h / 2)) $((w / 8)) $((h / 2))"
          echo "wait 2500"
        done
        echo "shot 111-gaps-end-menu.png"
        echo "tap $issue"
        echo "wait 4000"
        echo "shot 112-gaps-issue-download.png"
      else
        echo "tap $((w / 2)) 4"
        echo "wait 800"
        echo "shot 113-gaps-magazine-menu.png"
        echo "tap $summary"
        echo "wait 3000"
        echo "shot 114-gaps-summary.png"
      fi
      echo quit
    } >"$work/gaps-$part-$size.txt"
    LECTORIA_DEVICE_ROOT="$device" LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/gaps-$part-$size.txt" \
      LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
  done
done
