// How chapter content reaches the layout: the markup walker calls the visitor (markup_visitor.h) once
// per text, link, picture and paragraph break, in reading order; the reader page supplies the
// pictures through the picture source.
#pragma once
#include "book/markup_visitor.h"

class CInlineImageItem;

// The owner of the layout fetches the picture of every new picture element and then calls its
// SetLocalPath and LoadPicture, or ShowErrorPicture.
class IChapterImageSource {
 public:
  virtual void LoadItemImage(CInlineImageItem* item) = 0;
  virtual void ForwardToFrame() {}

 protected:
  ~IChapterImageSource() = default;
};
