// Picture elements: pictures and captions, their boxes, and the placement of the six classes.
#include "reading_layout/image_element.h"

#include <algorithm>
#include <new>

#include "gfx/glintor.h"
#include "platform/pal.h"
#include "ui/framework/app_frame.h"
#include "ui/framework/font_cache.h"
#include "ui/framework/skin_base.h"
#include "ui/framework/skin_manager.h"
#include "ui/framework/text_layout.h"

namespace {

// Sizes, places and draws the pictures of a chapter. CreateImageItem picks the class, Layout first
// calls Measure for the box and then finds a place for it from the pen and the pictures in the
// context's m_activeImages, and Paint draws from the stored rectangle and offsets. Block pictures
// share a row or take one of their own, inline pictures move the pen along like a wide character,
// and floats stand at an edge. LoadPicture and ShowErrorPicture can change the size, so they set
// m_bBoxesChanged in the context, and the box is stale until the next Layout.
constexpr int kMaxBandSteps = 999;

// Relies on the three block classes being consecutive in TImageClass.
bool IsBlockClass(int c) { return c >= EImageClass_BlockLeft && c <= EImageClass_BlockRight; }

CInlineImageItem* ActiveAt(CLayoutContext* c, int i) { return static_cast<CInlineImageItem*>(c->m_activeImages.GetAt(i)); }

}  // namespace

// A size of zero or less is stored as 0, meaning not declared. The declared size also serves as
// the picture size until a file is loaded, so the text can be laid out around the picture
// beforehand. The context must not be null.
CInlineImageItem::CInlineImageItem(CLayoutContext* context, const char16_t* src, int width, int height,
                                   int imageClass, const char16_t* caption, int captionFontSize)
    : CLayoutElement(context), m_localPath(), m_src(src, -1), m_caption(caption, -1), m_bLoaded(0), m_nBoxWidth(0),
      m_nBoxHeight(0), m_nImageWidth(width > 0 ? width : 0), m_nImageHeight(height > 0 ? height : 0),
      m_nDeclaredWidth(width > 0 ? width : 0), m_nDeclaredHeight(height > 0 ? height : 0), m_pCaptionFont(nullptr),
      m_pImage(nullptr), m_nClass(imageClass), m_nGap(context->m_nSpacing), m_nPad(context->m_nSpacing),
      m_ptImage{0, 0}, m_ptCaption{0, 0}, m_pCaptionLayout(CTextLayout::Create()), m_nCaptionLines(0) {
  if (captionFontSize <= 0) captionFontSize = 16;
  m_pCaptionFont = GetCachedFont(captionFontSize, 0, 0, nullptr);
  if (m_pCaptionLayout && m_caption.m_nLength > 0) m_pCaptionLayout->SetText(m_caption.m_pText);
  m_pImage = SkinPicture(u"\\LoadingImage.png");
}

CInlineImageItem::~CInlineImageItem() {
  ReleaseCachedFont(m_pCaptionFont);
  DropLoaded();
  delete m_pCaptionLayout;
}

// m_bLoaded doubles as the ownership flag: a loaded picture was created by this element and is
// deleted here, while a skin picture came from the frame and is left alone.
void CInlineImageItem::DropLoaded() {
  if (m_bLoaded && m_pImage) COrvoImage::DeleteAImage(m_pImage);
  if (m_bLoaded) m_pImage = nullptr;
  m_bLoaded = 0;
}

COrvoImage* CInlineImageItem::SkinPicture(const char16_t* path) {
  CAppFrame* frame = m_pContext->m_pFrame;
  if (!frame) return nullptr;
  COrvoImage* image = frame->LoadImage(path);
  if (!image || m_nDeclaredWidth <= 0 || m_nDeclaredHeight <= 0) return image;
  if (image->Width() > m_nDeclaredWidth || image->Height() > m_nDeclaredHeight) {
    // Width and height are limited separately, so proportions may change: a 200 by 100 picture
    // declared as 120 by 150 is requested as 120 by 100. If scaling fails, the unscaled picture is
    // used.
    COrvoImage* scaled = frame->LoadImageEx(path, EImage_Scale, std::min(m_nDeclaredWidth, image->Width()),
                                            std::min(m_nDeclaredHeight, image->Height()));
    if (scaled) return scaled;
  }
  return image;
}

void CInlineImageItem::SetLocalPath(const char16_t* path) { m_localPath.Assign(path, -1); }

