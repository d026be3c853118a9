# The user space walk (shots 21-26): the welcome block's message count opens the space on its messages;
# a message and back, then the consumption, gift and profile tabs, and the feedback page from the main
# menu of the space page's bottom bar.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build, $tips.
case $size in
  240x320) badge="198 68" ; tab_y=14 ; row="120 68" ; back="20 14" ; feedback="205 228" ;;
  480x800) badge="370 137" ; tab_y=35 ; row="240 170" ; back="40 35" ; feedback="412 616" ;;
  *) echo "space: no steps for $size yet" >&2; status=1; return 0 ;;
esac
tab_w=$((w / 5))
cat >"$work/space-$size.txt" <<SCRIPT
wait 5000
tap $tips
wait 500
tap $badge
wait 3000
page 11
shot 21-space-messages.png
tap $row
wait 2000
shot 22-space-message.png
tap $back
wait 1000
tap $((tab_w)) $tab_y
wait 2000
shot 23-space-consumption.png
tap $((tab_w * 3)) $tab_y
wait 2000
shot 24-space-gifts.png
tap $((tab_w * 4)) $tab_y
wait 2000
shot 25-space-profile.png
tap $((w * 9 / 10)) $((h - 10))
wait 1000
tap $feedback
wait 1000
page 1
shot 26-feedback.png
quit
SCRIPT
LECTORIA_SCRIPT="$work/space-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
