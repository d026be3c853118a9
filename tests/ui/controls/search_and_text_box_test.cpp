// The search box (field size from the button image, press with and without a keyword, the first tap
// focusing the field and its release starting the editing) and the multi-line text box (hint, wrapped text after
// editing, "..." on the last line that fits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_frame.h"
#include "host/edit_view.h"
#include "ui/framework/app_services.h"
#include "ui/controls/input_field.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/push_button.h"
#include "ui/controls/search_box.h"
#include "ui/controls/text_box.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/text_layout.h"

namespace {

struct Search {
  std::u16string keyword;
  bool null;
  int flag;
  bool operator==(const Search& o) const { return keyword == o.keyword && null == o.null && flag == o.flag; }
};

class SearchRecorder : public ISearchListener {
 public:
  int OnSearch(const char16_t* keyword, int flag) override {
    calls.push_back({keyword ? keyword : u"", keyword == nullptr, flag});
    return 0;
  }
  std::vector<Search> calls;
};

std::vector<std::u16string> g_messages;
void RecordMessage(CAppFrame*, IDialogListener*, const char16_t*, const char16_t* text, const char16_t*,
                   const char16_t*, int ms) {
  g_messages.push_back(text);
  EXPECT_EQ(ms, 3000);
}

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<ControlFrame>(240, 320);
    ASSERT_TRUE(frame->StartWithBar());
    g_messages.clear();
    UiAppServices().pfnShowTimedMessage = RecordMessage;
  }
  void TearDown() override {
    UiAppServices() = tagAppServices();
    UiSetPendingInputField(nullptr);
    frame.reset();
  }
  void AddButtonImages() {
    frame->AddImage(u"\\Control\\button_21.png", 60, 24);
    frame->AddImage(u"\\Control\\button_22.png", 60, 24);
    frame->AddImage(u"\\Control\\button_23.png", 60, 24);
  }
  template <class W>
  static int Tap(W* w, int x, int y) {
    w->OnPenEvent(EPenAction_Down, x, y);
    return w->OnPenEvent(EPenAction_Up, x, y);
  }
  std::unique_ptr<ControlFrame> frame;
};

TEST_F(EntryTest, SearchFieldTakesItsSizeFromTheButtonImage) {
  CSearchBox* bare = CreateSearchBox(frame.get(), 1);
  EXPECT_EQ(bare->GetField()->GetWidth(), 0);  // no image: the field keeps its creation size
  delete bare;
  AddButtonImages();
  CSearchBox* box = CreateSearchBox(frame.get(), 1);
  box->SetPosition(0, 40);
  EXPECT_EQ(box->GetField()->GetWidth(), 240 - 10 - 5 - 60);
  EXPECT_EQ(box->GetField()->GetHeight(), 24 - 4);
  EXPECT_EQ(std::u16string(box->GetField()->GetHint()), u"请输入关键字");
  EXPECT_EQ(std::u16string(box->GetButton()->GetCaption()), u"本地搜索");
  EXPECT_EQ(box->GetButton()->GetLeft(), 165 + 5);
  EXPECT_EQ(box->GetField()->GetTop(), 42);
  int w = 0, h = 0;
  box->GetPreferredSize(&w, &h);
  EXPECT_EQ(w, 230);
  EXPECT_EQ(h, 24);
  EXPECT_TRUE(box->HitTest(tagUiPoint{229, 41}));
  EXPECT_FALSE(box->HitTest(tagUiPoint{230, 41}));
  EXPECT_FALSE(box->HitTest(tagUiPoint{10, 40}));  // the top edge is outside
  delete box;
}

TEST_F(EntryTest, SearchButtonReportsTheKeywordOrAsksForOne) {
  AddButtonImages();
  CSearchBox* box = CreateSearchBox(frame.get(), 1);
  box->SetPosition(0, 40);
  SearchRecorder rec;
  box->SetSearchListener(&rec);
  const int bx = box->GetButton()->GetLeft() + 5, by = 45;
  EXPECT_EQ(Tap(box, bx, by), EResult_Handled);
  EXPECT_EQ(g_messages, std::vector<std::u16string>{u"请输入关键字"});
  EXPECT_EQ(rec.calls, (std::vector<Search>{{u"", true, 0}}));

  box->GetField()->SetText(u"三国");
  rec.calls.clear();
  Tap(box, bx, by);
  EXPECT_EQ(rec.calls, (std::vector<Search>{{u"三国", false, 0}, {u"", true, 0}}));
  EXPECT_EQ(g_messages.size(), 1u);
  // A press released outside the button reports nothing.
  rec.calls.clear();
  box->OnPenEvent(EPenAction_Down, bx, by);
  box->OnPenEvent(EPenAction_Up, bx + 100, by + 100);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_FALSE(box->GetButton()->HasFocus());
  delete box;
}

