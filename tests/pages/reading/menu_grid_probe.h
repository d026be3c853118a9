// Reading an icon button grid as a person sees it: its buttons' captions with their commands, whether
// each button shows the skin's picture for its caption, and a tap on the button of a caption.
#pragma once
#include <functional>
#include <string>

#include "ui/controls/icon_button.h"
#include "ui/controls/icon_button_grid.h"
#include "ui/framework/app_frame.h"

namespace menugrid {

// "评论:0 推荐:1 ..." in the grid's order.
inline std::u16string Entries(const CIconButtonGrid* grid) {
  std::u16string out;
  for (int i = 0; grid && i < grid->GetItemCount(); ++i) {
    const char16_t* caption = grid->Button(i)->GetIconCaption();
    if (!out.empty()) out += u" ";
    out += (caption ? caption : u"?") + std::u16string(u":");
    for (char c : std::to_string(grid->CommandId(i))) out += static_cast<char16_t>(c);
  }
  return out;
}

// The skin picture of a caption of the reading menus.
inline const char16_t* PictureOf(const std::u16string& caption) {
  static const struct {
    const char16_t* caption;
    const char16_t* picture;
  } kPictures[] = {{u"评论", u"\\readbookinfo\\comment.png"},   {u"推荐", u"\\readbookinfo\\recommend.png"},
                   {u"送花", u"\\readbookinfo\\flowers.png"},   {u"摘要", u"\\readbookinfo\\summary.png"},
                   {u"收藏", u"\\readbookinfo\\collect.png"},   {u"赠书", u"\\readbookinfo\\present.png"},
                   {u"书签", u"\\readbookinfo\\bookmark.png"},  {u"目录", u"\\readbookinfo\\menu.png"},
                   {u"设置", u"\\readbookinfo\\set.png"},       {u"播放", u"\\readbookinfo\\play.png"},
                   {u"暂停", u"\\readbookinfo\\play.png"}};
  for (const auto& p : kPictures)
    if (caption == p.caption) return p.picture;
  return nullptr;
}

// The captions whose button does not show its picture (empty when every one does).
inline std::u16string WrongPictures(CAppFrame* frame, const CIconButtonGrid* grid) {
  std::u16string wrong;
  for (int i = 0; grid && i < grid->GetItemCount(); ++i) {
    const std::u16string caption = grid->Button(i)->GetIconCaption() ? grid->Button(i)->GetIconCaption() : u"";
    const char16_t* picture = PictureOf(caption);
    COrvoImage* expected = picture ? frame->LoadImage(picture) : nullptr;
    if (!expected || grid->Button(i)->GetIcon() != expected) wrong += caption + u" ";
  }
  return wrong;
}

// Taps the middle of the button of that caption; false when the grid has none.
inline bool TapButton(const CIconButtonGrid* grid, const std::u16string& caption,
                      const std::function<void(int, int)>& tap) {
  for (int i = 0; grid && i < grid->GetItemCount(); ++i) {
    CIconButton* b = grid->Button(i);
    if (!b->GetIconCaption() || caption != b->GetIconCaption()) continue;
    tap(b->GetLeft() + b->GetWidth() / 2, b->GetTop() + b->GetHeight() / 2);
    return true;
  }
  return false;
}

}  // namespace menugrid
