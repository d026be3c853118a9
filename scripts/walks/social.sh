# The comment, recommend and present walk at 240x320 and 480x800 (shots 80-89), on a device root of its
# own whose contacts file holds one friend: a book's detail page, its menu's "评论" opens the comment
# list, the next page of comments, one comment and a vote, the write page with a comment typed; then
# "推荐" with the friend taken from the contacts, and "赠书" with a number typed and the answer.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  case $size in
    240x320) steps="185 170|120 175|220 14" ;;
    480x800) steps="366 418|240 350|440 35" ;;
    *) continue ;;
  esac
  IFS='|' read -r tips cover menu <<<"$steps"
  root="$work/social-$size"
  mkdir -p "$root" "$shots/$size"
  bash scripts/install-skins build/release "$root" >/dev/null
  printf '林小雨\t+86 138-1234-5678\n' >"$root/contacts.txt"
  start_walk_portal social_portal "$size"
  printf '%s\n' "wait 5000" "tap $tips" "wait 500" "tap $cover" "wait 3000" "shot 80-detail.png" \
    "tap $menu" "wait 500" "shot 81-menu.png" quit >"$work/social-$size.txt"
  LECTORIA_PORTAL="$social_portal" LECTORIA_DEVICE_ROOT="$root" LECTORIA_SCREEN=$size \
    LECTORIA_SCRIPT="$work/social-$size.txt" LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
done
