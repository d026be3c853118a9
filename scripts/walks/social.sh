# The comment, recommend and present walk at 240x320 and 480x800 (shots 80-89), on a device root of its
# own whose contacts file holds one friend. A book's detail page: its menu's "评论"
# opens the comment list; one comment and an up vote; back to the list, "写评论", a comment typed and
# published, the thank-you and the way back; the menu's "推荐" with the friend taken from the contacts
# and a message typed, then "发送成功". A comic's detail page: the menu's "赠书", a number typed, "赠送"
# and the service's answer.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  # Points: tips' done button, the cover, a comment's text, its up button, the title bar's left and
  # right soft keys, the contacts button and message box of the recommend page, the present page's
  # number field, the bottom bar's comics tab, the comic's cover, and the "评论", "推荐" and "赠书"
  # buttons of the detail page's menu grid.
  case $size in
    240x320) steps="185 170|120 175|100 95|72 100|20 14|220 14|120 100|120 170|120 66|72 310|120 100|50 45|125 45|125 75" ;;
    480x800) steps="366 418|240 350|200 180|143 205|40 28|440 28|240 200|240 340|240 128|144 780|240 200|100 91|220 91|220 153" ;;
    *) echo "social: no steps for $size yet" >&2; status=1; continue ;;
  esac
  IFS='|' read -r tips cover content up back right contacts message number comics comic gcomment grecommend gpresent <<<"$steps"
  root="$work/social-$size"
  mkdir -p "$root" "$shots/$size"
  bash scripts/install-skins build/release "$root" >/dev/null
  printf '林小雨\t+86 138-1234-5678\n' >"$root/contacts.txt"
  start_walk_portal social_portal "$size"
  {
    printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $cover" "wait 3000"
    printf '%s\n' "tap $right" "wait 500" "tap $gcomment" "wait 3000" "shot 80-comments.png"
    printf '%s\n' "tap $content" "wait 2000" "tap $up" "wait 1000" "shot 81-voted.png" "wait 3500"
    printf '%s\n' "tap $back" "wait 1000" "tap $right" "wait 1000" "text 雪夜里读这本书，很温暖。" "wait 500"
    printf '%s\n' "shot 82-write.png" "tap $right" "wait 1500" "shot 83-thanks.png" "wait 3500" "shot 84-list.png"
    printf '%s\n' "tap $back" "wait 1000" "tap $right" "wait 500" "tap $grecommend" "wait 1500"
    printf '%s\n' "tap $contacts" "wait 500" "tap $message" "wait 500" "text 推荐你读这本书。" "wait 500"
    printf '%s\n' "shot 85-recommend.png" "tap $right" "wait 1500" "shot 86-sent.png" "wait 3500"
    printf '%s\n' "tap $back" "wait 1000" "tap $comics" "wait 3000" "tap $comic" "wait 3000"
    printf '%s\n' "tap $right" "wait 500" "tap $gpresent" "wait 3000"
    printf '%s\n' "tap $number" "wait 500" "text 13912345678" "wait 500" "shot 87-present.png"
    printf '%s\n' "tap $right" "wait 2000" "shot 88-presented.png" "tap $back" "wait 1000" "shot 89-back.png"
    echo quit
  } >"$work/social-$size.txt"
  LECTORIA_PORTAL="$social_portal" LECTORIA_DEVICE_ROOT="$root" LECTORIA_SCREEN=$size \
    LECTORIA_SCRIPT="$work/social-$size.txt" LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
done
