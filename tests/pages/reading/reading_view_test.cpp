// The reading view and the reader page on generated package books: tap zones, dragging, the swipe to
// the right, parts and chapters, pictures from the package, the saved position, the font change and
// the chapter's unpacked files.
#include <sys/stat.h>

#include <dirent.h>

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/local_bookmarks.h"
#include "reading_layout/layout_fixture.h"
#include "pages/reading/reader_page.h"
#include "reading_layout/reading_view.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/package_writer.h"
#include "ui/framework/frame_events.h"
#include "ui/framework/page_manager.h"

namespace {

class CountingManager : public CPageManager {
 public:
  using CPageManager::CPageManager;
  void GoBack(intptr_t) override { ++backs; }
  int backs = 0;
};

void Scan(const std::string& dir, const std::string& prefix, std::map<std::string, bool>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    (*out)[prefix + name] = S_ISDIR(st.st_mode);
    if (S_ISDIR(st.st_mode)) Scan(path, prefix + name + "/", out);
  }
  closedir(d);
}

struct ReaderBench : ::testing::Test {
  testsupport::TempDeviceRoot root;
  LayoutTestFrame frame;
  CountingManager manager{&frame};
  std::unique_ptr<CChapterReaderPage> page;
  CPageManager* frameManager = nullptr;
  ReaderBench() : frame(240, 320, 16) {
    frameManager = frame.GetPageManager();
    frame.AttachPageManager(&manager);
  }
  ~ReaderBench() override {
    page.reset();
    frame.AttachPageManager(frameManager);
  }

  // Writes the sample book of a form as books/<name>.rm and opens it at a chapter and position.
  CChapterReaderPage* OpenBook(int form, const std::string& name, const char16_t* chapter, int position,
                               int viewTop = 0) {
    root.WriteFile("books/" + name + ".rm", fixtures::WritePackage(fixtures::SampleBook(form)));
    return OpenFile(u"\\books\\" + std::u16string(name.begin(), name.end()) + u".rm", chapter, position, viewTop);
  }
  CChapterReaderPage* OpenFile(const std::u16string& file, const char16_t* chapter, int position, int viewTop = 0) {
    page.reset(new CChapterReaderPage(&frame));
    page->LoadSkin(0, viewTop, 240, 320 - viewTop, 0);
    tagReadingRequest request{file.c_str(), u"B77", nullptr, chapter, position};
    opened = page->Open(request);
    page->GetView()->SetOpeningAnimation(0);
    return page.get();
  }
  void Tap(int x, int y) {
    CReadingView* view = page->GetView();
    view->OnPenEvent(EPenAction_Down, x, y);
    view->OnPenEvent(EPenAction_Up, x, y);
  }
  void Paint() { page->GetView()->Paint(); }
  bool Exists(const std::string& relative) {
    struct stat st;
    return lstat((root / relative).c_str(), &st) == 0;
  }
  std::string Chapter() { return page->GetChapter() ? std::string(page->GetChapter()->chapterID,
                                                                  page->GetChapter()->chapterID + 2) : "-"; }
  CRichTextLayout* Layout() { return page->GetView()->GetLayout(); }
  int opened = 0;
};

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

