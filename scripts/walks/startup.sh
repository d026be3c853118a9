# The start-up walk (shots 01-09) at every size: the splash while it signs on, the quick tips, the books
# channel after sign-on, the main menu from the bottom bar's "more" button and its zone section, then
# the comics and magazines channels through the bottom bar (its five equal tabs: books, comics,
# magazines, the swappable tab, more); at 480x800 the magazines home scrolled up and the "more" of its
# list block: the block's own page; last the exit question from the main menu, whose 确定 ends the
# program.
# Sourced by scripts/run for one size: sees $size, $w, $h, $work, $shots, $status, $build, $tips.
# The zone section's button in the main menu: the menu stands on the bottom bar, so its rows keep their
# distance from the bottom (236 pixels at 240x320) in the screen's unit.
zone_at="$((28 * unit / 240)) $((h - 236 * unit / 240))"
# The landscape menus are laid out on their own.
case $size in
  320x240) zone_at="22 44" ;;
  800x480) zone_at="57 77" ;;
esac
# The job's own portal answers the sign-on after 1.5 s in its "splash" scenario.
if [ -z "${LECTORIA_PORTAL_GIVEN:-}" ] && [ -z "${LECTORIA_PORTAL_SCENARIO:-}" ]; then
  export LECTORIA_PORTAL="$LECTORIA_PORTAL/splash"
fi
{
  # The splash paints while the sign-on runs (a local portal answers at once, so the tips would cover
  # it before the first shot without the slow sign-on above).
  echo "wait 300"
  echo "page 4"
  echo "shot 01-splash.png"
  echo "wait 5000"
  echo "shot 02-tips.png"
  echo "tap $tips"
  echo "wait 500"
  echo "page 7"
  echo "shot 03-books.png"
  echo "tap $((w * 9 / 10)) $((h - 10))"
  echo "wait 300"
  echo "shot 04-menu.png"
  echo "tap $zone_at"
  echo "wait 3000"
  echo "page 43"
  echo "shot 05-zone.png"
  echo "tap $((w * 3 / 10)) $((h - 10))"
  echo "wait 3000"
  echo "page 41"
  echo "shot 06-comics.png"
  echo "tap $((w / 2)) $((h - 10))"
  echo "wait 3000"
  echo "page 42"
  echo "shot 07-magazines.png"
  if [ "$size" = 480x800 ]; then
    printf 'drag 240 600 240 200\nwait 1000\ntap 458 517\nwait 3000\npage 25\nshot 08-block.png\n'
    printf 'key back\nwait 1000\npage 42\n'
  fi
  # The main menu's 退出 asks the exit question; its 确定 ends the program, and with it the script
  # (a program still running there fails the last line).
  echo "tap $((w * 9 / 10)) $((h - 10))"
  echo "wait 300"
  echo "tapon 退出"
  echo "wait 300"
  echo "shot 09-exit.png"
  echo "tapon 确定"
  echo "wait 300"
  echo "page none"
} >"$work/startup-$size.txt"
LECTORIA_SCRIPT="$work/startup-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
