// A temporary device root holding the magazine files one test writes, and a document over them.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "magazine/magazine_document.h"
#include "support/temp_device_root.h"
#include "tools/fixtures/ql_builder.h"

class MagazineTest : public testing::Test {
 protected:
  // Writes the bytes as "<name>" at the device root; returns its device path.
  std::u16string Put(const std::string& bytes, const std::string& name = "m.ql") {
    root_.WriteFile(name, bytes);
    return u"\\" + std::u16string(name.begin(), name.end());
  }
  int OpenBytes(CMagazineDocument& doc, const std::string& bytes) { return doc.Open(Put(bytes).c_str()); }

  // A magazine of the smallest useful shape: info 1 naming page 100, one page with links, and the 7000
  // link element 70.
  static fixtures::QlBuilder Minimal(const std::string& pagePayload = std::string()) {
    using namespace fixtures;
    QlBuilder q;
    q.Root(1);
    q.Add(10000, 1, PropRef(100));
    q.Add(7000, 70, "l");
    q.Add(5001, 100, pagePayload.empty() ? PropInline(70, LeU16(0xFFFF)) + PropInline(70, LeU16(0)) +
                                               PropInline(70, LeU16(0xFFFF))
                                         : pagePayload);
    return q;
  }

  testsupport::TempDeviceRoot root_;
};
