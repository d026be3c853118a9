# The settings walk (shots 11-17), on the job's device root and portal (which offers the skins packed
# for the size): the main menu's "设置", a smaller font, the theme list's "更多...", the skin "青竹"
# downloaded from the portal, back to the settings and "青竹" chosen; then back to the channel, the
# bookshelf's "已下载" and a downloaded book's chapter in the new size and skin.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build, $tips.
if [ -n "${LECTORIA_PORTAL_GIVEN:-}" ]; then
  echo "settings: needs the local portal's skin offer, not $LECTORIA_PORTAL_GIVEN" >&2
  status=1
  return 0
fi
case $size in
  240x320) steps="216 310|83 228|110 82|100 122|110 117|100 181|209 126|71 175|25 14|110 117|100 181|180 41|168 310|96 14|60 103" ;;
  480x800) steps="432 790|180 615|210 177|200 260|210 249|200 378|410 252|130 430|50 28|210 249|200 378|360 96|336 790|192 28|120 206" ;;
  *) echo "settings: no steps for $size yet" >&2; status=1; return 0 ;;
esac
IFS='|' read -r more menu font small theme others skin yes back theme2 chosen system shelf loads row <<<"$steps"
root="$LECTORIA_DEVICE_ROOT"
# A finished download in the device root: the book and its task file (UTF-16LE lines ending in CR LF,
# then a NUL).
mkdir -p "$root/books" "$root/Program Files/Pagoro/Lectoria/downcatch"
"$build/tools/fixtures/mkrmbook" sample "$root/books/S2002.kyt" --form 1 >/dev/null
bsize=$(stat -c %s "$root/books/S2002.kyt")
{ printf '%s\r\n' "" "" '\books\S2002.kyt' "纸船与河流" "" "" S2002 "" "" .rm 4 "$bsize" "$bsize" "" "" 0 ""
  printf '\0'; } | iconv -f UTF-8 -t UTF-16LE >"$root/Program Files/Pagoro/Lectoria/downcatch/S2002.ifo"
printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $more" "wait 300" "tap $menu" "wait 1000" "page 14" \
  "shot 11-settings.png" "tap $font" "wait 300" "tap $small" "wait 300" "shot 12-font.png" \
  "tap $theme" "wait 300" "tap $others" "wait 2000" "page 32" "shot 13-skins.png" "tap $skin" "wait 300" \
  "tap $yes" "wait 7000" "shot 14-downloaded.png" "tap $back" "wait 1000" "tap $theme2" "wait 300" \
  "tap $chosen" "wait 4000" "shot 15-new-skin.png" "tap $system" "wait 500" \
  "shot 16-system.png" "tap $back" "wait 1000" "tap $shelf" "wait 2000" "tap $loads" "wait 1000" \
  "tap $row" "wait 3000" "shot 17-reading.png" quit >"$work/settings-$size.txt"
LECTORIA_SCRIPT="$work/settings-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
