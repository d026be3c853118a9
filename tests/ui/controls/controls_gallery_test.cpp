// The control gallery: one PNG per control state at 240x320 and 480x800, drawn from the generated skin
// with the real default font, written under the build folder (gallery/controls) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "ui/controls_fixture.h"
#include "host/text_render.h"
#include "ui/controls/combo_box.h"
#include "ui/framework/font_cache.h"
#include "ui/controls/labels.h"
#include "ui/controls/list_row.h"
#include "ui/controls/multiline_label.h"
#include "ui/controls/popups.h"
#include "ui/controls/push_button.h"
#include "ui/controls/quick_tips.h"
#include "ui/framework/text_layout.h"

namespace {

// Draws the controls in their typical states into an in-memory frame at two screen sizes and
// writes each state as a PNG. The fixture builds a fresh skinned frame for each size; the single
// test then works section by section: clear the background, put a control in a state, paint it,
// save. Popups go through the frame's modal pages, while the other controls are painted directly.
// Assertions cover just the frame's start and the file writes, so a changed look does not fail the
// test. Controls and rows borrow the frame and one cached font, so they must go before both.
class TextRow : public CListRow {
 public:
  TextRow(COrvoFont* font, std::u16string text) : CListRow(font, 1), text_(std::move(text)) {}
  // Padding goes above and below one line of text, and DrawContent starts the text one padding
  // down to match. With a font height of 16 and a padding of 8 the row is 32 high and the text
  // begins at 8.
  int MeasureHeight(int) override { return UiFontHeight(m_pFont) + 2 * UiMetrics().m_nLen8a; }
  void DrawContent(int selected, int x, int y, COrvoGfxEngine* engine, int width) override {
    UiDrawString(engine, x + m_nLeftMargin, y + UiMetrics().m_nLen8a, GetPaletteColor(selected ? 1 : 0), m_pFont,
                 text_.c_str());
    // The separator takes the row's own last pixel line; one pixel lower it would fall into the
    // next row.
    engine->DrawHLine(x, y + m_nHeight - 1, x + width, 1, GetPaletteColor(2), 0, 0, 160);
  }

 private:
  // An owned copy, because the rows are built from temporary strings and the text is read again at
  // each paint.
  std::u16string text_;
};

class GalleryTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  // If the frame fails to start, the assertion leaves SetUp and the test body is skipped, but
  // TearDown still runs and puts the box font back.
  void SetUp() override {
    host::UseVirtualClock();
    host::ResetMessageQueue();
    frame = std::make_unique<SkinnedFrame>(GetParam().first, GetParam().second);
    ASSERT_TRUE(frame->ok);
    host::UseBoxFont(0);  // the real font for people
    out = fs::path(LECTORIA_BINARY_DIR) / "gallery" / "controls";
    // Succeeds when the folder already exists, as it does for the second size; the size in each
    // file name keeps the two sets apart.
    fs::create_directories(out);
  }
  void TearDown() override {
    frame.reset();
    // The font choice is global, so the 8-pixel box glyphs are restored for tests that count on
    // fixed text widths.
    host::UseBoxFont(8);
  }
  // Has to come before each separate picture: dimming blends with what is already on the screen,
  // so without a clear the earlier picture would show through.
  void Background() { frame->Clear(Rgb565(0xE8F0F8)); }
  // "toast" at 240x320 becomes toast_240x320.png. A failed write is recorded without stopping the
  // test, so the remaining pictures are still made.
  void Save(const std::string& name) {
    const std::string file = (out / (name + "_" + std::to_string(GetParam().first) + "x" +
                                     std::to_string(GetParam().second) + ".png")).string();
    EXPECT_TRUE(frame->WritePng(file)) << file;
  }
  std::unique_ptr<SkinnedFrame> frame;
  fs::path out;
};

// Mixes full-width and Latin characters, digits, punctuation and a hard line break, so wrapping
// meets different glyph widths. The tall box, the text view and the multi-line label share it.
const char16_t* kText =
    u"掌上书苑为您准备了丰富的图书、漫画和杂志。本期推荐《山海之间》第3.14版，共计12345字，"
    u"欢迎阅读！如有疑问，请联系客服。\n第二段：点击“确定”继续，点击“取消”返回。";

