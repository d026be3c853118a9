// How chapter content reaches the layout: the markup walker calls the visitor once per text, link,
// picture and paragraph break, in reading order; the reader page supplies the pictures through the
// picture source.
#pragma once

class CInlineImageItem;

class IMarkupVisitor {
 public:
  // Texts are zero-terminated and only lent for the call.
  virtual void OnText(const char16_t* text) = 0;
  virtual void OnLinkText(const char16_t* text, const char16_t* href) = 0;
  // width and height as declared (0: not declared); caption may be null.
  virtual void OnImage(const char16_t* src, int width, int height, const char16_t* imageClass,
                       const char16_t* caption) = 0;
  virtual void OnLineBreak() = 0;
  virtual void OnPageEnd() = 0;

 protected:
  ~IMarkupVisitor() = default;
};

// The owner of the layout fetches the picture of every new picture element and then calls its
// SetLocalPath and LoadPicture, or ShowErrorPicture.
class IChapterImageSource {
 public:
  virtual void LoadItemImage(CInlineImageItem* item) = 0;
  virtual void ForwardToFrame() {}

 protected:
  ~IChapterImageSource() = default;
};
