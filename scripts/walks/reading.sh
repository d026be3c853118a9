# The reading walk (shots 40-47) at every size, with a generated package book named on the command
# line: the book opens on its catalogue once start-up is done; its first chapter (a long one), three
# screens on, the title bar's menu (an icon grid) and its bookmark button, leaving through the prompt
# back on the catalogue, which offers the chapter read, and the second chapter from it (text with
# pictures).
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build, $tips.
# The first chapter's row of the catalogue, the first caption of the open reading title bar, the close
# button of the leave prompt it offers, and the second chapter's row once the catalogue has its
# "最近阅读:" row: rows and captions stand at the top in the screen's unit, the prompt in the middle.
s() { echo $(($1 * unit / 240)); }
chapter_at="$(s 60) $(s 83)"
caption_at="$(s 30) $(s 10)"
second_at="$(s 60) $(s 127)"
case $size in
  240x320) close_at="65 187" ;;
  480x800) close_at="130 470" ;;
  320x240) close_at="112 172" ;;
  800x480) close_at="303 346" ;;
  *) close_at="$(s 65) $((h / 2 + $(s 30)))" ;;
esac
mkdir -p "$LECTORIA_DEVICE_ROOT/books"
"$build/tools/fixtures/mkrmbook" sample "$LECTORIA_DEVICE_ROOT/books/2002.rm" --form 1 --long-first 3000 >/dev/null
{
  printf '%s\n' "wait 5000" "tap $tips" "wait 1500" "page 6" "shot 45-catalogue-opened.png"
  printf '%s\n' "tap $chapter_at" "wait 1500" "page 46" "shot 40-reading-opened.png"
  for _ in 1 2 3; do printf '%s\n' "tap $((w / 2)) $((h * 3 / 4))" "wait 200"; done
  printf '%s\n' "shot 42-reading-three-turns.png" "tap $((w / 2)) 4" "wait 300" "shot 43-reading-menu.png"
  # The menu's bookmark button: the bookmark's message; then the menu again, for its caption.
  printf '%s\n' "tapon 书签" "wait 1000" "page 46" "shot 47-reading-menu-bookmark.png" "wait 3000"
  printf '%s\n' "tap $((w / 2)) 4" "wait 300"
  printf '%s\n' "tap $caption_at" "wait 500" "shot 46-reading-leave-prompt.png" "tap $close_at" "wait 1500"
  printf '%s\n' "page 6" "shot 44-catalogue.png" "tap $second_at" "wait 1500" "page 46" "shot 41-reading-picture.png"
  echo quit
} >"$work/reading-$size.txt"
LECTORIA_SCRIPT="$work/reading-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" '\books\2002.rm' ||
  status=$?
