// The interface through which the markup walker hands a chapter's content to a layout: runs of text,
// link text, pictures with captions and line breaks. Strings belong to the caller's document and are
// valid only during the call.
#pragma once

class IMarkupVisitor {
 public:
  virtual ~IMarkupVisitor() {}
  virtual void OnText(const char16_t* text) = 0;
  // href is null when the link has none.
  virtual void OnLinkText(const char16_t* text, const char16_t* href) = 0;
  // width and height 0 when not declared; caption null when there is none.
  virtual void OnImage(const char16_t* src, int width, int height, const char16_t* imageClass,
                       const char16_t* caption) = 0;
  virtual void OnLineBreak() = 0;
  // Closes the page being collected; never called by the walker.
  virtual void OnPageEnd() = 0;
};
