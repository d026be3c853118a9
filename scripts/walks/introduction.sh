# The introduction walk (shots 102): a book's detail page from the centre cover of the books home; on
# its summary tab the "[查看简介]" row opens the introduction page.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build, $tips.
# The centre cover and the middle of the detail page's tab strip at each size; the introduction row is
# the fifth row under the strip.
case $size in
  240x320) book="120 175" ; tab_y=167 ;; 240x400) book="120 175" ; tab_y=211 ;;
  320x240) book="160 180" ; tab_y=172 ;; 320x480) book="160 230" ; tab_y=256 ;;
  360x640) book="180 260" ; tab_y=337 ;; 480x640) book="240 350" ; tab_y=344 ;;
  480x720) book="240 350" ; tab_y=383 ;; 480x800) book="240 350" ; tab_y=410 ;;
  800x480) book="400 330" ; tab_y=344 ;;
esac
{
  printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $book" "wait 3000" "page 10"
  printf '%s\n' "tap $((w / 8)) $tab_y" "wait 500" "tap $((w / 2)) $((tab_y + 131 * unit / 240))" "wait 2000"
  printf '%s\n' "page 50" "shot 102-introduction.png" quit
} >"$work/introduction-$size.txt"
LECTORIA_SCRIPT="$work/introduction-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