int CInlineImageItem::LoadPicture() {
  const char16_t* path = m_localPath.m_pText;
  if (!path || !path[0] || !PalPathExists(path)) return 0;
  // The file is decoded into a new image, so the picture now on show stays valid until the new one
  // has proved readable.
  COrvoImage* picture = COrvoImage::CreateImage(0, 0, 24);
  if (!picture) return 0;
  if (!COrvoImage::LoadAImage(path, picture) || picture->Width() <= 0 || picture->Height() <= 0) {
    // A file the imaging service cannot read is shown as the error picture, not as nothing.
    COrvoImage::DeleteAImage(picture);
    ShowErrorPicture();
    return 0;
  }
  // Must come before the two assignments below, since it looks at the old m_pImage and m_bLoaded
  // to decide whether to delete.
  DropLoaded();
  m_pImage = picture;
  m_bLoaded = 1;
  if (m_nDeclaredWidth > 0 && m_nDeclaredHeight > 0) {
    // With both sizes declared the reserved area stays as it is and just the picture shrinks. An
    // 800 by 600 file declared as 400 by 300 is stretched to 400 by 300; a smaller file is kept
    // and centred by Paint.
    if (picture->Width() > m_nDeclaredWidth || picture->Height() > m_nDeclaredHeight) {
      COrvoGfxEngine* engine = m_pContext->m_pFrame ? m_pContext->m_pFrame->GetEngine() : nullptr;
      if (engine)
        engine->StretchImage(picture, SSIZE{std::min(m_nDeclaredWidth, picture->Width()),
                                            std::min(m_nDeclaredHeight, picture->Height())});
    }
  } else {
    // With either size missing, the file's own size replaces both.
    m_nImageWidth = picture->Width();
    m_nImageHeight = picture->Height();
  }
  m_pContext->m_bBoxesChanged = 1;
  return 1;
}

void CInlineImageItem::ShowErrorPicture() {
  DropLoaded();
  m_pImage = SkinPicture(u"\\ErrorImage.png");
  if ((m_nDeclaredWidth <= 0 || m_nDeclaredHeight <= 0) && m_pImage) {
    // Without a full declared size the area is twice the error picture, which leaves a margin
    // inside the frame: a 40 by 30 picture gets 80 by 60.
    m_nImageWidth = 2 * m_pImage->Width();
    m_nImageHeight = 2 * m_pImage->Height();
  }
  m_pContext->m_bBoxesChanged = 1;
}

void CInlineImageItem::Measure() {
  const int lh = m_pContext->m_nLineHeight;
  const bool hasCaption = m_caption.m_nLength > 0 && m_pCaptionFont && m_pCaptionLayout;
  const int fh = hasCaption ? m_pCaptionFont->GetFontHeight() : 0;
  const int cw = hasCaption ? m_pCaptionFont->GetTextWidth(m_caption.m_pText, m_caption.m_nLength, 0) : 0;
  const int a = hasCaption ? 2 * m_nGap : m_nGap;
  int c = m_nImageWidth;
  // A caption wider than the picture wraps at no less than six font heights, so a narrow picture
  // does not squeeze it. For a picture 50 wide, a font height of 20 and a caption of 300, the wrap
  // width is 120.
  if (cw > c) c = std::max(c, 6 * fh);
  m_nBoxWidth = c + 2 * m_nPad;
  int n = 0, w1 = 0;
  if (hasCaption) {
    m_pCaptionLayout->SetFont(m_pCaptionFont);
    m_pCaptionLayout->SetWidth(c);
    n = m_pCaptionLayout->GetLineCount();
    const CWideString* first = m_pCaptionLayout->GetLine(0);
    if (first && first->m_pText) w1 = m_pCaptionFont->GetTextWidth(first->m_pText, first->m_nLength, 0);
  }
  m_nCaptionLines = n;
  const int d = m_nImageHeight + n * (a + m_nGap + fh);
  // Rounded up to whole text lines so that text beside or after the picture keeps to the line
  // grid: a height of 130 with lines of 30 gives 150.
  m_nBoxHeight = lh > 0 ? lh * ((d + lh - 1) / lh) : d;

  // Floats are arranged from the top, with the spare height from the rounding split above and
  // below.
  if (m_nClass == EImageClass_FloatLeft || m_nClass == EImageClass_FloatRight) {
    m_ptImage.y = m_nGap + (m_nBoxHeight - d) / 2;
    m_ptCaption.y = m_ptImage.y + m_nImageHeight + m_nGap;
    if (cw > m_nImageWidth) {
      m_ptCaption.x = m_nPad;
      // The narrower picture is centred over the first caption line: with a first line of 110 and
      // a picture of 50 it moves 30 to the right.
      m_ptImage.x = m_nPad + (w1 - m_nImageWidth) / 2;
    } else {
      m_ptImage.x = m_nPad;
      m_ptCaption.x = m_nPad + (m_nImageWidth - w1) / 2;
    }
  } else if (cw < m_nImageWidth) {
    // The other classes are arranged upwards from the bottom of the box, which is the edge that
    // lines up with neighbouring pictures and text.
    m_ptCaption.y = m_nBoxHeight - m_nGap - fh;
    m_ptCaption.x = m_nPad + (m_nImageWidth - w1) / 2;
    m_ptImage.y = m_ptCaption.y - m_nGap - m_nImageHeight;
    m_ptImage.x = m_nPad;
  } else {
    m_ptCaption.y = m_nBoxHeight - n * (a + m_nGap + fh);
    m_ptCaption.x = m_nPad;
    m_ptImage.y = m_ptCaption.y - m_nGap - m_nImageHeight;
    m_ptImage.x = m_nPad + (w1 - m_nImageWidth) / 2;
  }
  // A picture whose height is a whole number of lines has no room for the spacing: it starts at the
  // top of its box rather than above it.
  if (m_ptImage.y < 0) m_ptImage.y = 0;
}

