// Registration of the catalogue pages with the root view's page factory.
#include "pages/catalog/catalog_pages.h"

#include "pages/catalog/channel/channel_page.h"
#include "pages/catalog/content/author_detail_page.h"
#include "pages/catalog/content/book_detail_page.h"
#include "pages/catalog/content/catalog_content_page.h"
#include "pages/catalog/content/help_pages.h"
#include "pages/catalog/content/series_more_page.h"
#include "pages/catalog/content/news_info_page.h"
#include "pages/catalog/content/rank_pages.h"
#include "pages/catalog/frames/block_content_page.h"
#include "pages/catalog/order/fee_process_page.h"
#include "pages/catalog/search/search_page.h"
#include "pages/catalog/social/donate_book_page.h"
#include "pages/catalog/social/recommend_page.h"
#include "pages/catalog/social/remark_pages.h"
#include "ui/framework/root_view.h"

// Connects each catalogue page number with the function that builds its page, by handing the pairs
// to the root view. No page is built here; the creators are only passed as function pointers. Each
// page number appears once, so the order of the calls carries no meaning. The registration has to
// come before the first of these pages is asked for, including requests made by the pages
// themselves, such as the zone channel page opening the book channel page through the page
// manager.
void RegisterCatalogPages() {
  // One creator serves all four channel pages: it takes the kind as a parameter, and the page
  // derives its channel id, tabs and extra tab file from that kind.
  CRootView::SetCreator(EPage_BookChannel, CreateChannelPage);
  CRootView::SetCreator(EPage_ComicChannel, CreateChannelPage);
  CRootView::SetCreator(EPage_MagazineChannel, CreateChannelPage);
  CRootView::SetCreator(EPage_ZoneChannel, CreateChannelPage);
  CRootView::SetCreator(EPage_BlockContent, CreateBlockContentPage);
  CRootView::SetCreator(EPage_CatalogInfo, CreateCatalogInfoPage);
  CRootView::SetCreator(EPage_BookDetail, CreateBookDetailPage);
  CRootView::SetCreator(EPage_AuthorDetail, CreateAuthorDetailPage);
  CRootView::SetCreator(EPage_Introduction, CreateIntroductionPage);
  CRootView::SetCreator(EPage_NewsInfo, CreateNewsInfoPage);
  CRootView::SetCreator(EPage_CatalogContent, CreateCatalogContentPage);
  CRootView::SetCreator(EPage_Help, CreateHelpPage);
  CRootView::SetCreator(EPage_SeriesMore, CreateSeriesMorePage);
  CRootView::SetCreator(EPage_HelpContent, CreateHelpContentPage);
  CRootView::SetCreator(EPage_Rank, CreateRankPage);
  CRootView::SetCreator(EPage_RankContent, CreateRankContentPage);
  CRootView::SetCreator(EPage_BookRecommend, CreateBookRecommendPage);
  CRootView::SetCreator(EPage_FeeProcess, CreateFeeProcessPage);
  CRootView::SetCreator(EPage_Search, CreateSearchPage);
  CRootView::SetCreator(EPage_RecommandFriends, CreateRecommandFriendsPage);
  CRootView::SetCreator(EPage_Remark, CreateRemarkPage);
  CRootView::SetCreator(EPage_RemarkDetail, CreateRemarkDetailPage);
  CRootView::SetCreator(EPage_RemarkWrite, CreateRemarkWritePage);
  CRootView::SetCreator(EPage_DonateBook, CreateDonateBookPage);
}
