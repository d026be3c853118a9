# The settings walk (shots 11-17), on the job's device root and portal (which offers the skins packed
# for the size): the main menu's "设置", a smaller font, the theme list's "更多...", the skin "青竹"
# downloaded from the portal, back to the settings and "青竹" chosen; then back to the channel, the
# bookshelf's "已下载" and a downloaded book's chapter in the new size and skin.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
if [ -n "${LECTORIA_PORTAL_GIVEN:-}" ]; then
  echo "settings: needs the local portal's skin offer, not $LECTORIA_PORTAL_GIVEN" >&2
  status=1
  return 0
fi
root="$LECTORIA_DEVICE_ROOT"
# A finished download in the device root: the book and its task file (UTF-16LE lines ending in CR LF,
# then a NUL).
mkdir -p "$root/books" "$root/Program Files/Pagoro/Lectoria/downcatch"
"$build/tools/fixtures/mkrmbook" sample "$root/books/S2002.kyt" --form 1 >/dev/null
bsize=$(stat -c %s "$root/books/S2002.kyt")
{ printf '%s\r\n' "" "" '\books\S2002.kyt' "纸船与河流" "" "" S2002 "" "" .rm 4 "$bsize" "$bsize" "" "" 0 ""
  printf '\0'; } | iconv -f UTF-8 -t UTF-16LE >"$root/Program Files/Pagoro/Lectoria/downcatch/S2002.ifo"
# The font list's labels follow the screen: the default size and the one two steps smaller.
case $size in
  240x320 | 240x400) font=18 small=16 ;;
  320x240) font=13号 small=11号 ;;
  320x480 | 360x640) font=19号 small=17号 ;;
  *) font=31号 small=29号 ;;
esac
# The bottom bar's five equal tabs: books, comics, magazines, the swappable tab, more.
cat >"$work/settings-$size.txt" <<SCRIPT
wait 5000
tapon 完成
wait 500
tap $((w * 9 / 10)) $((h - 10))
wait 300
tapon 设置
wait 1000
page 14
shot 11-settings.png
tapon $font
wait 300
tapon $small
wait 300
shot 12-font.png
tapon 默认
wait 300
tapon 更多...
wait 2000
page 32
shot 13-skins.png
tapnth 1 下载
wait 300
tapon 确定
wait 7000
shot 14-downloaded.png
tapon <<设置
wait 1000
tapon 默认
wait 300
tapon 青竹
wait 4000
shot 15-new-skin.png
tapon 系统
wait 500
shot 16-system.png
tapon <<图书
wait 1000
tap $((w * 7 / 10)) $((h - 10))
wait 2000
tapon 下载
wait 1000
tapon 纸船与河流
wait 3000
shot 17-reading.png
quit
SCRIPT
LECTORIA_SCRIPT="$work/settings-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
