// The links alive, and dropping those of a widget that goes.
#include "ui/framework/listener_link.h"

#include <algorithm>
#include <vector>

namespace {

// Never destroyed, so links that outlive the statics at exit still find it.
std::vector<CListenerLinkBase*>& LiveLinks() {
  static std::vector<CListenerLinkBase*>* links = new std::vector<CListenerLinkBase*>();
  return *links;
}

}  // namespace

CListenerLinkBase::CListenerLinkBase() { LiveLinks().push_back(this); }

CListenerLinkBase::~CListenerLinkBase() {
  std::vector<CListenerLinkBase*>& links = LiveLinks();
  links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

void DropListenerLinks(const void* owner) {
  if (!owner) return;
  for (CListenerLinkBase* link : LiveLinks())
    if (link->Owner() == owner) link->Drop();
}
