// A markup visitor that writes every call into one log line, for tests of the walker and of the
// readers that walk chapters: "LB", "T(text)", "L(text,href)", "I(src,w,h,class,caption)", "END",
// separated by spaces; a null argument shows as "-".
#pragma once

#include <string>

#include "book/markup_visitor.h"

class RecordingVisitor : public IMarkupVisitor {
 public:
  void OnText(const char16_t* text) override {
    Count(text);
    Add("T(" + U8(text) + ")");
  }
  void OnLinkText(const char16_t* text, const char16_t* href) override {
    Count(text);
    Add("L(" + U8(text) + "," + U8(href) + ")");
  }
  void OnImage(const char16_t* src, int width, int height, const char16_t* cls, const char16_t* caption) override {
    Add("I(" + U8(src) + "," + std::to_string(width) + "," + std::to_string(height) + "," + U8(cls) + "," +
        U8(caption) + ")");
    ++images;
  }
  void OnLineBreak() override { Add("LB"); }
  void OnPageEnd() override { Add("END"); }

  std::string log;
  int calls = 0;
  int images = 0;
  size_t textChars = 0;  // UTF-16 units handed to OnText and OnLinkText

  static std::string U8(const char16_t* s) {
    if (!s) return "-";
    std::string out;
    for (; *s; ++s) {
      char32_t c = *s;
      if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
        ++s;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }

 private:
  void Add(const std::string& call) {
    if (!log.empty()) log += ' ';
    log += call;
    ++calls;
  }
  void Count(const char16_t* text) {
    while (text && *text++) ++textChars;
  }
};
