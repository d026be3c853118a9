// The SWF movie subset of the magazine pages: an uncompressed movie read frame by frame, a dictionary of
// shapes, JPEG bitmaps and edit texts, and a display list of placements by depth. No script is ever run:
// every tag outside the subset is skipped whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ptr_array.h"

// Models a movie as two linked lists: characters stored by id, and placements that name a
// character by id and carry their own depth and transforms. SetData, ReadHeader and NextFrame form
// the public reading path, with FindCharacter leading from a placement back to its character. The
// private readers share one byte position, one bit buffer and one limit, so the order in which
// they are called is part of the format. The list entries are raw pointers behind untyped arrays,
// and the accessors cast them back.
class COrvoImage;

struct SwfRect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The defaults are the identity. Scale and skew are 16.16 fixed point, so 65536 is 1.0 and 98304
// would be 1.5.
struct SwfMatrix {
  int32_t scaleX = 65536, scaleY = 65536, rotateSkew0 = 0, rotateSkew1 = 0;
  int32_t translateX = 0, translateY = 0;
};

// The defaults leave a colour as it is: multipliers are 8.8 fixed point, so 256 is 1.0 and 128
// halves a channel, while the add terms start at 0.
struct SwfColorTransform {
  int hasMultiply = 0, hasAdd = 0;
  int16_t alphaMultiply = 256, alphaAdd = 0;
  int16_t redMultiply = 256, redAdd = 0, greenMultiply = 256, greenAdd = 0, blueMultiply = 256, blueAdd = 0;
};

struct SwfPoint {
  int32_t x = 0, y = 0;
};

// The virtual destructor lets a derived object be deleted through a base pointer. CPtrArray hands
// out untyped pointers, so the cast has to come before the delete.
class CObjectBase {
 public:
  virtual ~CObjectBase() {}
};

// A plain struct outside the CObjectBase family: it has no virtual destructor and must be deleted
// as exactly this type.
struct SwfFillStyle {
  uint8_t type = 0;
  uint32_t colour = 0;      // solid fills
  SwfMatrix matrix;         // gradient or bitmap matrix
  uint16_t bitmapId = 0;    // bitmap fills
};

struct SwfLineStyle {
  uint16_t width = 0;
  uint32_t colour = 0;
};

// One class carries all record kinds. The kind field decides which of the groups below has
// meaning, and the rest keep their zero defaults.
class CSwfShapeRecord : public CObjectBase {
 public:
  enum Kind { kEnd, kStyleChange, kStraight, kCurved };
  ~CSwfShapeRecord() override;
  Kind kind = kEnd;
  // Style change.
  uint8_t flags = 0;
  uint8_t moveBits = 0;
  int32_t moveX = 0, moveY = 0;
  // Indexes into the style tables in force. SWF counts them from 1, with 0 for no style.
  uint32_t fill0 = 0, fill1 = 0, line = 0;
  CPtrArray* newFills = nullptr;   // of SwfFillStyle
  CPtrArray* newLines = nullptr;   // of SwfLineStyle
  uint8_t newFillBits = 0, newLineBits = 0;
  // Edges.
  uint8_t generalLine = 0, vertical = 0, bits = 0;
  // dx and dy belong to straight edges, the control and anchor pairs to curved ones.
  int32_t dx = 0, dy = 0, controlX = 0, controlY = 0, anchorX = 0, anchorY = 0;
};

class CSwfStyleGroup : public CObjectBase {
 public:
  CSwfStyleGroup() : fills(5), lines(5), records(5) {}
  ~CSwfStyleGroup() override;
  int fillCount = 0;
  CPtrArray fills;     // SwfFillStyle
  int lineCount = 0;
  CPtrArray lines;     // SwfLineStyle
  uint8_t numFillBits = 0, numLineBits = 0;
  CPtrArray records;   // CSwfShapeRecord
};

class CSwfCharacter : public CObjectBase {
 public:
  uint16_t kind = 0;
  uint32_t tagLength = 0;
  uint16_t id = 0;
};

class CSwfShape : public CSwfCharacter {
 public:
  CSwfShape() : groups(5) {}
  ~CSwfShape() override;
  SwfRect bounds;
  CPtrArray groups;    // CSwfStyleGroup
};

class CSwfBitmap : public CSwfCharacter {
 public:
  ~CSwfBitmap() override;
  COrvoImage* image = nullptr;
};

