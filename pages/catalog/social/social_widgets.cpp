// Layout lengths, number helpers and labels of the recommend, comment and present-a-book pages.
#include "pages/catalog/social/social_widgets.h"

#include "pages/catalog/catalog_env.h"
#include "platform/screen_metrics.h"
#include "portal/portal_channel.h"
#include "ui/controls/labels.h"
#include "ui/controls/multiline_label.h"
#include "ui/framework/ui_metrics.h"

namespace {

struct tagSize {
  int w, h;
};
// Paired by index with kTable: entry i here selects row i there, so a size added, removed or moved
// must be changed in both arrays and in the loop bound of SocialMetrics.
const tagSize kSizes[9] = {{240, 320}, {240, 400}, {320, 240}, {320, 480}, {360, 640},
                           {480, 640}, {480, 720}, {480, 800}, {800, 480}};

const tagSocialMetrics kTable[9] = {
    // pad marg hext lgap tgap | M  G  B  L  R  I
    {5, 10, 20, 2, 2, 5, 3, 5, 4, 8, 20},
    {5, 10, 20, 2, 2, 5, 3, 5, 4, 8, 20},
    {5, 10, 20, 3, 3, 5, 3, 6, 4, 8, 20},
    {6, 13, 26, 3, 3, 6, 4, 6, 5, 10, 26},
    {8, 15, 30, 3, 3, 8, 5, 8, 6, 12, 30},
    {10, 20, 40, 4, 4, 10, 6, 10, 8, 16, 40},
    {10, 20, 40, 4, 4, 10, 6, 10, 8, 16, 40},
    {10, 20, 40, 4, 4, 10, 6, 10, 8, 16, 40},
    {10, 20, 40, 4, 4, 10, 6, 10, 8, 16, 40},
};

}  // namespace

// Both sides must match exactly, so 320x240 and 240x320 are different entries. A screen that is
// not listed, such as 480x854, gets row 0, the lengths for 240x320.
const tagSocialMetrics& SocialMetrics() {
  const int w = g_screenMetrics.m_nScreenWidth, h = g_screenMetrics.m_nScreenHeight;
  for (int i = 0; i < 9; ++i)
    if (kSizes[i].w == w && kSizes[i].h == h) return kTable[i];
  return kTable[0];
}

// Hides the fourth to seventh characters: "12345678901" becomes "123****8901". Under seven
// characters there is no tail to append, and substr(7) would throw, so "12345" gives "123****".
std::u16string MaskWriterNumber(const std::u16string& number) {
  if (number.empty()) return std::u16string();
  if (number.size() < 7) return number.substr(0, 3) + u"****";
  return number.substr(0, 3) + u"****" + number.substr(7);
}

// Keeps the last eleven digits, so a country prefix drops off: "+86 123 4567 8901" has thirteen
// digits and gives "12345678901". Shorter input stays short, which IsMobileNumber then rejects.
std::u16string ContactNumberForField(const std::u16string& number) {
  std::u16string digits;
  for (char16_t c : number)
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  return digits.size() > 11 ? digits.substr(digits.size() - 11) : digits;
}

int IsMobileNumber(const std::u16string& number) {
  if (number.size() != 11) return 0;
  for (char16_t c : number)
    if (c < u'0' || c > u'9') return 0;
  return 1;
}

CTextLabel* MakeSocialLabel(CAppFrame* frame, const char16_t* text, int width, int height, int colour, int focusable) {
  const int fs = UiMetrics().m_nFontNormal;
  CTextLabel* label = CreateTextLabel(frame, nullptr, 0, 0, width > 0 ? width : 1, height > 0 ? height : fs,
                                      text ? text : u"", nullptr, nullptr, fs, 0, 0, 0);
  if (!label) return nullptr;
  label->SetCanFocus(focusable);
  // The same colour goes to both states, so the text looks alike selected or not; a focusable
  // label shows its selection through the image instead.
  label->SetHiTextColorIndex(colour);
  label->SetNormalColorIndex(colour);
  if (focusable) label->SetSelImage(u"\\selected.png");
  return label;
}

CMultiLineLabel* MakeSocialWrappedLabel(CAppFrame* frame, const char16_t* text, int width) {
  const int fs = UiMetrics().m_nFontNormal;
  CMultiLineLabel* label =
      CreateMultiLineLabel(frame, nullptr, 0, 0, width > 0 ? width : 1, fs, text ? text : u"", fs, 0, 0);
  if (label) {
    label->SetHiTextColorIndex(33);
    label->SetLineSpacing(UiMetrics().m_nLen3a);
  }
  return label;
}

// The width has to be set before Refresh, because the wrapped height depends on it. An empty
// measurement returns 0 although the label itself keeps a height of 1.
int FitWrappedLabel(CMultiLineLabel* label, int width) {
  if (!label) return 0;
  const int w = width > 1 ? width : 1;
  label->SetSize(w, 1);
  label->Refresh(1);
  const int h = label->GetTextHeight();
  label->SetSize(w, h > 0 ? h : 1);
  return h;
}

// The void pointer carries no type, so it must hold the address of the CWidget base. A hidden
// widget is still moved, just not drawn.
void DrawSocialWidget(void* widget, int x, int y) {
  CWidget* w = static_cast<CWidget*>(widget);
  if (!w) return;
  w->SetPosition(x, y);
  if (w->IsVisible()) w->OnDraw();
}

CPortalChannel* SocialChannel() { return CatalogEnv().channel; }

// Lets go only while this listener is still the registered one, so a late call from an old page
// cannot disconnect the page that took over the channel.
void ReleaseSocialChannel(IPortalListener* listener) {
  CPortalChannel* ch = CatalogEnv().channel;
  if (ch && listener && ch->m_pListener == listener) ch->SetListener(nullptr);
}
