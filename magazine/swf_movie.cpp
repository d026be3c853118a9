// Reading of the SWF movie subset: the header, the tag loop up to each ShowFrame, the dictionary and the
// display list. Every read is bounded by the current tag and by the movie's end; what lies past them
// reads as zeros.
#include "magazine/swf_movie.h"

#include <cstring>
#include <new>

#include "gfx/orvo_image.h"

namespace {
// Upper bound on the bytes String() takes for one string; its buffer adds one more for the
// terminator.
const int kMaxStringBytes = 65535;

// Null is accepted because a shape record's destructor passes its lists whatever the record's
// kind, and their allocation may have failed. Only the elements go here; the array object itself
// is deleted by the caller.
void FreeFills(CPtrArray* list) {
  if (list) list->FreeAll<SwfFillStyle>();
}
void FreeLines(CPtrArray* list) {
  if (list) list->FreeAll<SwfLineStyle>();
}
}  // namespace

CSwfShapeRecord::~CSwfShapeRecord() {
  FreeFills(newFills);
  FreeLines(newLines);
  delete newFills;
  delete newLines;
}

CSwfStyleGroup::~CSwfStyleGroup() {
  fills.FreeAll<SwfFillStyle>();
  lines.FreeAll<SwfLineStyle>();
  records.DeleteAll<CSwfShapeRecord>();
}

CSwfShape::~CSwfShape() { groups.DeleteAll<CSwfStyleGroup>(); }

CSwfBitmap::~CSwfBitmap() {
  // The image came from COrvoImage::CreateImage, so it goes back through that class rather than
  // through a plain delete. It is null when creation failed.
  if (image) COrvoImage::DeleteAImage(image);
}

CSwfEditText::~CSwfEditText() {
  delete[] fontClass;
  delete[] variableName;
  delete[] initialText;
}

CSwfPlacement::~CSwfPlacement() {
  delete colorTransform;
  delete matrix;
}

CSwfMovie::CSwfMovie() : m_dictionary(5), m_displayList(5) {}

CSwfMovie::~CSwfMovie() {
  ClearDictionary();
  ClearDisplayList();
}

// Keeps the pointer without copying or owning the bytes, so the buffer must outlive its use or be
// dropped with Stop(). ReadHeader must run before NextFrame: it finds the first tag and narrows
// the movie's end to the declared length.
void CSwfMovie::SetData(const uint8_t* data, uint32_t length) {
  m_pData = data;
  m_nLength = data ? length : 0;
  m_nMovieEnd = m_nLength;
  m_nPos = 0;
  m_nLimit = m_nLength;
  m_nBitsLeft = 0;
  m_nBitBuffer = 0;
}

// With every bound at zero, reads return 0 and never touch the null data pointer. A later
// NextFrame finds no tag, empties the dictionary and the display list, and reports the end.
void CSwfMovie::Stop() {
  m_pData = nullptr;
  m_nLength = 0;
  m_nMovieEnd = 0;
  m_nPos = 0;
  m_nLimit = 0;
  m_nFirstTag = 0;
  m_nBitsLeft = 0;
  m_nBitBuffer = 0;
  m_nTagStart = m_nTagEnd = m_nTagLength = 0;
}

// ---- Reading ----

uint8_t CSwfMovie::U8() {
  // Whole-byte reads start on a byte boundary, so bits left over from an earlier bit field are
  // dropped first. The limit is the current tag's end while a tag is handled, otherwise the
  // movie's end.
  Align();
  if (m_nPos >= m_nLimit) return 0;
  return m_pData[m_nPos++];
}

uint16_t CSwfMovie::U16() {
  // The low byte is read in its own statement to fix the order: bytes 34 12 give 0x1234.
  uint16_t lo = U8();
  return static_cast<uint16_t>(lo | (U8() << 8));
}

uint32_t CSwfMovie::U32() {
  uint32_t lo = U16();
  return lo | (static_cast<uint32_t>(U16()) << 16);
}

