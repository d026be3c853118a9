# The online reading walk at 240x320 and 480x800, on a device root of its own (an empty chapter cache)
# and the shared local portal: after start-up the books channel's last-reading row opens the demo book
# B3001 at its first chapter, read from the portal; lower taps turn its screens into the chapter's
# second part and on into the second chapter; then the title bar's menu.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  case $size in
    240x320) done_at="185 170"; row_at="80 67"; turns=6 ;;
    480x800) done_at="366 418"; row_at="150 136"; turns=3 ;;
    *) continue ;;
  esac
  w=${size%x*}
  h=${size#*x}
  device="$work/online-device-$size"
  rm -rf "$device"
  mkdir -p "$device" "$shots/$size"
  {
    echo "wait 5000"
    echo "tap $done_at"
    echo "wait 1500"
    echo "tap $row_at"
    echo "wait 3000"
    echo "shot 50-online-first-chapter.png"
    echo "tap $((w / 2)) $((h * 3 / 4))"
    echo "wait 800"
    echo "shot 51-online-next-screen.png"
    for _ in $(seq 1 "$turns"); do
      echo "tap $((w / 2)) $((h * 3 / 4))"
      echo "wait 800"
    done
    echo "shot 52-online-later.png"
    for _ in $(seq 1 "$turns"); do
      echo "tap $((w / 2)) $((h * 3 / 4))"
      echo "wait 800"
    done
    echo "wait 1500"
    echo "shot 53-online-second-chapter.png"
    echo "tap $((w / 2)) 4"
    echo "wait 300"
    echo "shot 54-online-menu.png"
    echo quit
  } >"$work/online-$size.txt"
  LECTORIA_DEVICE_ROOT="$device" LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/online-$size.txt" \
    LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
done