TEST_F(ReaderBench, TapZonesTurnScreensAndCrossPartsAndChapters) {
  OpenBook(2, "777", u"p1", 0);
  ASSERT_EQ(1, opened);
  EXPECT_EQ("p1", Chapter());
  EXPECT_EQ(0, page->GetPartIndex());
  EXPECT_EQ(0, Layout()->GetWindowTop());
  // Lower zone: one screen on; upper zone: back again.
  Tap(120, 300);
  const int step = Layout()->GetScreenStep();
  ASSERT_GT(step, 0);
  EXPECT_EQ(step, Layout()->GetWindowTop());
  Tap(120, 20);
  EXPECT_EQ(0, Layout()->GetWindowTop());
  // At the top of part 0 of the first chapter an upper tap changes nothing.
  Tap(120, 20);
  EXPECT_EQ("p1", Chapter());
  EXPECT_EQ(0, page->GetPartIndex());

  // Forward through parts 0-2 of p1 and on into p2.
  int taps = 0;
  while (Chapter() == "p1" && taps < 500) Tap(120, 300), ++taps;
  EXPECT_EQ("p2", Chapter());
  EXPECT_EQ(0, page->GetPartIndex());
  // The top of a part: the paragraph break before its first text counts 2.
  EXPECT_EQ(2, page->CurrentPosition());
  // Leaving p1 removed its own unpacked files only; p2's are there.
  EXPECT_FALSE(Exists("books/777/OEBPS/parts/c1_0.html"));
  EXPECT_TRUE(Exists("books/777/OEBPS/parts/c2_0.html"));
  EXPECT_TRUE(Exists("books/777/META-INF/book.ncx"));
  EXPECT_TRUE(Exists("books/777.rm"));

  // Back at the start of p2: its previous chapter opens at its start.
  Tap(120, 20);
  EXPECT_EQ("p1", Chapter());
  EXPECT_EQ(0, page->GetPartIndex());
  // Parts: forward to part 1 with the lower zone, back to part 0 with the upper one.
  while (page->GetPartIndex() == 0 && taps < 1000) Tap(120, 300), ++taps;
  EXPECT_EQ(1, page->GetPartIndex());
  EXPECT_EQ(1002, page->CurrentPosition());
  Tap(120, 20);
  EXPECT_EQ(0, page->GetPartIndex());
}

TEST_F(ReaderBench, UpperZoneIsTheUpperHalfOfTheView) {
  // A view from y=80 to 320: its upper half ends at 200, not at half its bottom coordinate (160).
  OpenBook(2, "5", u"p1", 0, 80);
  ASSERT_EQ(1, opened);
  EXPECT_EQ(200, page->GetView()->UpperZoneBottom());
  Tap(120, 300);
  Tap(120, 300);
  const int two = Layout()->GetWindowTop();
  ASSERT_GT(two, 0);
  Tap(120, 180);  // upper half
  EXPECT_LT(Layout()->GetWindowTop(), two);
  const int one = Layout()->GetWindowTop();
  Tap(120, 210);  // lower half
  EXPECT_GT(Layout()->GetWindowTop(), one);
  // Outside the view: nothing.
  const int before = Layout()->GetWindowTop();
  EXPECT_EQ(0, page->GetView()->OnPen(EPenAction_Up, 120, 40));
  EXPECT_EQ(before, Layout()->GetWindowTop());
}

TEST_F(ReaderBench, DragFollowsThePenAboveTheThresholdAndSnapsToALine) {
  OpenBook(2, "6", u"p1", 0);
  ASSERT_EQ(1, opened);
  CReadingView* view = page->GetView();
  const int threshold = CReadingView::DragThreshold();
  const int lh = Layout()->GetLineHeight();
  ASSERT_GT(lh, 2);
  // Moves within the threshold do not move the text, and the release is then a tap (one screen on).
  view->OnPenEvent(EPenAction_Down, 100, 200);
  view->OnPenEvent(EPenAction_Move, 100, 200 - threshold);
  EXPECT_EQ(0, Layout()->GetWindowTop());
  EXPECT_TRUE(Layout()->GetScrollBar() == nullptr || Layout()->GetScrollBar()->IsVisible());
  view->OnPenEvent(EPenAction_Up, 100, 200 - threshold);
  EXPECT_EQ(Layout()->GetScreenStep(), Layout()->GetWindowTop());
  if (Layout()->GetScrollBar()) { EXPECT_FALSE(Layout()->GetScrollBar()->IsVisible()); }

  // A drag up by 2.4 lines moves the text with the pen, then snaps to whole lines on release.
  const int start = Layout()->GetWindowTop();
  const int move = lh * 2 + lh * 2 / 5;
  ASSERT_GT(move / 2, threshold);
  view->OnPenEvent(EPenAction_Down, 100, 250);
  view->OnPenEvent(EPenAction_Move, 100, 250 - move / 2);
  view->OnPenEvent(EPenAction_Move, 100, 250 - move);
  EXPECT_EQ(start + move / 2 + (move - move / 2), Layout()->GetWindowTop());
  view->OnPenEvent(EPenAction_Up, 100, 250 - move);
  EXPECT_EQ(0, Layout()->GetWindowTop() % lh);
  EXPECT_EQ(lh * ((start + move + lh / 2) / lh), Layout()->GetWindowTop());
  EXPECT_EQ(0, manager.backs);
}

