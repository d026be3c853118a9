// The device's contacts as the recommend page holds them for its whole life: a store over the
// contacts file in the device root ("\contacts.txt", one "name<TAB>number" line per contact, UTF-8)
// and the contact book proxy that forwards to it and answers 0 without a store.
#pragma once
#include <string>
#include <utility>
#include <vector>

class CContactStore {
 public:
  CContactStore() = default;
  virtual ~CContactStore() = default;
  // Reads the contacts file; 1 when it could be read.
  virtual int OpenContacts();
  virtual void CloseContacts();
  virtual int GetCount();
  // Looks at one contact and lets it go again; 0.
  virtual int TouchItem(int index);
  // Asks for a new contact card; there is no contact card on this device, so nothing is added. 0.
  virtual int NewContact(int show);

  const std::u16string* NameAt(int index) const;
  const std::u16string* NumberAt(int index) const;

 private:
  bool m_bOpen = false;
  std::vector<std::pair<std::u16string, std::u16string>> m_items;
};

class CContactBook {
 public:
  static CContactBook* Create();
  explicit CContactBook(CContactStore* store) : m_pStore(store) {}
  virtual ~CContactBook();
  virtual int OpenContacts();
  virtual void CloseContacts();
  virtual int GetCount();
  virtual int TouchItem(int index);
  virtual int NewContact(int show);
  CContactStore* GetStore() const { return m_pStore; }

 private:
  CContactStore* m_pStore;
};
