// The skin document: the loaded skin configuration with its current section and element, and the
// typed readers of skin values (the text of a child element of the current element).
#pragma once
#include <cstdint>

#include "core/xml_document.h"
#include "ui/framework/skin_base.h"

class CSkinDocument : public CXmlDocument {
 public:
  explicit CSkinDocument(int screenHeight);
  ~CSkinDocument() override;

  int SelectSection(const char16_t* path);
  int SelectElement(const char16_t* path);
  // Integer of the key below the current element; a negative value means screen height + value.
  int GetInt(const char16_t* key, int* out);
  // Copies the key's text, cut to capacity - 1 characters and terminated.
  int GetString(const char16_t* key, char16_t* out, int capacity);
  // "#" + hexadecimal digits, or decimal text.
  int GetColor(const char16_t* key, uint32_t* out);
  int SelectSectionA(const char* path);
  int SelectElementA(const char* path);
  int GetIntA(const char* key, int* out);

  CXmlElement* GetSection() const { return m_pSection; }
  CXmlElement* GetElement() const { return m_pElement; }

 private:
  CXmlElement* m_pSection;
  CXmlElement* m_pElement;
  int m_nScreenHeight;
  // The text of the key's element below the current element, null when absent or empty.
  const char16_t* KeyText(const char16_t* key);
};

