# The order and search walk (shots 70-78) at every size: a magazine issue that must be bought is ordered
# from its detail page's "订购下载" through the fee page and lands on the bookshelf, where the local
# search finds it; then the search page from the main menu shows the hot searches, a hot word's results
# with the keyword marked, and a typed search.
# Sourced by scripts/run for one size: sees $size, $w, $h, $unit, $work, $shots, $status, $build.
# The magazines channel is the bottom bar's middle tab, "more" its last; the issue 海风月刊 stands at 9/32
# of the screen's height in the magazines home.
cat >"$work/order-$size.txt" <<SCRIPT
wait 5000
tapon 完成
wait 500
tap $((w / 2)) $((h - 10))
wait 3000
page 42
shot 70-magazines.png
tap $((w / 2)) $((h * 9 / 32))
wait 3000
page 10
shot 71-detail.png
tapon 订购下载
wait 3000
page 29
shot 72-fee.png
tapon 订购本期
wait 1000
shot 73-ordered.png
wait 3500
page 8
shot 74-bookshelf.png
tapon 请输入关键字
wait 300
text 海风
tapon 本地搜索
wait 1500
page 9
shot 75-local-search.png
tapon <<书架
wait 1000
page 8
tap $((w * 9 / 10)) $((h - 10))
wait 500
tapon 搜索
wait 3000
page 9
shot 76-hot-searches.png
tapon 灯塔
wait 3000
wait 1500
page 9
shot 77-search-results.png
tapnth 1 灯塔
wait 300
text 林栖
tapon 搜索
wait 3000
wait 1500
page 9
shot 78-typed-search.png
quit
SCRIPT
LECTORIA_SCRIPT="$work/order-$size.txt" LECTORIA_SHOTS="$shots/$size" "$build/lectoria" || status=$?