void CSwfMovie::Bytes(void* out, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < n; ++i) p[i] = U8();
}

// Takes bits from the highest of each byte down and carries on across byte boundaries without
// aligning. Past the limit it feeds zero bytes, so a cut field still returns a value. A width of 0
// consumes nothing and gives 0.
uint32_t CSwfMovie::UBits(int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    if (m_nBitsLeft == 0) {
      m_nBitBuffer = m_nPos < m_nLimit ? m_pData[m_nPos++] : 0;
      m_nBitsLeft = 8;
    }
    --m_nBitsLeft;
    v = (v << 1) | ((m_nBitBuffer >> m_nBitsLeft) & 1);
  }
  return v;
}

int32_t CSwfMovie::SBits(int n) {
  if (n <= 0) return 0;
  uint32_t v = UBits(n);
  // Two's complement of n bits: if the top bit is set, 2^n is subtracted. Five bits 11010 read as
  // 26 and become 26 - 32 = -6. The 64-bit step keeps the shift and the subtraction from
  // overflowing.
  if (n < 32 && (v >> (n - 1)) & 1) return static_cast<int32_t>(static_cast<int64_t>(v) - (int64_t{1} << n));
  return static_cast<int32_t>(v);
}

uint32_t CSwfMovie::Rgb() {
  uint32_t r = U8(), g = U8(), b = U8();
  // The packing is alpha, red, green, blue from the high byte down, with alpha forced to opaque.
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

uint32_t CSwfMovie::Rgba() {
  uint32_t r = U8(), g = U8(), b = U8(), a = U8();
  // Here red is in the low byte and alpha in the high one, unlike in Rgb(): bytes 11 22 33 44 give
  // 0x44332211.
  return r | (g << 8) | (b << 16) | (a << 24);
}

char* CSwfMovie::String() {
  Align();
  uint32_t start = m_nPos;
  while (m_nPos < m_nLimit && m_pData[m_nPos] != 0 && m_nPos - start < static_cast<uint32_t>(kMaxStringBytes)) ++m_nPos;
  uint32_t n = m_nPos - start;
  // The terminator is consumed only if there is one; a string cut by the limit or by the length
  // cap leaves the position where it stopped. The position has moved before the allocation, so the
  // fields that follow stay in step even when null is returned. The caller owns the new[] buffer.
  if (m_nPos < m_nLimit && m_pData[m_nPos] == 0) ++m_nPos;
  char* s = new (std::nothrow) char[n + 1];
  if (!s) return nullptr;
  if (n) std::memcpy(s, m_pData + start, n);
  s[n] = 0;
  return s;
}

void CSwfMovie::ReadRect(SwfRect* r) {
  Align();
  // One 5-bit width serves all four values, and both x values come before the y values. A width of
  // 0 gives an all-zero rectangle.
  int n = static_cast<int>(UBits(5));
  r->xmin = SBits(n);
  r->xmax = SBits(n);
  r->ymin = SBits(n);
  r->ymax = SBits(n);
  Align();
}

void CSwfMovie::ReadMatrix(SwfMatrix* m) {
  Align();
  *m = SwfMatrix();
  // Scale and rotation are optional, each behind its own flag bit and with its own width; absent
  // ones keep the default values. The translation has no flag and is always read.
  if (UBits(1)) {
    int n = static_cast<int>(UBits(5));
    m->scaleX = SBits(n);
    m->scaleY = SBits(n);
  }
  if (UBits(1)) {
    int n = static_cast<int>(UBits(5));
    m->rotateSkew0 = SBits(n);
    m->rotateSkew1 = SBits(n);
  }
  int n = static_cast<int>(UBits(5));
  m->translateX = SBits(n);
  m->translateY = SBits(n);
  Align();
}

void CSwfMovie::ReadColorTransform(SwfColorTransform* c, bool withAlpha) {
  Align();
  *c = SwfColorTransform();
  // The add flag comes first in the stream, yet the multiply values precede the add values, so the
  // two blocks below must keep their order. The 4-bit width allows at most 15 bits, which fit
  // int16_t.
  c->hasAdd = static_cast<int>(UBits(1));
  c->hasMultiply = static_cast<int>(UBits(1));
  int n = static_cast<int>(UBits(4));
  if (c->hasMultiply) {
    c->redMultiply = static_cast<int16_t>(SBits(n));
    c->greenMultiply = static_cast<int16_t>(SBits(n));
    c->blueMultiply = static_cast<int16_t>(SBits(n));
    // Alpha is present only in the form used by PlaceObject2; reading it for the other tags would
    // shift every later value.
    if (withAlpha) c->alphaMultiply = static_cast<int16_t>(SBits(n));
  }
  if (c->hasAdd) {
    c->redAdd = static_cast<int16_t>(SBits(n));
    c->greenAdd = static_cast<int16_t>(SBits(n));
    c->blueAdd = static_cast<int16_t>(SBits(n));
    if (withAlpha) c->alphaAdd = static_cast<int16_t>(SBits(n));
  }
  Align();
}

void CSwfMovie::ReadFillStyles(CPtrArray* list, int* count) {
  int n = U8();
  // 255 is an escape: the real count follows in 16 bits. The count handed back is the declared
  // one, so the list can be shorter when the tag ends early or memory runs out.
  if (n == 0xFF) n = U16();
  *count = n;
  // Each style takes at least one byte: stop at the tag's end whatever the count says.
  for (int i = 0; i < n && m_nPos < m_nLimit; ++i) {
    SwfFillStyle* f = new (std::nothrow) SwfFillStyle;
    if (!f) return;
    f->type = U8();
    if (f->type & 0x10) {
      ReadMatrix(&f->matrix);
      int entries = U8();
      for (int k = 0; k < entries && m_nPos < m_nLimit; ++k) {
        // Gradient entries, a ratio byte and a colour, are read only to get past them; the style
        // keeps just its type and matrix.
        U8();
        Rgb();
      }
    } else if (f->type & 0x40) {
      f->bitmapId = U16();
      ReadMatrix(&f->matrix);
    } else {
      f->colour = Rgb();
    }
    if (!list->Add(f)) {
      delete f;
      return;
    }
  }
}

void CSwfMovie::ReadLineStyles(CPtrArray* list, int* count) {
  int n = U8();
  if (n == 0xFF) n = U16();
  *count = n;
  for (int i = 0; i < n && m_nPos < m_nLimit; ++i) {
    SwfLineStyle* l = new (std::nothrow) SwfLineStyle;
    if (!l) return;
    l->width = U16();
    l->colour = Rgb();
    if (!list->Add(l)) {
      delete l;
      return;
    }
  }
}

// Needs m_nFillBits and m_nLineBits set by the caller, since style indices have no width of their
// own. Records are bit-packed with no alignment between them. Failure to allocate or add ends the
// list early, and NextFrame still resumes at the tag's end.
void CSwfMovie::ReadShapeRecords(CSwfStyleGroup* group) {
  Align();
  for (;;) {
    // Past the tag's end every bit reads as 0, which is the end record.
    if (m_nPos >= m_nLimit && m_nBitsLeft == 0) break;
    CSwfShapeRecord* rec = new (std::nothrow) CSwfShapeRecord;
    if (!rec) return;
    if (UBits(1)) {
      if (UBits(1)) {
        rec->kind = CSwfShapeRecord::kStraight;
        // The stored width is two less than the real one, so coordinates take 2 to 17 bits.
        rec->bits = static_cast<uint8_t>(UBits(4) + 2);
        rec->generalLine = static_cast<uint8_t>(UBits(1));
        if (rec->generalLine) {
          rec->dx = SBits(rec->bits);
          rec->dy = SBits(rec->bits);
        } else {
          // An axis-aligned line stores one delta only; the flag tells which, and the other keeps
          // its initial value.
          rec->vertical = static_cast<uint8_t>(UBits(1));
          if (rec->vertical) rec->dy = SBits(rec->bits);
          else rec->dx = SBits(rec->bits);
        }
      } else {
        rec->kind = CSwfShapeRecord::kCurved;
        rec->bits = static_cast<uint8_t>(UBits(4) + 2);
        rec->controlX = SBits(rec->bits);
        rec->controlY = SBits(rec->bits);
        rec->anchorX = SBits(rec->bits);
        rec->anchorY = SBits(rec->bits);
      }
    } else {
      rec->flags = static_cast<uint8_t>(UBits(5));
      // A non-edit record with all five flags clear ends the shape. It is kept in the list as
      // well.
      if (rec->flags == 0) {
        rec->kind = CSwfShapeRecord::kEnd;
        if (!group->records.Add(rec)) delete rec;
        break;
      }
      rec->kind = CSwfShapeRecord::kStyleChange;
      if (rec->flags & 1) {
        rec->moveBits = static_cast<uint8_t>(UBits(5));
        rec->moveX = SBits(rec->moveBits);
        rec->moveY = SBits(rec->moveBits);
      }
      // These indices still use the old widths, even if this same record brings new styles below.
      if (rec->flags & 2) rec->fill0 = UBits(m_nFillBits);
      if (rec->flags & 4) rec->fill1 = UBits(m_nFillBits);
      if (rec->flags & 8) rec->line = UBits(m_nLineBits);
      // The style readers begin with a byte read, which skips to the next byte boundary. The two
      // 4-bit widths after them apply from the next record on.
      if (rec->flags & 16) {
        rec->newFills = new (std::nothrow) CPtrArray(5);
        rec->newLines = new (std::nothrow) CPtrArray(5);
        int fc = 0, lc = 0;
        if (rec->newFills) ReadFillStyles(rec->newFills, &fc);
        if (rec->newLines) ReadLineStyles(rec->newLines, &lc);
        rec->newFillBits = static_cast<uint8_t>(UBits(4));
        rec->newLineBits = static_cast<uint8_t>(UBits(4));
        m_nFillBits = rec->newFillBits;
        m_nLineBits = rec->newLineBits;
      }
    }
    if (!group->records.Add(rec)) {
      delete rec;
      return;
    }
  }
}

// ---- Header and frames ----

int CSwfMovie::ReadHeader() {
  if (!m_pData || m_nLength == 0) return 0;
  m_nPos = 0;
  m_nLimit = m_nLength;
  m_nBitsLeft = 0;
  Bytes(m_signature, 3);
  m_nVersion = U8();
  m_nFileLength = U32();
  // The smaller of the declared and the supplied length counts: a movie declaring 500 bytes in a
  // 300-byte buffer ends at 300.
  m_nMovieEnd = m_nFileLength < m_nLength ? m_nFileLength : m_nLength;
  m_nLimit = m_nMovieEnd;
  ReadRect(&m_frameRect);
  // The frame rate is 8.8 fixed point with the fraction first; the fraction is skipped, so bytes
  // 00 0C mean 12 frames a second.
  U8();
  m_nFrameRate = U8();
  m_nFrameCount = U16();
  m_nFirstTag = m_nPos;
  m_nFillBits = m_nLineBits = 0;
  m_bEndReached = 0;
  m_bFrameDone = 0;
  m_nFramesShown = 0;
  // The check comes last, so the fields are filled even when 0 is returned. Only the uncompressed
  // "FWS" form is accepted.
  return m_signature[0] == 'F' && m_signature[1] == 'W' && m_signature[2] == 'S' && m_nFileLength > 20 ? 1 : 0;
}

// Handles tags until a ShowFrame or the end. The call that meets the end empties both lists
// without rendering; the next one starts again from the first tag and rebuilds them.
void CSwfMovie::NextFrame() {
  if (m_bEndReached) {
    m_nPos = m_nFirstTag;
    m_nBitsLeft = 0;
    m_nFillBits = m_nLineBits = 0;
    m_nFramesShown = 0;
    m_bEndReached = 0;
  }
  m_bFrameDone = 0;
  while (!m_bFrameDone && !m_bEndReached) {
    m_nLimit = m_nMovieEnd;
    uint32_t code = 0, length = 0;
    if (m_nPos >= m_nMovieEnd || m_nMovieEnd - m_nPos < 2) {
      code = 0;
    } else {
      uint16_t head = U16();
      // The upper ten bits are the tag code and the lower six its length, with 63 meaning that a
      // 32-bit length follows. A head of 0x0040 is code 1 with length 0.
      code = head >> 6;
      length = head & 63;
      if (length == 63) {
        if (m_nMovieEnd - m_nPos < 4) code = 0;
        else length = U32();
      }
      // Compared with what is left, never added first: a length near 2^32 would wrap the position.
      if (code != 0 && length > m_nMovieEnd - m_nPos) code = 0;
    }
    // Code 0 is the real end tag, and also what a truncated head or an overlong tag was turned
    // into above.
    if (code == 0) {
      ClearDictionary();
      ClearDisplayList();
      m_bEndReached = 1;
      break;
    }
    m_nTagStart = m_nPos;
    m_nTagLength = length;
    m_nTagEnd = m_nPos + length;
    m_nLimit = m_nTagEnd;
    switch (code) {
      case 1:
        m_bFrameDone = 1;
        // The listener is called while the display list holds this frame's state, and before the
        // shown count goes up.
        if (m_pListener) m_pListener->RenderFrame();
        ++m_nFramesShown;
        break;
      case 2:
        DefineShape(length);
        break;
      case 4: {
        U16();
        U16();
        SwfMatrix m;
        ReadMatrix(&m);
        if (m_nPos < m_nTagEnd) {
          SwfColorTransform c;
          ReadColorTransform(&c, false);
        }
        break;
      }
      case 5: {
        // This older removal tag names the character before the depth; code 28 carries the depth
        // alone.
        U16();
        delete TakeAtDepth(U16());
        break;
      }
      case 9:
        m_nBackground = Rgb();
        break;
      case 21:
        DefineBits(length);
        break;
      case 23: {
        U16();
        while (m_nPos < m_nTagEnd) {
          uint32_t before = m_nPos;
          SwfColorTransform c;
          ReadColorTransform(&c, false);
          if (m_nPos == before) break;
        }
        break;
      }
      case 26:
        PlaceObject2();
        break;
      case 28:
        delete TakeAtDepth(U16());
        break;
      case 37:
        DefineEditText(length);
        break;
      default:
        break;
    }
    // The position is set from the tag's length, not from what the handler consumed, so unknown or
    // partly read tags cannot put the next head out of step.
    m_nPos = m_nTagEnd;
    m_nBitsLeft = 0;
    m_nLimit = m_nMovieEnd;
  }
}

// Takes ownership in either case: a character that cannot be added is deleted, so callers must not
// touch it afterwards.
void CSwfMovie::AddCharacter(CSwfCharacter* c) {
  if (!m_dictionary.Add(c)) delete c;
}

void CSwfMovie::DefineShape(uint32_t tagLength) {
  CSwfShape* shape = new (std::nothrow) CSwfShape;
  if (!shape) return;
  shape->kind = 2;
  shape->tagLength = tagLength;
  shape->id = U16();
  ReadRect(&shape->bounds);
  CSwfStyleGroup* group = new (std::nothrow) CSwfStyleGroup;
  // A group that was not added is not owned by the shape, hence its separate delete. Once added,
  // it goes with the shape.
  if (!group || !shape->groups.Add(group)) {
    delete group;
    delete shape;
    return;
  }
  ReadFillStyles(&group->fills, &group->fillCount);
  ReadLineStyles(&group->lines, &group->lineCount);
  group->numFillBits = static_cast<uint8_t>(UBits(4));
  group->numLineBits = static_cast<uint8_t>(UBits(4));
  // ReadShapeRecords reads its index widths from these members, so they must be set first.
  m_nFillBits = group->numFillBits;
  m_nLineBits = group->numLineBits;
  ReadShapeRecords(group);
  AddCharacter(shape);
}

void CSwfMovie::DefineBits(uint32_t tagLength) {
  CSwfBitmap* bitmap = new (std::nothrow) CSwfBitmap;
  if (!bitmap) return;
  bitmap->kind = 21;
  bitmap->tagLength = tagLength;
  bitmap->id = U16();
  for (int i = 0; i < 4; ++i) U8();
  bitmap->image = COrvoImage::CreateImage(0, 0, 24);
  // The rest of the tag is the JPEG; a tag too short to hold any leaves the picture empty.
  if (bitmap->image && m_nPos < m_nTagEnd) {
    COrvoImage::LoadAImageFromMemory(m_pData + m_nPos, m_nTagEnd - m_nPos, bitmap->image);
  }
  // The bitmap is registered even without a decoded image, so its id can still be found; users
  // must allow for a null or empty image.
  AddCharacter(bitmap);
}

void CSwfMovie::DefineEditText(uint32_t tagLength) {
  CSwfEditText* t = new (std::nothrow) CSwfEditText;
  if (!t) return;
  t->kind = 37;
  t->tagLength = tagLength;
  t->id = U16();
  ReadRect(&t->bounds);
  uint8_t first = U8(), second = U8();
  // The first byte becomes the high half: 0x05 and 0x20 give 0x0520, meaning font id, font height,
  // colour and layout are present. The optional fields below must be read in exactly this order,
  // as nothing in the tag marks where each begins.
  t->flags = static_cast<uint16_t>(first * 256 + second);
  if (first & 0x01) t->fontId = U16();
  if (second & 0x80) t->fontClass = String();
  if (first & 0x01) t->fontHeight = U16();
  if (first & 0x04) t->textColour = Rgba();
  if (first & 0x02) t->maxLength = U16();
  if (second & 0x20) {
    t->align = U8();
    t->leftMargin = static_cast<int16_t>(U16());
    t->rightMargin = static_cast<int16_t>(U16());
    t->indent = static_cast<int16_t>(U16());
    t->leading = static_cast<int16_t>(U16());
  }
  // The variable name has no flag and is always present, if only as an empty string.
  t->variableName = String();
  if (first & 0x80) t->initialText = String();
  AddCharacter(t);
}

// Hands ownership to the caller and leaves a null slot, so the placements at other depths keep
// their index (depth 3 is slot 2). An empty or out-of-range depth gives null, which callers can
// delete without a check.
CSwfPlacement* CSwfMovie::TakeAtDepth(uint16_t depth) {
  if (depth < 1 || depth > m_displayList.GetCount()) return nullptr;
  CSwfPlacement* p = static_cast<CSwfPlacement*>(m_displayList.GetAt(depth - 1));
  m_displayList.m_ppData[depth - 1] = nullptr;
  return p;
}

void CSwfMovie::PlaceObject2() {
  uint8_t flags = U8();
  uint16_t depth = U16();
  // Both flags replace the object at the depth, the character flag alone places a new one, and the
  // move flag alone changes the existing one. With neither, the tag does nothing.
  const bool move = flags & 1, hasCharacter = flags & 2;
  if (move && hasCharacter) delete TakeAtDepth(depth);
  CSwfPlacement* placement = nullptr;
  bool isNew = false;
  if (hasCharacter) {
    placement = new (std::nothrow) CSwfPlacement;
    if (!placement) return;
    placement->characterId = U16();
    placement->depth = depth;
    isNew = true;
  } else if (move) {
    if (depth >= 1 && depth <= m_displayList.GetCount())
      placement = static_cast<CSwfPlacement*>(m_displayList.GetAt(depth - 1));
    if (!placement) return;
  } else {
    return;
  }
  // A moved object keeps its current matrix or colour transform when the matching flag is clear.
  if (flags & 4) {
    if (!placement->matrix) placement->matrix = new (std::nothrow) SwfMatrix;
    if (placement->matrix) ReadMatrix(placement->matrix);
  }
  if (flags & 8) {
    if (!placement->colorTransform) placement->colorTransform = new (std::nothrow) SwfColorTransform;
    if (placement->colorTransform) ReadColorTransform(placement->colorTransform, true);
  }
  // A moved placement was edited in its slot and is still owned by the list; only a new one has to
  // be stored.
  if (!isNew) return;
  // Depths count from 1; a placement at depth 0 would land before the list.
  if (depth == 0) {
    delete placement;
    return;
  }
  // One block for the whole extension: growing by the usual step up to depth 65535 would copy the
  // list thousands of times.
  const int growBy = m_displayList.m_nGrowBy;
  // With 3 slots, a step of 5 and depth 40, the step becomes 37 for this extension. It is restored
  // below whether or not the extension succeeded.
  if (depth > m_displayList.GetCount() + growBy) m_displayList.m_nGrowBy = depth - m_displayList.GetCount();
  bool added = true;
  while (added && m_displayList.GetCount() < depth) added = m_displayList.Add(nullptr) != 0;
  m_displayList.m_nGrowBy = growBy;
  if (!added) {
    delete placement;
    return;
  }
  // A new object may arrive at an occupied depth without the move flag; the previous occupant
  // would leak if it were not deleted here.
  delete static_cast<CSwfPlacement*>(m_displayList.GetAt(depth - 1));
  m_displayList.m_ppData[depth - 1] = placement;
}

// Searches in definition order, so the first of two characters with the same id wins. The result
// stays owned by the dictionary and is gone once NextFrame reaches the end.
CSwfCharacter* CSwfMovie::FindCharacter(uint16_t id) const {
  for (int i = 0; i < m_dictionary.GetCount(); ++i) {
    CSwfCharacter* c = static_cast<CSwfCharacter*>(m_dictionary.GetAt(i));
    if (c && c->id == id) return c;
  }
  return nullptr;
}

void CSwfMovie::ClearDictionary() { m_dictionary.DeleteAll<CObjectBase>(); }
// Slots may be null here, since removals and skipped depths leave gaps.
void CSwfMovie::ClearDisplayList() { m_displayList.DeleteAll<CObjectBase>(); }

// A null matrix means no transformation. Otherwise, with scaleX 32768 (one half), no skew and
// translateX 10, x = 100 becomes 50 + 10 = 60. The translation is in whole units and is added
// after the fixed-point step.
SwfPoint CSwfMovie::TransformPoint(const SwfMatrix* m, int32_t x, int32_t y) {
  SwfPoint p;
  if (!m) {
    p.x = x;
    p.y = y;
    return p;
  }
  // 16.16 products in 64 bits, rounded toward minus infinity (an arithmetic shift).
  auto fixed = [](int64_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); };
  int64_t nx = fixed(int64_t{x} * m->scaleX + int64_t{y} * m->rotateSkew1) + m->translateX;
  int64_t ny = fixed(int64_t{x} * m->rotateSkew0 + int64_t{y} * m->scaleY) + m->translateY;
  // A large translation can push the sum beyond 32 bits, so it is held at the limits instead of
  // wrapping.
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  };
  p.x = clamp(nx);
  p.y = clamp(ny);
  return p;
}

SwfPoint CSwfMovie::TwipsToPixels(SwfPoint p) {
  // There are 20 twips to a pixel. This division truncates toward zero, unlike the rounding in
  // TransformPoint: 39 gives 1 and -19 gives 0.
  p.x /= 20;
  p.y /= 20;
  return p;
}
