// Picture elements: scaling to the declared size, the loading and error pictures, captions and the
// box they make, painting, the picture classes the layout accepts, and a downloaded picture that
// changes its box.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout_fixture.h"
#include "support/temp_device_root.h"

namespace {

class RecordingSource : public IChapterImageSource {
 public:
  void LoadItemImage(CInlineImageItem* item) override { items.push_back(item); }
  std::vector<CInlineImageItem*> items;
};

class ImageElementTest : public ::testing::Test {
 protected:
  testsupport::TempDeviceRoot root;
  LayoutTestFrame frame;
  std::unique_ptr<CRichTextLayout> layout{MakeLayout(frame, 0, 0, 239, 300, 16)};

  CInlineImageItem* Add(int cls, int w, int h, const char16_t* caption = nullptr) {
    static const char16_t* names[] = {u"blockleft", u"blockcenter", u"blockright",
                                      u"inlineimg", u"floatleft",   u"floatright"};
    layout->OnImage(u"p.png", w, h, names[cls], caption);
    return static_cast<CInlineImageItem*>(layout->GetItem(layout->GetItemCount() - 1));
  }
  void Lay() {
    layout->ClosePage(1);
    layout->LayoutPage();
  }
};

TEST_F(ImageElementTest, PicturesAreScaledDownToTheDeclaredSizeOnly) {
  CInlineImageItem* big = Add(0, 200, 100);
  CInlineImageItem* small = Add(0, 200, 100);
  big->SetLocalPath(WritePicture(root.path(), "big.png", 300, 150).c_str());
  small->SetLocalPath(WritePicture(root.path(), "small.png", 100, 50).c_str());
  EXPECT_EQ(big->LoadPicture(), 1);
  EXPECT_EQ(small->LoadPicture(), 1);
  EXPECT_EQ(big->GetPicture()->Width(), 200);
  EXPECT_EQ(big->GetPicture()->Height(), 100);
  EXPECT_EQ(small->GetPicture()->Width(), 100);
  EXPECT_EQ(small->GetPicture()->Height(), 50);
  EXPECT_EQ(small->GetImageWidth(), 200);  // the declared area stays
  layout->Clear();
  small = Add(0, 200, 100);
  small->SetLocalPath(u"\\small.png");
  ASSERT_EQ(small->LoadPicture(), 1);
  Lay();
  // The small picture is drawn centred in its 200 x 100 area, without an outline.
  frame.Fill(0xFFFF);
  layout->OnDraw();
  const tagLayoutRect& r = small->m_rect;
  const int ax = r.left + small->GetImagePos().x, ay = r.top + small->GetImagePos().y + layout->GetTopMargin() +
                                                        layout->GetLineGap() - layout->GetWindowTop();
  EXPECT_EQ(frame.Pixel(ax + 50, ay + 25), 0x001F);
  EXPECT_EQ(frame.Pixel(ax + 149, ay + 74), 0x001F);
  EXPECT_EQ(frame.Pixel(ax + 49, ay + 25), 0xFFFF);
  EXPECT_EQ(frame.Pixel(ax + 150, ay + 25), 0xFFFF);
  EXPECT_EQ(frame.Pixel(ax, ay), 0xFFFF);
}

TEST_F(ImageElementTest, AnUndeclaredPictureTakesItsFilesSize) {
  CInlineImageItem* item = Add(0, 0, 0);
  Lay();
  EXPECT_EQ(item->GetImageWidth(), 0);
  EXPECT_EQ(item->GetBoxWidth(), 6);
  EXPECT_EQ(item->GetBoxHeight(), 0);
  EXPECT_EQ(item->GetPicture()->Width(), 16);  // the loading picture, centred on a point
  item->SetLocalPath(WritePicture(root.path(), "p.png", 100, 50).c_str());
  EXPECT_EQ(item->LoadPicture(), 1);
  EXPECT_EQ(item->GetImageWidth(), 100);
  EXPECT_EQ(item->GetImageHeight(), 50);
  EXPECT_EQ(layout->GetContext()->m_bBoxesChanged, 1);
}

TEST_F(ImageElementTest, ErrorPictureFillsTwiceItsSizeWithAnOutline) {
  CInlineImageItem* item = Add(0, 0, 0);
  item->ShowErrorPicture();
  Lay();
  EXPECT_EQ(item->IsLoaded(), 0);
  EXPECT_EQ(item->GetImageWidth(), 64);
  EXPECT_EQ(item->GetImageHeight(), 64);
  EXPECT_EQ(item->GetBoxHeight(), 72);
  frame.Fill(0xFFFF);
  layout->OnDraw();
  const int ax = item->m_rect.left + item->GetImagePos().x;
  const int ay = item->m_rect.top + item->GetImagePos().y + layout->GetTopMargin() + layout->GetLineGap();
  EXPECT_EQ(frame.Pixel(ax + 16, ay + 16), 0xF800);  // the 32 x 32 picture, centred
  EXPECT_EQ(frame.Pixel(ax + 15, ay + 16), 0xFFFF);
  EXPECT_NE(frame.Pixel(ax, ay + 30), 0xFFFF);       // the outline of the area
  EXPECT_NE(frame.Pixel(ax + 63, ay + 30), 0xFFFF);
  frame.Dump("error-picture");
}

TEST_F(ImageElementTest, AFileThatCannotBeDecodedShowsTheErrorPicture) {
  CInlineImageItem* item = Add(0, 0, 0);
  root.WriteFile("bad.png", "\x89PNG not really a picture");
  item->SetLocalPath(u"\\bad.png");
  EXPECT_EQ(item->LoadPicture(), 0);
  EXPECT_EQ(item->IsLoaded(), 0);
  ASSERT_NE(item->GetPicture(), nullptr);
  EXPECT_EQ(item->GetPicture()->Width(), 32);
  EXPECT_EQ(item->GetImageWidth(), 64);
  // A missing file changes nothing.
  CInlineImageItem* other = Add(0, 40, 40);
  other->SetLocalPath(u"\\missing.png");
  EXPECT_EQ(other->LoadPicture(), 0);
  EXPECT_EQ(other->GetPicture()->Width(), 16);
  EXPECT_EQ(other->GetImageWidth(), 40);
}

TEST_F(ImageElementTest, PlaceholderIsScaledToASmallerDeclaredSize) {
  CInlineImageItem* item = Add(0, 10, 30);
  EXPECT_EQ(item->GetPicture()->Width(), 10);
  EXPECT_EQ(item->GetPicture()->Height(), 16);
  frame.skinMissing = true;
  CInlineImageItem* bare = Add(0, 40, 40, u"图");
  Lay();
  EXPECT_EQ(bare->GetPicture(), nullptr);
  layout->OnDraw();  // outline and caption only
}

struct BoxCase {
  int cls, w, h;
  const char16_t* caption;
  int boxW, boxH, lines, imageX, imageY, captionX, captionY;
};

TEST_F(ImageElementTest, BoxesAndCaptionPositions) {
  // Caption font 16 (the screen's default), gap and margin 3, line height 24.
  const BoxCase cases[] = {
      {0, 100, 50, nullptr, 106, 72, 0, 3, 16, 53, 69},
      // A picture of whole lines has no room for the spacing: it starts at the top of its box.
      {0, 100, 48, nullptr, 106, 48, 0, 3, 0, 53, 45},
      // A caption wider than a 40-pixel picture widens the box to 6 x 16 and wraps at 96.
      {0, 40, 16, u"天地玄黄宇宙洪荒日月", 102, 72, 2, 31, 3, 3, 22},
      {4, 40, 16, u"天地玄黄宇宙洪荒日月", 102, 72, 2, 31, 6, 3, 25},
      // A short caption under a wide picture: centred under it, at the bottom of the box.
      {1, 100, 20, u"天地", 106, 48, 1, 3, 6, 37, 29},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << c.cls << " " << c.w << "x" << c.h);
    layout->Clear();
    CInlineImageItem* item = Add(c.cls, c.w, c.h, c.caption);
    Lay();
    EXPECT_EQ(item->GetBoxWidth(), c.boxW);
    EXPECT_EQ(item->GetBoxHeight(), c.boxH);
    EXPECT_EQ(item->GetCaptionLineCount(), c.lines);
    EXPECT_EQ(item->GetImagePos().x, c.imageX);
    EXPECT_EQ(item->GetImagePos().y, c.imageY);
    EXPECT_EQ(item->GetCaptionPos().x, c.captionX);
    EXPECT_EQ(item->GetCaptionPos().y, c.captionY);
  }
}

