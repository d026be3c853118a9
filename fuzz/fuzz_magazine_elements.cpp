// Fuzzes the element reader: the first byte picks an element type, the rest is its payload, parsed as
// the element's own payload and as inline data, against a small magazine whose ids resolve.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/paths.h"
#include "magazine/magazine_document.h"

namespace {

// Builds one small magazine file on the first run and keeps it open for the life of the process.
// Each input then makes a single element, binds it to that document and feeds it the same bytes
// twice, through Parse and ParseInline. The element's own entry stays outside the magazine's
// index, while the index gives the ids found in a payload something to resolve to.
const uint16_t kTypes[] = {1000, 1010, 1100, 1110, 1200, 1210, 1400, 1410, 2000, 2001, 2002, 2003, 2004,
                           2005, 2006, 3000, 3003, 4000, 5001, 6011, 7000, 7001, 7002, 7003, 7004, 9000,
                           9001, 9002, 9003, 9004, 9005, 9006, 10000};

// Low byte first: 1000 (0x03E8) becomes E8 03. U32 builds on this, low half first.
std::string U16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// A magazine whose entries 1..40 name one entry of every type (payload "ab"), opened once.
CMagazineDocument* Document() {
  static CMagazineDocument* doc = [] {
    // Static because mkdtemp fills in the name in place and the exit handler, which captures
    // nothing, reads it again.
    static char pattern[] = "/tmp/lectoria-fuzz-elements-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    host::SetDeviceRoot(made);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(pattern, ec);
    });
    std::string index, payloads;
    const int n = static_cast<int>(sizeof kTypes / sizeof kTypes[0]) + 1;
    // Payloads start after 512 header bytes, 8 bytes of index head, n 12-byte entries and a 4-byte
    // tail. With 33 types n is 34, so the first payload lies at 932.
    uint32_t place = static_cast<uint32_t>(520 + 12 * n + 4);
    auto add = [&](uint16_t type, uint16_t id, const std::string& payload) {
      index += U16(type) + U16(id) + U32(place) + U32(static_cast<uint32_t>(payload.size()));
      payloads += payload;
      place += static_cast<uint32_t>(payload.size());
    };
    add(10000, 100, std::string("\x01", 1) + U16(101));
    add(5001, 101, "\x01\x02\x00");
    // Stops before the last type, 10000, which is already present as id 100; the loop gives ids 1
    // to 32.
    for (int i = 0; i < n - 2; ++i) add(kTypes[i], static_cast<uint16_t>(i + 1), "ab");
    std::string file(512, '\0');
    file.replace(0, 8, "qlbx2000");
    file += "EXIF" + U16(static_cast<uint16_t>(n)) + U16(static_cast<uint16_t>(12 * n + 12)) + index + U16(100) + "##";
    file += payloads;
    host::WriteFileAtomically(std::string(made) + "/e.ql", file.data(), file.size());
    auto* d = new CMagazineDocument;
    d->Open(u"\\e.ql");
    return d;
  }();
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CMagazineDocument* doc = Document();
  MagazineIndexEntry entry;
  // The remainder keeps every byte value usable: 33 wraps round to type 1000.
  entry.m_nType = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  entry.m_nId = 999;
  const uint8_t* payload = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  CMagazineElement* e = entry.m_nType == 10000 ? new CMagazineInfo : CreateMagazineElement(doc, &entry);
  if (!e) return 0;
  e->Bind(&entry, doc);
  e->Parse(payload, length, &doc->Index(), &entry);
  e->ParseInline(payload, length, &doc->Index());
  delete e;
  return 0;
}
