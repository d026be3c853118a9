# The content walk (shots 34-38) at 240x320 and 480x800, on a device root of its own: down the books
# home to the rank block and its "more", the rank page with the block's rank type chosen (34), the
# tenth row's "more" with the whole ranking (35), a ranked book's detail page with its menu grid open
# (36) and its related tab (37), then back to the rank page and its comics tab, whose sub-catalogues
# are asked from the portal (38).
# Sourced by scripts/run: sees $work, $shots, $status, walk_wanted.
if walk_wanted content; then
  for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
    # Tips' done button, drag start and end, the number of drags, the rank block's more, the tenth
    # row's more (after a drag of the list at 240x320), a row of the whole ranking, the detail page's
    # menu key, a point outside the menu, its related tab, the back key and the comics title tab.
    case $size in
      240x320)
        tips="185 170" ; from=224 ; to=96 ; drags=4 ; rank_more="230 265" ; list_drag="120 250 120 120"
        tenth_more="232 258" ; row="60 80" ; menu="220 14" ; outside="120 300" ; related="200 167"
        back="20 14" ; comics="120 14" ;;
      480x800)
        tips="366 418" ; from=560 ; to=240 ; drags=3 ; rank_more="458 597" ; list_drag=""
        tenth_more="466 681" ; row="120 90" ; menu="440 28" ; outside="240 700" ; related="400 410"
        back="30 28" ; comics="240 28" ;;
      *) echo "content: no steps for $size yet" >&2; status=1; continue ;;
    esac
    device="$work/content-device-$size"
    rm -rf "$device"
    mkdir -p "$device" "$shots/$size"
    {
      echo "wait 5000"
      echo "tap $tips"
      echo "wait 500"
      for _ in $(seq 1 "$drags"); do printf 'drag 2 %s 2 %s\nwait 800\n' "$from" "$to"; done
      printf 'tap %s\nwait 3000\nshot 34-rank.png\n' "$rank_more"
      if [ -n "$list_drag" ]; then printf 'drag %s\nwait 800\n' "$list_drag"; fi
      printf 'tap %s\nwait 3000\nshot 35-rank-content.png\n' "$tenth_more"
      printf 'tap %s\nwait 3000\ntap %s\nwait 500\nshot 36-detail-menu.png\n' "$row" "$menu"
      printf 'tap %s\nwait 500\ntap %s\nwait 500\nshot 37-detail-related.png\n' "$outside" "$related"
      printf 'tap %s\nwait 800\ntap %s\nwait 800\ntap %s\nwait 3000\nshot 38-rank-comics.png\n' "$back" "$back" "$comics"
      echo quit
    } >"$work/content-$size.txt"
    LECTORIA_DEVICE_ROOT="$device" LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/content-$size.txt" \
      LECTORIA_SHOTS="$shots/$size" build/release/lectoria || status=$?
  done
fi