class CSwfEditText : public CSwfCharacter {
 public:
  ~CSwfEditText() override;
  // The three tests read single bits of the flag word: 0x8400 has bits 15 and 10 set, so it
  // reports text and a text colour but no font.
  int HasText() const { return (flags >> 15) & 1; }
  int HasTextColor() const { return (flags >> 10) & 1; }
  int HasFont() const { return (flags >> 8) & 1; }
  SwfRect bounds;
  uint16_t flags = 0;
  uint16_t fontId = 0;
  char* fontClass = nullptr;
  uint16_t fontHeight = 0;
  uint32_t textColour = 0;
  uint16_t maxLength = 0;
  uint8_t align = 0;
  int16_t leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
  char* variableName = nullptr;
  char* initialText = nullptr;
};

class CSwfPlacement : public CObjectBase {
 public:
  ~CSwfPlacement() override;
  uint16_t characterId = 0;
  uint16_t depth = 0;
  // Null by default, which keeps "no transform given" apart from an identity transform.
  SwfColorTransform* colorTransform = nullptr;
  SwfMatrix* matrix = nullptr;
};

// The destructor is protected and not virtual, so a listener cannot be deleted through this
// interface and its owner stays responsible for it.
class ISwfFrameListener {
 public:
  virtual void RenderFrame() = 0;
 protected:
  ~ISwfFrameListener() {}
};

class CSwfMovie {
 public:
  CSwfMovie();
  ~CSwfMovie();
  // Copying is ruled out because the arrays hold raw pointers, which two movies would otherwise
  // share.
  CSwfMovie(const CSwfMovie&) = delete;
  CSwfMovie& operator=(const CSwfMovie&) = delete;

  void SetData(const uint8_t* data, uint32_t length);
  int ReadHeader();
  void NextFrame();
  void Stop();
  CSwfCharacter* FindCharacter(uint16_t id) const;
  void ClearDictionary();
  void ClearDisplayList();
  static SwfPoint TransformPoint(const SwfMatrix* matrix, int32_t x, int32_t y);
  // A twip is a twentieth of a pixel, so 400 twips make 20 pixels.
  static SwfPoint TwipsToPixels(SwfPoint p);

  void SetFrameListener(ISwfFrameListener* listener) { m_pListener = listener; }
  void SetEndReached() { m_bEndReached = 1; }

  int DisplayCount() const { return m_displayList.GetCount(); }
  // The cast is unchecked: the display list may hold nothing but CSwfPlacement objects.
  CSwfPlacement* PlacementAt(int index) const { return static_cast<CSwfPlacement*>(m_displayList.GetAt(index)); }
  int CharacterCount() const { return m_dictionary.GetCount(); }

  // Header.
  char m_signature[3] = {};
  uint8_t m_nVersion = 0;
  uint32_t m_nFileLength = 0;
  SwfRect m_frameRect;
  uint8_t m_nFrameRate = 0;
  uint16_t m_nFrameCount = 0;
  uint32_t m_nBackground = 0;
  // Reader state.
  int m_bEndReached = 0;
  int m_bFrameDone = 0;
  int m_nFramesShown = 0;

 private:
  // Byte and bit reading, bounded by m_nLimit (the current tag's end or the movie's end).
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  void Bytes(void* out, size_t n);
  uint32_t UBits(int n);
  int32_t SBits(int n);
  // Drops the unread rest of the current byte, so that the next bit field starts on a byte
  // boundary.
  void Align() { m_nBitsLeft = 0; }
  uint32_t Rgb();
  uint32_t Rgba();
  char* String();
  void ReadRect(SwfRect* r);
  void ReadMatrix(SwfMatrix* m);
  void ReadColorTransform(SwfColorTransform* c, bool withAlpha);
  void ReadFillStyles(CPtrArray* list, int* count);
  void ReadLineStyles(CPtrArray* list, int* count);
  void ReadShapeRecords(CSwfStyleGroup* group);

  void DefineShape(uint32_t tagLength);
  void DefineBits(uint32_t tagLength);
  void DefineEditText(uint32_t tagLength);
  void PlaceObject2();
  CSwfPlacement* TakeAtDepth(uint16_t depth);
  void AddCharacter(CSwfCharacter* c);

  const uint8_t* m_pData = nullptr;
  uint32_t m_nLength = 0;       // bytes given
  uint32_t m_nMovieEnd = 0;     // min(file length, bytes given)
  uint32_t m_nPos = 0;
  uint32_t m_nLimit = 0;
  uint32_t m_nFirstTag = 0;
  uint32_t m_nBitBuffer = 0;
  int m_nBitsLeft = 0;
  uint32_t m_nTagStart = 0, m_nTagEnd = 0, m_nTagLength = 0;
  uint8_t m_nFillBits = 0, m_nLineBits = 0;
  CPtrArray m_dictionary;
  CPtrArray m_displayList;
  ISwfFrameListener* m_pListener = nullptr;
};
