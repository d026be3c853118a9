# The online reading walk at 240x320 and 480x800, on a device root of its own (an empty chapter cache)
# and the shared local portal: after start-up the books channel's last-reading row opens the demo book
# B3001 at its first chapter (with its picture), read from the portal; a lower tap turns into the
# chapter's second part, the next into the second chapter, the next onto the charged third chapter: the
# fee page, its "订购本章", the order's message and the bought chapter read; then the title bar's menu
# (an icon grid) and its "目录", the book's chapter catalogue. A second run opens the demo book
# 山间小屋的冬天 from the bookshelf's orders at its third chapter.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  case $size in
    # The last-reading row; the lower taps that reach the chapter's second part (its first part with
    # the picture takes two screens at 240x320).
    240x320) done_at="185 170"; row_at="80 67"; to_part=2; order_at="120 82" ;;
    480x800) done_at="366 418"; row_at="150 136"; to_part=1; order_at="240 160" ;;
    320x240) done_at="225 157"; row_at="90 67"; to_part=2; order_at="160 82" ;;
    # Elsewhere the books home's rows and the fee page's button stand at the top in the screen's unit
    # (the shorter side over 240); taller screens show the chapter's first part on one screen.
    *) u=$(( (w < h ? w : h) )); done_at="$tips"; row_at="$((80 * u / 240)) $((67 * u / 240))"
       to_part=$(( h * 240 / u > 320 ? 1 : 2 )); order_at="$((w / 2)) $((82 * u / 240))" ;;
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
    echo "page 46"
    echo "shot 50-online-first-chapter.png"
    for _ in $(seq 1 "$to_part"); do
      echo "tap $((w / 2)) $((h * 3 / 4))"
      echo "wait 1500"
    done
    echo "shot 51-online-second-part.png"
    echo "tap $((w / 2)) $((h * 3 / 4))"
    echo "wait 2000"
    echo "shot 52-online-second-chapter.png"
    # The next lower tap moves onto the charged third chapter, whose answer asks for an order: the fee
    # page with the chapter's offer.
    echo "tap $((w / 2)) $((h * 3 / 4))"
    echo "wait 3000"
    echo "page 29"
    echo "shot 54-online-fee.png"
    echo "tap $order_at"
    echo "wait 1000"
    echo "shot 55-online-ordered.png"
    echo "wait 4000"
    echo "shot 56-online-bought-chapter.png"
    echo "tap $((w / 2)) 4"
    echo "wait 300"
    echo "shot 53-online-menu.png"
    # The menu's catalogue button: the book's chapter list.
    echo "tapon 目录"
    echo "wait 3000"
    echo "page 6"
    echo "shot 57-online-menu-catalogue.png"
    echo quit
  } >"$work/online-$size.txt"
  LECTORIA_DEVICE_ROOT="$device" LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/online-$size.txt" \
    LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
  # The demo book 山间小屋的冬天 from the bookshelf's "订购" list (the bottom bar's fourth tab): it opens
  # where its chapter list's bookmark stands, in the second part of its third chapter, 第三章 初雪.
  device="$work/online-orders-device-$size"
  rm -rf "$device"
  mkdir -p "$device"
  printf '%s\n' "wait 5000" "tapon 完成" "wait 1500" "tap $((w * 7 / 10)) $((h - 10))" "wait 2000" "page 8" \
    "tapon 订购" "wait 3000" "tapon 山间小屋的冬天" "wait 4000" "page 46" "shot 58-online-demo-chapter-three.png" \
    quit >"$work/online-orders-$size.txt"
  LECTORIA_DEVICE_ROOT="$device" LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/online-orders-$size.txt" \
    LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
done
