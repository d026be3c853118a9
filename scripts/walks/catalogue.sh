# The catalogue walk (shots 104-105) at every size: down the books home, the "包月书屋" block's "查看全部"
# opens the catalogue content page with the monthly package's books (104); on a second run the "专题"
# block's "冬日暖书" opens the catalogue information page with that catalogue's blocks (105).
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The books home is laid out in the screen's unit (its shorter side; 240 on the smallest screens) from
# its top, and a drag moves it by the pen's way: "查看全部" lies about 1059 pixels down at 240 and "冬日暖书"
# about 1274; each is scrolled into the middle of the screen. Drags start at the left edge, where no
# link lies, and stay between the top tabs and the bottom bar.
scroll_home() {
  local left=$(($1 * unit / 240 - h / 2)) len=$((h - 100 * unit / 240)) y0=$((h - 56 * unit / 240)) d
  while [ "$left" -gt 0 ]; do
    d=$((left < len ? left : len))
    printf '%s\n' "drag 3 $y0 3 $((y0 - d))" "wait 800"
    left=$((left - d))
  done
}
for part in content info; do
  {
    printf '%s\n' "wait 5000" "tapon 完成" "wait 500" "page 7"
    if [ "$part" = content ]; then
      scroll_home 1059
      printf '%s\n' "tapon 查看全部" "wait 3000" "page 26" "shot 104-catalog-content.png"
    else
      scroll_home 1274
      printf '%s\n' "tapon 冬日暖书" "wait 3000" "page 27" "shot 105-catalog-info.png"
    fi
    echo quit
  } >"$work/catalogue-$part-$size.txt"
  LECTORIA_SCRIPT="$work/catalogue-$part-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
done
