# The user space walk (shots 21-26): the welcome block's message count opens the space on its messages;
# a message and back, then the consumption, gift and profile tabs, and the feedback page from the main
# menu of the space page's bottom bar.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# "2条" is the welcome block's count of new messages; "<<空间" the message page's way back.
cat >"$work/space-$size.txt" <<SCRIPT
wait 5000
tapon 完成
wait 500
tapon 2条
wait 3000
page 11
shot 21-space-messages.png
tapon 您预订的
wait 2000
page 39
shot 22-space-message.png
tapon <<空间
wait 1000
tapon 消费
wait 2000
shot 23-space-consumption.png
tapon 赠送
wait 2000
shot 24-space-gifts.png
tapon 个人
wait 2000
shot 25-space-profile.png
tap $((w * 9 / 10)) $((h - 10))
wait 1000
tapon 反馈
wait 1000
page 1
shot 26-feedback.png
quit
SCRIPT
LECTORIA_SCRIPT="$work/space-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
