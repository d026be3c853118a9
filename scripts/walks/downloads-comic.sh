# The comic download walk (shots 99-comic-shelf, 99-comic-opened), on the job's device root and portal:
# the comics channel, the comic 猫咪侦探社 from its centre cover, a chapter's "[下载]" link in its
# details, the downloaded chapter in the bookshelf's "已下载", and a tap on it opening it in the comic
# viewer.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The comics channel's centre cover, 59 to 138 pixels down at the unit of 240.
comic="$((w / 2)) $((100 * unit / 240))"
cat >"$work/downloads-comic-$size.txt" <<SCRIPT
wait 5000
tapon 完成
wait 500
tap $((w * 3 / 10)) $((h - 10))
wait 3000
page 41
tap $comic
wait 3000
page 10
drag $((w / 2)) $((h - 20 * unit / 240)) $((w / 2)) $((h - 120 * unit / 240))
wait 1000
tapnth 1 [下载]
wait 5500
page 8
shot 99-comic-shelf.png
tapon 第3话
wait 3000
page 24
shot 99-comic-opened.png
quit
SCRIPT
LECTORIA_SCRIPT="$work/downloads-comic-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
# The chapter is on the shelf as a finished download.
ls "$LECTORIA_DEVICE_ROOT"/books/M2001*.kyt >/dev/null 2>&1 || {
  echo "downloads-comic: no chapter was downloaded at $size" >&2
  status=1
}