void CInlineImageItem::Paint(COrvoGfxEngine* engine, int x, int y, int, int) {
  ++m_pContext->m_nPaintCalls;
  if (!engine) return;
  const int bx = x + m_rect.left, by = y + m_rect.top;
  const int ix = bx + m_ptImage.x, iy = by + m_ptImage.y;
  // The picture is centred in its area, which may be larger than the picture; an undersized or
  // error picture depends on this.
  if (m_pImage)
    engine->DrawTransImage(ix + (m_nImageWidth - m_pImage->Width()) / 2, iy + (m_nImageHeight - m_pImage->Height()) / 2,
                           m_pImage, 0);
  // The frame marks the reserved area while the loading or error picture is shown.
  if (!m_bLoaded) engine->DrawRect(ix, iy, ix + m_nImageWidth, iy + m_nImageHeight, GetPaletteColor(2), 1);
  // Measure counts lines only when the caption layout exists, so a positive count also makes
  // m_pCaptionLayout usable here.
  if (m_nCaptionLines > 0 && m_pCaptionFont) {
    const int fh = m_pCaptionFont->GetFontHeight();
    void* handle = m_pCaptionFont->GetFontHandle();
    const uint32_t colour = GetPaletteColor(2);
    for (int i = 0; i < m_nCaptionLines; ++i) {
      const CWideString* line = m_pCaptionLayout->GetLine(i);
      if (!line || !line->m_pText) continue;
      engine->DrawString(bx + m_ptCaption.x, by + m_ptCaption.y + i * (fh + m_nGap), colour, handle, line->m_pText,
                         line->m_nLength);
    }
  }
}

// ---- Block pictures --------------------------------------------------------------------------------