TEST_P(GalleryTest, Controls) {
  const auto& m = UiMetrics();
  const int W = frame->GetScreenWidth(), H = frame->GetScreenHeight();
  COrvoFont* font = GetCachedFont(m.m_nFontNormal, 0, 0, nullptr);

  // Message box: compact, tall with two buttons, and with the spinner, over a dimmed screen.
  CMessageBox* box = frame->MakeMessageBox();
  struct Form {
    const char* name;
    int style;
    const char16_t* text;
    const char16_t* left;
    const char16_t* right;
  };
  for (const Form& f : {Form{"messagebox_compact", EMsgStyle_TextOnly, u"操作成功", nullptr, nullptr},
                        Form{"messagebox_tall_buttons", EMsgStyle_TextOnly, kText, u"确定", u"取消"},
                        Form{"messagebox_question", EMsgStyle_TextOnly, u"确定要删除这本书吗？删除后无法恢复。", u"确定", u"取消"},
                        Form{"messagebox_spinner", EMsgStyle_IconLeft, u"请稍候", nullptr, u"取消"}}) {
    // No listener is given, since no result is awaited; HideMessage at the end of each pass takes
    // the box down before the next picture.
    box->ShowFor(nullptr, f.style, u"信息", f.text, f.left, f.right);
    Background();
    frame->PaintModalPages();
    Save(f.name);
    frame->HideMessage();
  }

  // Toast and loading indicator (not dimmed).
  CToastPopup* toast = CreateToastPopup(frame.get());
  SetUpAppToast(toast);
  toast->ShowImageAndText(u"送花成功!", u"\\right.png");
  toast->SetVisible(1);
  Background();
  frame->PaintModalPages();
  Save("toast");
  // Hidden before the indicator is painted, because PaintModalPages draws whatever popups are up.
  toast->SetVisible(0);
  CLoadingIndicator* loading = CreateLoadingIndicator(frame.get());
  loading->SetVisible(1);
  Background();
  frame->PaintModalPages();
  Save("loading");
  loading->SetVisible(0);
  delete loading;
  delete toast;

  // List with rows, a selected row and the scroll bar shown by a pen-down.
  {
    // A stack object attached to the frame; the block ends its life while the frame and the font
    // still exist.
    CListCtrl list;
    CreateFocusableWidget(&list, frame.get());
    list.SetPosition(0, m.m_nLen30);
    list.SetSize(W, H - 2 * m.m_nLen30);
    list.CreateScrollBar();
    // Thirty rows overflow the view, which the scroll bar needs in order to show. The flag 1 hands
    // each new row to the list without cloning it.
    for (int i = 0; i < 30; ++i)
      list.AddItem(new TextRow(font, u"第" + std::u16string(1, static_cast<char16_t>(u'一' + 0)) + u"章 章节标题 " +
                                         std::u16string(1, static_cast<char16_t>(u'0' + i % 10))),
                   1);
    list.Relayout(0);
    list.SelectIndex(2);
    list.SetFocus(1);
    // Laid out again because an item that is selected and focused may have another height than at
    // rest.
    list.Relayout(0);
    Background();
    list.Paint();
    Save("list_selected");
    // The bar is up only while the pen is down, so the scroll and the picture come before the
    // pen-up.
    list.OnPenEvent(EPenAction_Down, W / 2, H / 2);
    list.ScrollBy(H / 3);
    Background();
    list.Paint();
    Save("list_scrolled_with_bar");
    list.OnPenEvent(EPenAction_Up, W / 2, H / 2);
  }

  // Text view with its scroll bar.
  {
    std::unique_ptr<CTextView> view(CTextView::Create(frame.get(), 1));
    view->SetPosition(m.m_nLen10b, m.m_nLen30);
    view->SetSize(W - 2 * m.m_nLen10b, H / 3);
    view->SetMargins(m.m_nLen5a, m.m_nLen5a, m.m_nLen5a, m.m_nLen5a);
    view->SetFrameColors(0, 0x808080, 0xFFFFFF, 0);
    view->SetText(kText, font, 0x202020, 0);
    Background();
    view->Paint();
    Save("textview");
  }

  // Labels, buttons, image control with a spinner, multi-line label.
  {
    // Cleared once for the whole section: the controls share one picture, and y carries the top of
    // the next line down the screen.
    Background();
    int y = m.m_nLen10b;
    std::unique_ptr<CTextLabel> plain(CreateTextLabel(frame.get(), nullptr, m.m_nLen10b, y, W / 2, m.m_nLen20a,
                                                      u"普通标签", nullptr, nullptr, m.m_nFontNormal, 0, 33, 0));
    plain->Paint();
    y += m.m_nLen30;
    std::unique_ptr<CTextLabel> cut(CreateTextLabel(frame.get(), nullptr, m.m_nLen10b, y, W / 2, m.m_nLen20a,
                                                    u"一个很长很长的标签文字会被截断", nullptr, nullptr,
                                                    m.m_nFontNormal, 0, 33, 0));
    cut->SetUnderline(1);
    cut->Paint();
    y += m.m_nLen30;
    std::unique_ptr<CPushButton> normal(CreatePushButton(frame.get(), nullptr, nullptr));
    normal->SetCaption(u"确定");
    normal->SetPosition(m.m_nLen10b, y);
    normal->Paint();
    std::unique_ptr<CPushButton> focused(CreatePushButton(frame.get(), nullptr, nullptr));
    focused->SetCaption(u"选中");
    focused->SetPosition(m.m_nLen10b + normal->GetWidth() + m.m_nLen10b, y);
    focused->SetFocus(1);
    focused->Paint();
    std::unique_ptr<CPushButton> grey(CreatePushButton(frame.get(), nullptr, nullptr));
    grey->SetCaption(u"禁用");
    // Each button starts one width and one margin after the last: with a width of 60 and a margin
    // of 10 the three stand at 10, 80 and 150.
    grey->SetPosition(m.m_nLen10b + 2 * (normal->GetWidth() + m.m_nLen10b), y);
    grey->SetPenEnabled(0);
    grey->Paint();
    y += normal->GetHeight() + m.m_nLen10b;
    std::unique_ptr<CCaptionButton> caption(CreateCaptionButton(frame.get(), nullptr, nullptr));
    caption->SetCaption(u"更多分册", u"\\Control\\button_22.png", u"\\Control\\button_21.png");
    caption->SetPosition(m.m_nLen10b, y);
    caption->Paint();
    std::unique_ptr<CImageCtrl> image(CreateImageCtrl(frame.get(), nullptr, 0));
    image->SetPosition(W / 2, y);
    image->SetLoadingImage(u"\\liveshop\\book.png", nullptr, 1);
    image->FitToImage(1);
    image->Paint();
    // The image sets the height of this line, and that height is settled by FitToImage, so the
    // label below must be placed after it.
    y += image->GetHeight() + m.m_nLen10b;
    std::unique_ptr<CMultiLineLabel> multi(CreateMultiLineLabel(frame.get(), nullptr, m.m_nLen10b, y,
                                                                W - 2 * m.m_nLen10b, 10, kText, m.m_nFontNormal, 0, 0));
    multi->TruncateLines(3, 1);
    multi->Paint();
    Save("labels_buttons");
  }

  // Combo box closed, focused and open with a size preview.
  {
    static const int sizes[] = {4, m.m_nReadFont1, m.m_nReadFont2, m.m_nReadFont3, m.m_nReadFont4};
    std::unique_ptr<CComboBox> combo(CreateComboBox(frame.get(), m.m_nLen60, nullptr));
    combo->SetPosition(m.m_nLen20a, m.m_nLen60);
    combo->SetSize(W / 2, m.m_nLen24);
    for (const char16_t* t : {u"小号字体", u"中号字体", u"大号字体", u"特大字体", u"超大字体", u"默认字体"}) combo->AddItem(t);
    combo->SetItemSource(sizes);
    Background();
    combo->Paint();
    Save("combo_closed");
    combo->SetFocus(1);
    Background();
    combo->Paint();
    Save("combo_focused");
    // Keys act on release here: Select opens the list, then Down moves the choice inside it.
    combo->OnKeyEvent(EUiKey_Select, EKeyAction_Release, 0);
    combo->OnKeyEvent(EUiKey_Down, EKeyAction_Release, 0);
    Background();
    combo->Paint();
    Save("combo_open");
  }

  // The quick tips rows in a list.
  {
    CListCtrl list;
    CreateFocusableWidget(&list, frame.get());
    const int rowH = UiFontHeight(font) + m.m_nLen3a;
    list.SetSize(W * 9 / 10, rowH * 7);
    // The size must be set first, as centring reads it back. At 240 wide the list is 216 wide and
    // starts at 12.
    list.SetPosition((W - list.GetWidth()) / 2, (H - list.GetHeight()) / 2);
    for (int i = 0; i < 5; ++i) list.AddItem(new CTipRow(frame.get(), font, kQuickTipTexts[i], i == 0 ? 0 : 1, nullptr), 1);
    list.AddItem(new COptionRow(frame.get(), font, nullptr, nullptr), 1);
    list.Relayout(0);
    Background();
    COrvoImage* pop = frame->LoadImage(u"\\popmessage.png");
    // Drawn before the list so that the rows lie on top of the picture.
    frame->GetEngine()->DrawTransImage((W - pop->Width()) / 2, (H - pop->Height()) / 2, pop, 0);
    list.Paint();
    Save("quick_tips");
  }
  // Released last, after the blocks whose rows and views hold this font have ended.
  ReleaseCachedFont(font);
}

// The name generator makes the size part of the test name, and the test framework accepts only
// letters, digits and underscores there, hence "x" as the separator.
INSTANTIATE_TEST_SUITE_P(Sizes, GalleryTest,
                         ::testing::Values(std::make_pair(240, 320), std::make_pair(480, 800)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