TEST_F(ReaderBench, SwipeRightOffersThePromptOrLeaves) {
  OpenBook(2, "8", u"p1", 0);
  ASSERT_EQ(1, opened);
  CReadingView* view = page->GetView();
  auto swipe = [&] {
    view->OnPenEvent(EPenAction_Down, 20, 150);
    view->OnPenEvent(EPenAction_Move, 120, 152);
    view->OnPenEvent(EPenAction_Up, 220, 153);
  };
  // Setting off (or not signed on): the reading closes.
  swipe();
  EXPECT_EQ(1, manager.backs);
  EXPECT_EQ(0, Layout()->GetWindowTop());  // the swipe is not a tap
  // Setting on: the prompt is offered once; while it is marked shown, a swipe leaves.
  page->SetLeavePromptAllowed(1);
  swipe();
  EXPECT_EQ(1, page->IsLeavePromptShown());
  EXPECT_EQ(1, manager.backs);
  swipe();
  EXPECT_EQ(2, manager.backs);
  // A mostly vertical move is no swipe.
  view->OnPenEvent(EPenAction_Down, 20, 150);
  view->OnPenEvent(EPenAction_Up, 60, 100);
  EXPECT_EQ(2, manager.backs);
}

TEST_F(ReaderBench, OpeningPictureSwallowsPenInputUntilReleasedOrTwelvePaints) {
  OpenBook(2, "9", u"p1", 0);
  CReadingView* view = page->GetView();
  view->SetOpeningAnimation(1);
  Tap(120, 300);
  EXPECT_EQ(0, view->IsOpening());
  EXPECT_EQ(0, Layout()->GetWindowTop());
  view->SetOpeningAnimation(1);
  for (int i = 0; i < CReadingView::OPENING_PAINTS - 1; ++i) Paint();
  EXPECT_EQ(1, view->IsOpening());
  Paint();
  EXPECT_EQ(0, view->IsOpening());
}

TEST_F(ReaderBench, PicturesComeFromThePackage) {
  OpenBook(1, "12", u"c2", 0);
  ASSERT_EQ(1, opened);
  Paint();
  int pictures = 0, loaded = 0;
  std::string missing;
  for (int i = 0; i < Layout()->GetItemCount(); ++i) {
    CLayoutElement* item = Layout()->GetItem(i);
    if (item->GetKind() != EElem_Image) continue;
    auto* image = static_cast<CInlineImageItem*>(item);
    ++pictures;
    if (image->IsLoaded()) {
      ++loaded;
      EXPECT_EQ(0, Narrow(image->GetLocalPath()).rfind("\\books\\12\\OEBPS\\images\\", 0)) << Narrow(image->GetLocalPath());
    } else {
      missing += Narrow(image->GetSource()) + " ";
    }
  }
  EXPECT_EQ(7, pictures);
  EXPECT_EQ(6, loaded);
  EXPECT_EQ("../images/bad.png ", missing);
  EXPECT_TRUE(Exists("books/12/OEBPS/images/p1.png"));
}

TEST_F(ReaderBench, FontChangeKeepsThePlace) {
  OpenBook(2, "13", u"p1", 1500);
  ASSERT_EQ(1, opened);
  EXPECT_EQ(1, page->GetPartIndex());
  Paint();
  const int before = page->CurrentPosition();
  EXPECT_LE(before, 1500);
  EXPECT_GT(before, 1500 - 20);
  const int oldSize = Layout()->GetFontSize();
  page->ChangeFontSize(8);
  Paint();
  Paint();
  EXPECT_NE(oldSize, Layout()->GetFontSize());
  const int after = page->CurrentPosition();
  EXPECT_LE(after, before);
  EXPECT_GT(after, before - 240 / 8);
  EXPECT_EQ(1, page->GetPartIndex());
}