TEST_F(EntryTest, PenDownFocusesTheFieldAndLaterEventsGoToIt) {
  AddButtonImages();
  CSearchBox* box = CreateSearchBox(frame.get(), 1);
  box->SetPosition(0, 40);
  SearchRecorder rec;
  box->SetSearchListener(&rec);
  // The pen-down only focuses the field; the release goes to the field, which starts editing.
  EXPECT_EQ(box->OnPenEvent(EPenAction_Down, 20, 50), EResult_Handled);
  EXPECT_TRUE(box->GetField()->HasFocus());
  EXPECT_EQ(UiGetPendingInputField(), nullptr);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(box->OnPenEvent(EPenAction_Up, 20, 50), EResult_Handled);
  EXPECT_EQ(UiGetPendingInputField(), box->GetField());
  EXPECT_EQ(rec.calls.back(), (Search{u"", true, 1}));
  frame->Tick();
  EXPECT_TRUE(box->GetField()->IsEditShown());
  // A tap outside the field takes the focus away and ends the editing.
  EXPECT_EQ(box->OnPenEvent(EPenAction_Down, 20, 200), EResult_Handled);
  EXPECT_FALSE(box->GetField()->HasFocus());
  EXPECT_FALSE(box->GetField()->IsEditShown());
  EXPECT_EQ(box->OnPenEvent(EPenAction_Up, 20, 200), 0);
  delete box;
}

class TextBoxTest : public EntryTest {
 protected:
  CTextBox* MakeBox(int lines) {
    CTextBox* box = CTextBox::Create(frame.get(), tagInputFieldParams{0, 0, 300}, nullptr);
    box->SetSize(100, lines * 16);
    box->SetPosition(20, 40);
    return box;
  }
};

TEST_F(TextBoxTest, HintUntilTextIsEnteredThenWrappedText) {
  frame->SetDistinctPalette();
  CTextBox* box = MakeBox(3);
  box->SetHint(u"请输入意见");
  box->Paint();
  EXPECT_EQ(box->GetDrawnLineCount(), 0);
  EXPECT_EQ(frame->Pixel(23, 42), ControlFrame::Gdi565(GetPaletteColor(32)));  // the hint at (x + 2, y + 1)
  EXPECT_EQ(frame->Pixel(21, 80), ControlFrame::Gdi565(GetPaletteColor(31)));  // the fill

  box->SetFocus(1);
  frame->Tick();
  ASSERT_TRUE(box->IsEditShown());
  box->GetNativeEdit()->GetView()->HandleText(u"一二三四五六七八九十一二三四五");
  box->Paint();
  EXPECT_EQ(box->GetDrawnLineCount(), 0);  // the edit box shows the text while editing
  box->SetFocus(0);
  box->Paint();
  EXPECT_EQ(box->GetDrawnLineCount(), 2);  // 15 characters of 8 pixels in 98
  EXPECT_EQ(std::u16string(box->GetLastDrawnLine()), u"三四五");
  delete box;
}

TEST_F(TextBoxTest, TextLongerThanTheBoxEndsTheLastFittingLineWithDots) {
  CTextBox* box = MakeBox(3);
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += static_cast<char16_t>(u'一' + i);
  box->SetText(text.c_str());
  box->Paint();
  EXPECT_EQ(box->GetLayout()->GetLineCount(), 5);
  EXPECT_EQ(box->GetDrawnLineCount(), 3);
  const std::u16string last = box->GetLastDrawnLine();
  ASSERT_GE(last.size(), 3u);
  EXPECT_EQ(last.substr(last.size() - 3), u"...");
  EXPECT_LE(static_cast<int>(last.size()) * 8, 100);
  EXPECT_EQ(last[0], text[24]);  // the third line's own text comes first
  // A box a line high shows only that line with dots; one lower than a line shows nothing.
  box->SetSize(100, 16);
  box->Paint();
  EXPECT_EQ(box->GetDrawnLineCount(), 1);
  box->SetSize(100, 10);
  box->Paint();
  EXPECT_EQ(box->GetDrawnLineCount(), 0);
  delete box;
}

TEST_F(TextBoxTest, ShortLastFittingLineKeepsItsDotsAfterDrawing) {
  // A short line with its dots still fits the box, so the drawn text is the joined line itself; it must
  // outlive the drawing, since the box keeps a copy of it.
  CTextBox* box = MakeBox(2);
  box->SetText(u"一\n二\n三\n四");
  box->Paint();
  EXPECT_EQ(box->GetDrawnLineCount(), 2);
  EXPECT_EQ(std::u16string(box->GetLastDrawnLine()), u"二...");
  delete box;
}

TEST_F(TextBoxTest, IntroductionRowIsAsHighAsItsWrappedLabel) {
  CTextRow row(frame.get(), 0, nullptr);
  ASSERT_NE(row.GetLabel(), nullptr);
  const int labelH = row.GetLabel()->GetHeight();
  EXPECT_GT(labelH, 16);  // several lines
  EXPECT_EQ(labelH % 16, 0);
  row.SetWidth(240);
  EXPECT_EQ(row.GetHeight(), labelH + UiMetrics().m_nLen20a);
  EXPECT_FALSE(row.GetLabel()->CanFocus());
  row.Draw(0, 100, frame->GetEngine(), 240);
  EXPECT_EQ(row.GetLabel()->GetTop(), 100 + UiMetrics().m_nLen10b);
}

}  // namespace
