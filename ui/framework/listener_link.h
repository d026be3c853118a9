// Calls into a page or control that something else holds: a panel's calls into the tab that holds
// it, and the like. Each call is bound to the widget it reaches; ForgetListener of that widget
// empties it, as it closes the boxes that listen to the widget, so nothing can call a widget that is
// being freed (FreeWidget forgets a widget before its destructors run). UI thread only.
#pragma once
#include <functional>
#include <utility>

class CWidget;

class CListenerLinkBase {
 public:
  const void* Owner() const { return m_pOwner; }
  // The owner is going: the call is emptied.
  virtual void Drop() = 0;

 protected:
  CListenerLinkBase();
  ~CListenerLinkBase();
  CListenerLinkBase(const CListenerLinkBase&) = delete;
  CListenerLinkBase& operator=(const CListenerLinkBase&) = delete;
  const void* m_pOwner = nullptr;
};

template <class... Args>
class CListenerCall : public CListenerLinkBase {
 public:
  CListenerCall() = default;
  ~CListenerCall() = default;
  // The call reaches owner (or something that lives exactly as long); null owner or call unbinds.
  void Bind(const CWidget* owner, std::function<void(Args...)> call) {
    m_pOwner = owner && call ? static_cast<const void*>(owner) : nullptr;
    m_call = m_pOwner ? std::move(call) : nullptr;
  }
  void Drop() override {
    m_pOwner = nullptr;
    m_call = nullptr;
  }
  explicit operator bool() const { return static_cast<bool>(m_call); }
  void operator()(Args... args) const {
    if (m_call) m_call(args...);
  }

 private:
  std::function<void(Args...)> m_call;
};

// Drops every link bound to owner (ForgetListener calls it).
void DropListenerLinks(const void* owner);