void CBlockImage::Layout() {
  // Apart from a box wider than the region, placement leaves the pen where it was. Text then moves
  // below the picture because GetFreeSpan reports no room on the bands a block picture covers.
  CLayoutContext* c = m_pContext;
  ++c->m_nLayoutCalls;
  Measure();
  const int L = c->m_rect.left, R = c->m_rect.right, lh = c->m_nLineHeight;
  const int W = m_nBoxWidth, H = m_nBoxHeight;
  // Pictures already standing on the pen's band form a row this one may join.
  int ls = 0, cs = 0, rs = 0, hm = 0, siblings = 0;
  for (int i = 0; i < c->m_activeImages.m_nCount; ++i) {
    CInlineImageItem* s = ActiveAt(c, i);
    if (s == this || !IsBlockClass(s->GetClass()) || s->m_rect.bottom <= m_pen.y + lh) continue;
    ++siblings;
    const int sw = s->GetBoxWidth();
    if (s->GetClass() == EImageClass_BlockLeft) ls += sw;
    else if (s->GetClass() == EImageClass_BlockCenter) cs += sw;
    else rs += sw;
    hm = std::max(hm, s->GetBoxHeight());
  }
  if (siblings > 0 && W < R - L && W + ls + cs + rs < R - L) {
    bool join = true;
    int left = 0;
    if (m_nClass == EImageClass_BlockLeft) {
      // Centre pictures split the row, so a side picture has to fit into half of what they leave.
      // In a region of 600 with 200 in the centre each side has 200: a width of 100 beside an
      // existing 50 fits.
      if (cs && W + ls >= (R - L - cs) / 2) join = false;
      else left = L + ls;
    } else if (m_nClass == EImageClass_BlockRight) {
      if (cs && W + rs >= (R - L - cs) / 2) join = false;
      else left = R - rs - W;
    } else {
      // The centred group is centred anew with the newcomer at its right end. In a region from 0
      // to 600, an existing 200 and a new 100 start at 150: the old one moves to 150 and the new
      // one stands at 350.
      const int t = (R - L - W - cs) / 2;
      if (t < ls || t < rs) {
        join = false;
      } else {
        int run = L + t;
        for (int i = 0; i < c->m_activeImages.m_nCount; ++i) {
          CInlineImageItem* s = ActiveAt(c, i);
          if (s == this || s->GetClass() != EImageClass_BlockCenter || s->m_rect.bottom <= m_pen.y + lh) continue;
          s->m_rect.left = run;
          s->m_rect.right = run + s->GetBoxWidth();
          run = s->m_rect.right;
        }
        left = run;
      }
    }
    if (join) {
      m_rect.left = left;
      m_rect.right = left + W;
      // A row shares its bottom edge. With the pen at 100, lines of 30, a height of 60 and a
      // tallest sibling of 90, the bottom is 220 and the top 160. Shorter siblings are lowered by
      // AlignWith.
      m_rect.bottom = m_pen.y + lh + std::max(H, hm);
      m_rect.top = m_rect.bottom - H;
      return;
    }
  }
  // A row of its own.
  int top = m_pen.y;
  // At the left edge the pen's line is still unused and can be taken; otherwise the row starts on
  // a later band that is free over the full width.
  if (m_pen.x != L) {
    top = m_pen.y + lh;
    FindFreeBand(c, &top, R - L, H);
  }
  m_rect.top = top;
  m_rect.bottom = top + H;
  // A box wider than the region is cut to it, and the pen moves below.
  if (W > R - L) {
    m_rect.left = L;
    m_rect.right = R;
    m_pen = {L, m_rect.bottom};
    return;
  }
  if (m_nClass == EImageClass_BlockLeft) m_rect.left = L;
  else if (m_nClass == EImageClass_BlockCenter) m_rect.left = L + (R - L - W) / 2;
  else m_rect.left = R - W;
  m_rect.right = m_rect.left + W;
}

void CBlockImage::AlignWith(CLayoutElement* image) {
  CInlineImageItem* other = static_cast<CInlineImageItem*>(image);
  // Pictures are lowered but not raised, so a shorter follower changes nothing.
  if (!other || !IsBlockClass(other->GetClass()) || other->m_rect.bottom <= m_rect.bottom) return;
  m_rect.bottom = other->m_rect.bottom;
  m_rect.top = m_rect.bottom - m_nBoxHeight;
}

// ---- Inline pictures -------------------------------------------------------------------------------

