# The comment, recommend and present walk (shots 80-89), on the job's device root, whose contacts file
# holds one friend. A book's detail page: its menu's "评论" opens the comment list; one comment and an
# up vote; back to the list, "写评论", a comment typed and published, the thank-you and the way back;
# the menu's "推荐" with the friend taken from the contacts and a message typed, then "发送成功". A
# comic's detail page: the menu's "赠书", a number typed, "赠送" and the service's answer.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The recommend page's "推荐" soft key is tapped where it stands (the typed message holds the same word).
printf '林小雨\t+86 138-1234-5678\n' >"$LECTORIA_DEVICE_ROOT/contacts.txt"
# The books channel's centre cover (its top is 135 pixels down at the unit of 240, and on landscape
# screens the bottom bar covers its lower part).
cover="$((w / 2)) $((160 * unit / 240))"
# The comics channel's centre cover, 59 to 138 pixels down at the unit of 240.
comic="$((w / 2)) $((100 * unit / 240))"
cat >"$work/social-$size.txt" <<SCRIPT
wait 5000
tapon 完成
wait 500
tap $cover
wait 3000
page 10
tapon 菜单
wait 500
tapon 评论
wait 3000
page 44
shot 80-comments.png
tapon 读到狐狸
wait 2000
page 45
tapon 顶
wait 1000
shot 81-voted.png
wait 3500
tapon <<评论
wait 1000
tapon 写评论
wait 1000
page 47
text 雪夜里读这本书，很温暖。
wait 500
shot 82-write.png
tapon 发表
wait 1500
shot 83-thanks.png
wait 3500
page 44
shot 84-list.png
tapon <<山间
wait 1000
tapon 菜单
wait 500
tapon 推荐
wait 1500
page 3
tapon 通讯录
wait 500
tapon 请输入您的留言
wait 500
text 推荐你读这本书。
wait 500
shot 85-recommend.png
tap $((w - 25 * unit / 240)) $((14 * unit / 240))
wait 1500
shot 86-sent.png
wait 3500
page 10
tapon <<图书
wait 1000
tap $((w * 3 / 10)) $((h - 10))
wait 3000
page 41
tap $comic
wait 3000
page 10
tapon 菜单
wait 500
tapon 赠书
wait 3000
page 55
tapon 请先输入手机号码
wait 500
text 13912345678
wait 500
shot 87-present.png
tapon 赠送
wait 2000
shot 88-presented.png
tapon <<猫咪
wait 1000
page 10
shot 89-back.png
quit
SCRIPT
LECTORIA_SCRIPT="$work/social-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
