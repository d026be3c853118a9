# The order and search walk (shots 70-79), at 240x320 and 480x800: a magazine issue that must be bought
# is ordered from its detail page's download button through the fee page and lands on the bookshelf;
# then the search page from the main menu shows the hot searches, a hot word's results with the keyword
# marked, and a typed search.
for size in ${LECTORIA_SCREEN:-240x320 480x800}; do
  w=${size%x*}
  h=${size#*x}
  # The quick tips' done button, the download button of the detail page, the first offer's button.
  case $size in
    240x320) done_at="185 170" ; download="112 136" ; offer="120 78" ; field="88 71" ; local="205 71"
             back="20 14" ; search="30 228" ; hot="24 163" ; sfield="88 43" ; sbutton="205 43" ;;
    480x800) done_at="366 418" ; download="207 333" ; offer="240 160" ; field="175 142" ; local="410 142"
             back="40 35" ; search="63 615" ; hot="46 330" ; sfield="175 85" ; sbutton="410 85" ;;
    # Elsewhere: the rows of the fee page, the bookshelf and the search page stand at the top in the
    # screen's unit (the shorter side over 240), the main menu's "搜索" keeps its distance from the
    # bottom, and the detail page's download button stands at 42% of the height.
    *) u=$(( (w < h ? w : h) )); s() { echo $(($1 * u / 240)); }
       done_at="$tips" ; download="$(s 108) $((h * 42 / 100))" ; offer="$((w / 2)) $(s 78)"
       field="$(s 88) $(s 71)" ; local="$(s 205) $(s 71)" ; back="$(s 20) $(s 14)"
       search="$(s 30) $((h - $(s 92)))" ; hot="$(s 24) $(s 163)" ; sfield="$(s 88) $(s 43)"
       sbutton="$(s 205) $(s 43)"
       # The landscape main menus are laid out on their own.
       case $size in 320x240) search="52 150" ;; 800x480) search="60 363" ;; esac ;;
  esac
  mkdir -p "$shots/$size"
  cat >"$work/order-$size.txt" <<SCRIPT
wait 5000
tap $done_at
wait 500
tap $((w / 2)) $((h - 10))
wait 3000
shot 70-magazines.png
tap $((w / 2)) $((h * 9 / 32))
wait 3000
page 10
shot 71-detail.png
tap $download
wait 3000
shot 72-fee.png
tap $offer
wait 1000
shot 73-ordered.png
wait 3500
shot 74-bookshelf.png
tap $field
wait 300
text 海风
tap $local
wait 1500
shot 75-local-search.png
tap $back
wait 1000
tap $((w * 9 / 10)) $((h - 10))
wait 500
tap $search
wait 3000
page 9
shot 76-hot-searches.png
tap $hot
wait 3000
wait 1500
shot 77-search-results.png
tap $sfield
wait 300
text 林栖
tap $sbutton
wait 3000
wait 1500
shot 78-typed-search.png
quit
SCRIPT
  LECTORIA_SCREEN=$size LECTORIA_SCRIPT="$work/order-$size.txt" LECTORIA_SHOTS="$shots/$size" \
    build/release/lectoria || status=$?
done