TEST_F(ImageElementTest, OnlyTheSixClassesMakeElementsAndRequests) {
  RecordingSource source;
  layout->SetViewListener(&source);
  const char16_t* names[] = {u"blockleft", u"blockcenter", u"blockright", u"inlineimg", u"floatleft", u"floatright"};
  for (const char16_t* n : names) layout->OnImage(u"a.png", 10, 10, n, nullptr);
  for (const char16_t* n : {u"BlockLeft", u"float", u"", u"blockleft "}) layout->OnImage(u"a.png", 10, 10, n, nullptr);
  layout->OnImage(u"a.png", 10, 10, nullptr, nullptr);
  ASSERT_EQ(layout->GetItemCount(), 6);
  ASSERT_EQ(source.items.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(source.items[i], layout->GetItem(i));
    EXPECT_EQ(source.items[i]->GetClass(), i);
    EXPECT_EQ(std::u16string(source.items[i]->GetSource()), u"a.png");
  }
  // A link is laid out as plain text.
  layout->OnLinkText(u"天地", u"http://x");
  EXPECT_EQ(layout->GetItem(6)->GetKind(), EElem_TextRun);
  EXPECT_EQ(layout->GetItem(6)->GetCharCount(), 2);
}

TEST_F(ImageElementTest, ADownloadedPictureLaysThePageOutAgainAndKeepsThePlace) {
  std::u16string text = Cjk(14 * 30);
  layout->OnText(text.c_str());
  CInlineImageItem* item = Add(0, 0, 0);
  layout->OnText(text.c_str());
  Lay();
  CTextRun* after = static_cast<CTextRun*>(layout->GetItem(2));
  // The text after the picture begins on the last line of the text before it (an empty line, 8
  // pixels are left), then continues below the picture.
  ASSERT_GT(after->GetLineCount(), 2);
  EXPECT_EQ(after->GetLine(0)->nLength, 0);
  EXPECT_EQ(after->GetLine(1)->y, 720);
  layout->GoToPosition(14 * 35);  // a screen inside the text after the picture
  const int before = layout->GetPosition();
  item->SetLocalPath(WritePicture(root.path(), "late.png", 100, 50).c_str());
  ASSERT_EQ(item->LoadPicture(), 1);
  layout->OnDraw();
  EXPECT_EQ(item->GetBoxHeight(), 72);
  EXPECT_EQ(after->GetLine(1)->y, 720 + 72);
  EXPECT_EQ(layout->GetPosition(), before);
  EXPECT_EQ(layout->GetContext()->m_bBoxesChanged, 0);
}

}  // namespace