TEST_F(ReaderBench, PositionIsSavedAndRestoredOnReopening) {
  CLocalBookmarks history;
  ASSERT_EQ(0, history.Load(u"\\data"));
  OpenBook(2, "14", u"p1", 0);
  page->SetHistory(&history);
  int taps = 0;
  while (page->GetPartIndex() < 2 && taps < 500) Tap(120, 300), ++taps;
  Tap(120, 300);
  const int position = page->CurrentPosition();
  EXPECT_GT(position, 3000);
  EXPECT_LE(position, 4500);
  page->Leave();
  EXPECT_FALSE(Exists("books/14/OEBPS/parts/c1_2.html"));
  const char16_t* chapterId = nullptr;
  const char16_t* time = nullptr;
  int saved = -1;
  ASSERT_EQ(1, history.Find(u"B77", nullptr, &chapterId, &saved, &time));
  EXPECT_EQ("p1", Narrow(chapterId));
  EXPECT_EQ(position, saved);

  OpenFile(u"\\books\\14.rm", chapterId, saved);
  ASSERT_EQ(1, opened);
  EXPECT_EQ(2, page->GetPartIndex());
  EXPECT_EQ(position, page->CurrentPosition());
}

TEST_F(ReaderBench, ReopeningKeepsTheChapterFilesAnotherChapterRemovesThem) {
  OpenBook(2, "16", u"p1", 0);
  ASSERT_EQ(1, opened);
  ASSERT_TRUE(Exists("books/16/OEBPS/parts/c1_0.html"));
  tagReadingRequest same{u"\\books\\16.rm", u"B77", nullptr, u"p1", 1200};
  EXPECT_EQ(1, page->Open(same));
  EXPECT_TRUE(Exists("books/16/OEBPS/parts/c1_1.html"));
  EXPECT_EQ(1, page->GetPartIndex());
  tagReadingRequest other{u"\\books\\16.rm", u"B77", nullptr, u"p3", 0};
  EXPECT_EQ(1, page->Open(other));
  EXPECT_FALSE(Exists("books/16/OEBPS/parts/c1_1.html"));
  EXPECT_TRUE(Exists("books/16/OEBPS/parts/c3_0.html"));
  EXPECT_TRUE(Exists("books/16/META-INF/book.ncx"));
}

TEST_F(ReaderBench, PositionAtTheEndOfAPartOpensTheNextPart) {
  struct Case { int position, part, current; } cases[] = {{999, 0, -1}, {1000, 1, 1002}, {4500, 2, -1}, {99999, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    OpenBook(2, "15", u"p1", c.position);
    ASSERT_EQ(1, opened);
    EXPECT_EQ(c.part, page->GetPartIndex());
    if (c.current >= 0) { EXPECT_EQ(c.current, page->CurrentPosition()); }
    EXPECT_LE(page->CurrentPosition(), 4500);
  }
}

TEST_F(ReaderBench, BadBooksShowTheErrorAndLeavingDeletesNothingOutsideTheirFolder) {
  root.WriteFile("x.html", "outside");
  root.WriteFile("books/x.html", "sibling");
  for (const fixtures::HostileBook& hostile : fixtures::HostileBooks()) {
    SCOPED_TRACE(hostile.name);
    root.WriteFile("books/" + hostile.name + ".rm", hostile.bytes);
    std::map<std::string, bool> before, after;
    Scan(root.path(), "", &before);
    frame.messageShown = false;
    OpenFile(u"\\books\\" + std::u16string(hostile.name.begin(), hostile.name.end()) + u".rm", nullptr, 0);
    if (!opened) {
      EXPECT_TRUE(frame.messageShown);
      EXPECT_EQ(u"章节数据错误", frame.messageText);
    }
    for (int i = 0; i < 4 && page->GetChapter(); ++i) page->NextChapter();
    page->Leave();
    page.reset();
    Scan(root.path(), "", &after);
    const std::string mine = "books/" + hostile.name;
    for (const auto& file : before)
      if (file.first.compare(0, mine.size() + 1, mine + "/") != 0) {
        EXPECT_TRUE(after.count(file.first)) << "deleted: " << file.first;
      }
  }
  EXPECT_TRUE(Exists("x.html"));
  EXPECT_TRUE(Exists("books/x.html"));
  // A file that is no book at all.
  root.WriteFile("books/junk.rm", "not a book");
  OpenFile(u"\\books\\junk.rm", nullptr, 0);
  EXPECT_EQ(0, opened);
  EXPECT_EQ(u"章节数据错误", frame.messageText);
}

}  // namespace
