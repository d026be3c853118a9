// The contact store over the contacts file and its proxy.
#include "platform/contacts.h"

#include <new>

#include "host/text.h"
#include "platform/pal.h"

// Rereads the file from scratch, replacing the earlier list. A missing or empty file leaves the
// store closed with no contacts.
int CContactStore::OpenContacts() {
  m_items.clear();
  m_bOpen = false;
  uint8_t* data = nullptr;
  int n = PalReadFile(u"\\contacts.txt", &data);
  if (n <= 0 || !data) return 0;
  std::string text(reinterpret_cast<char*>(data), static_cast<size_t>(n));
  delete[] data;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Done before the tab check, so that "Ann", a tab and a carriage return count as a line with
    // an empty number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    // Skips lines without a tab, a name or a number. The first tab divides the line; later ones
    // stay in the number.
    if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
    m_items.emplace_back(host::Utf8ToUtf16(line.substr(0, tab)), host::Utf8ToUtf16(line.substr(tab + 1)));
  }
  m_bOpen = true;
  return 1;
}

void CContactStore::CloseContacts() {
  m_items.clear();
  m_bOpen = false;
}

int CContactStore::GetCount() { return m_bOpen ? static_cast<int>(m_items.size()) : 0; }

int CContactStore::TouchItem(int) { return 0; }

int CContactStore::NewContact(int) { return 0; }

// Null outside the list. The pointer holds only until the next OpenContacts or CloseContacts,
// which clear the list.
const std::u16string* CContactStore::NameAt(int i) const {
  return (i >= 0 && i < static_cast<int>(m_items.size())) ? &m_items[static_cast<size_t>(i)].first : nullptr;
}

const std::u16string* CContactStore::NumberAt(int i) const {
  return (i >= 0 && i < static_cast<int>(m_items.size())) ? &m_items[static_cast<size_t>(i)].second : nullptr;
}

// PalCreateContactStore has already read the file, so a new book can be counted at once;
// OpenContacts rereads it.
CContactBook* CContactBook::Create() { return new (std::nothrow) CContactBook(PalCreateContactStore()); }

// The book owns its store, so pointers from GetStore end here.
CContactBook::~CContactBook() { PalDestroyContactStore(m_pStore); }

int CContactBook::OpenContacts() { return m_pStore ? m_pStore->OpenContacts() : 0; }
void CContactBook::CloseContacts() {
  if (m_pStore) m_pStore->CloseContacts();
}
int CContactBook::GetCount() { return m_pStore ? m_pStore->GetCount() : 0; }
int CContactBook::TouchItem(int index) { return m_pStore ? m_pStore->TouchItem(index) : 0; }
int CContactBook::NewContact(int show) { return m_pStore ? m_pStore->NewContact(show) : 0; }