void CInlineImage::Layout() {
  CLayoutContext* c = m_pContext;
  ++c->m_nLayoutCalls;
  Measure();
  const int L = c->m_rect.left, R = c->m_rect.right, lh = c->m_nLineHeight;
  const int W = m_nBoxWidth, H = m_nBoxHeight;
  int y0 = m_pen.y, h0 = H;
  // Searches from the newest picture back for an inline one whose box spans the pen's line, to
  // stand on the same bottom edge. If it covers 100 to 190 and this one is 60 high, y becomes 130.
  for (int i = c->m_activeImages.m_nCount - 1; i >= 0; --i) {
    CInlineImageItem* s = ActiveAt(c, i);
    if (s == this || s->GetClass() != EImageClass_Inline) continue;
    if (s->m_rect.top < y0 && y0 < s->m_rect.bottom) {
      y0 = s->m_rect.top;
      h0 = s->GetBoxHeight();
      break;
    }
  }
  int left = m_pen.x, right = R;
  GetFreeSpan(c, y0, H, &left, &right);
  int x, y;
  // A picture that would fit an empty line goes down line by line to a wide enough band, for at
  // most kMaxBandSteps steps. One as wide as the region would find none, so it stays at the pen.
  if (right < left + W && W < R - L) {
    y = m_pen.y;
    int l = L;
    for (int i = 0; i < kMaxBandSteps; ++i) {
      y += lh;
      int r = R;
      l = L;
      GetFreeSpan(c, y, H, &l, &r);
      if (W < r - l) break;
    }
    x = l;
  } else {
    x = left;
    y = h0 > H ? y0 + (h0 - H) : y0;
  }
  m_rect = {x, y, x + W, y + std::max(lh, H)};
  // Past the right edge the pen goes to the line below, right of any float there; otherwise it
  // stops on the picture's last line, so text continues level with its bottom.
  if (m_rect.right > R) {
    int l = L, r = R;
    GetFreeSpan(c, m_rect.bottom, lh, &l, &r);
    m_pen = {l, m_rect.bottom};
  } else {
    m_pen = {x + W, m_rect.bottom - lh};
  }
}

void CInlineImage::AlignWith(CLayoutElement* image) {
  if (!image || image->m_rect.bottom <= m_rect.bottom) return;
  // The height is taken from the rectangle because Layout may have raised it to one line height.
  const int h = m_rect.bottom - m_rect.top;
  m_rect.bottom = image->m_rect.bottom;
  m_rect.top = m_rect.bottom - h;
}

// ---- Floating pictures -----------------------------------------------------------------------------

void CFloatImage::Layout() {
  CLayoutContext* c = m_pContext;
  ++c->m_nLayoutCalls;
  Measure();
  const int L = c->m_rect.left, R = c->m_rect.right, lh = c->m_nLineHeight;
  const int W = m_nBoxWidth, H = m_nBoxHeight;
  const int w = std::min(W, R - L);
  int y = m_pen.y;
  for (int i = 0; i < c->m_activeImages.m_nCount; ++i) {
    CInlineImageItem* s = ActiveAt(c, i);
    // Floats of the same side stack downwards: each starts no higher than the lowest bottom edge
    // among the others.
    if (s != this && s->GetClass() == m_nClass) y = std::max(y, s->m_rect.bottom);
  }
  int top;
  if (y > m_pen.y) {
    FindFreeBand(c, &y, w, H);
    top = y;
  } else if (m_pen.x == L) {
    top = m_pen.y;
  } else {
    top = m_pen.y + lh;
    FindFreeBand(c, &top, w, H);
  }
  m_rect.top = top;
  m_rect.bottom = top + H;
  // A float normally leaves the pen alone and text flows beside it; one wider than the region
  // leaves no room, so the pen goes below.
  if (W > R - L) {
    m_rect.left = L;
    m_rect.right = R;
    m_pen = {L, m_rect.bottom};
    return;
  }
  if (m_nClass == EImageClass_FloatLeft) {
    m_rect.left = L;
    m_rect.right = L + W;
  } else {
    m_rect.left = R - W;
    m_rect.right = R;
  }
}

// The caller owns the element. The left, centre and right types share their parent's code, so the
// imageClass number passed on is what decides the side.
CInlineImageItem* CreateImageItem(CLayoutContext* context, const char16_t* src, int width, int height,
                                  int imageClass, const char16_t* caption, int captionFontSize) {
  if (!context) return nullptr;
  switch (imageClass) {
    case EImageClass_BlockLeft:
      return new (std::nothrow) CBlockLeftImage(context, src, width, height, imageClass, caption, captionFontSize);
    case EImageClass_BlockCenter:
      return new (std::nothrow) CBlockCenterImage(context, src, width, height, imageClass, caption, captionFontSize);
    case EImageClass_BlockRight:
      return new (std::nothrow) CBlockRightImage(context, src, width, height, imageClass, caption, captionFontSize);
    case EImageClass_Inline:
      return new (std::nothrow) CInlineImage(context, src, width, height, imageClass, caption, captionFontSize);
    case EImageClass_FloatLeft:
      return new (std::nothrow) CFloatLeftImage(context, src, width, height, imageClass, caption, captionFontSize);
    case EImageClass_FloatRight:
      return new (std::nothrow) CFloatRightImage(context, src, width, height, imageClass, caption, captionFontSize);
    default:
      return nullptr;
  }
}
