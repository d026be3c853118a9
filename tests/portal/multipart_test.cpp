// The picture answer splitter: well-formed parts become files named after their URLs, broken parts
// are skipped or end the split, and a content type without a boundary is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portal/multipart_reply.h"
#include "portal/portal_support.h"
#include "support/temp_device_root.h"

namespace {

// Builds picture answers as text, hands them to SplitMultipartReply and reads the resulting files
// back from a temporary device folder. Body assembles the parts, PictureFile works out where a
// part's file should lie, and ReadText fetches its bytes or a marker for a file that is not there.
// The fixture creates the target folder before a test body runs, as the splitter is given that
// folder's path. The last test needs no folder: it drives ReadMultipartHeader directly over a
// cursor and a small buffer.
struct Part {
  std::string url;
  std::string data;
  // False leaves out the Content-Length line only; the data is still written, so the splitter
  // meets a part whose size it is not told.
  bool withLength = true;
};

// A single part {"u1", "a"} gives "--XYZ", its URL and type lines, "Content-Length:1", a blank
// line, "a" and the closing "--XYZ--". The length counts the data alone, not the newline added
// after it.
std::string Body(const std::vector<Part>& parts, const std::string& boundary = "XYZ") {
  std::string body;
  for (const auto& p : parts) {
    body += "--" + boundary + "\nContent-URL:" + p.url + "\nContent-Type:image/png\n";
    if (p.withLength) body += "Content-Length:" + std::to_string(p.data.size()) + "\n";
    body += "\n" + p.data + "\n";
  }
  return body + "--" + boundary + "--";
}

// The expected name comes from the same MakeCrc32Name helper, so these tests pin which text is
// hashed (the whole URL as UTF-16) and the .img ending, not the checksum itself.
std::u16string PictureFile(const std::u16string& folder, const std::string& url) {
  return folder + u"\\" + portal_support::MakeCrc32Name(portal_support::Utf8ToUtf16(url)) + u".img";
}

std::string ReadText(const std::u16string& path) {
  std::vector<uint8_t> bytes;
  // The marker keeps a missing file apart from an empty one, which would read as "".
  if (!portal_support::ReadFileBytes(path, &bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

class MultipartTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the root and folder members exist
  // before this runs, and a failed ASSERT here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(portal_support::CreateFolder(folder)); }
  testsupport::TempDeviceRoot root;
  std::u16string folder = u"\\Pictures";  // a device path inside the test's root
};

TEST_F(MultipartTest, EveryPartBecomesAFileNamedAfterItsUrlEvenWithZeroBytesInside) {
  // The explicit length is needed: 3 + 2 + 4 = 9 bytes. Built from the literal alone, the string
  // would end at the first zero byte and hold just "PNG".
  std::string zeros("PNG\0\0data", 9);
  std::string body = Body({{"http://h/covers/1.png", "one"}, {"http://h/covers/2.png", zeros}, {"http://h/封面/3.png", "three"}});
  ASSERT_EQ(1, SplitMultipartReply(body.data(), static_cast<int>(body.size()), u"multipart/mixed; boundary=XYZ",
                                   folder.c_str()));
  EXPECT_EQ("one", ReadText(PictureFile(folder, "http://h/covers/1.png")));
  EXPECT_EQ(zeros, ReadText(PictureFile(folder, "http://h/covers/2.png")));
  EXPECT_EQ("three", ReadText(PictureFile(folder, "http://h/封面/3.png")));
}

TEST_F(MultipartTest, APartWithoutLengthIsSkippedAndAPartRunningPastTheEndEndsTheSplit) {
  std::string body = Body({{"u1", "a"}, {"u2", "b", false}, {"u3", "c"}});
  // Starts at -1 so that the expected count can only come from the call itself.
  int written = -1;
  ASSERT_EQ(1, SplitMultipartReply(body.data(), static_cast<int>(body.size()), u"multipart/mixed; boundary=XYZ",
                                   folder.c_str(), &written));
  // u1 and u3 count. The part without a length does not stop the search for the next boundary.
  EXPECT_EQ(2, written);
  EXPECT_EQ("a", ReadText(PictureFile(folder, "u1")));
  EXPECT_EQ("<missing>", ReadText(PictureFile(folder, "u2")));
  EXPECT_EQ("c", ReadText(PictureFile(folder, "u3")));

  // The second part announces more bytes than the body holds: the first file stays, nothing after.
  written = -1;
  // v1 announces 2 bytes and has "ok"; v2 announces 999 with only the 5 bytes of "short" left. The
  // call still returns 1, so the count is what tells a caller that the split ended early. The
  // content type used here also has a parameter after the boundary, which must not become part of
  // it.
  std::string cut = "--XYZ\nContent-URL:v1\nContent-Type:x\nContent-Length:2\n\nok\n"
                    "--XYZ\nContent-URL:v2\nContent-Type:x\nContent-Length:999\n\nshort";
  ASSERT_EQ(1, SplitMultipartReply(cut.data(), static_cast<int>(cut.size()), u"multipart/mixed;boundary=XYZ;x=1",
                                   folder.c_str(), &written));
  EXPECT_EQ(1, written);
  EXPECT_EQ("ok", ReadText(PictureFile(folder, "v1")));
  EXPECT_EQ("<missing>", ReadText(PictureFile(folder, "v2")));
}

TEST_F(MultipartTest, ContentTypesWithoutMultipartOrBoundaryAreRefused) {
  std::string body = Body({{"w1", "a"}});
  int n = static_cast<int>(body.size());
  EXPECT_EQ(0, SplitMultipartReply(body.data(), n, nullptr, folder.c_str()));
  // Has a usable boundary but the wrong type, while the next call has the right type and no
  // boundary; each condition alone is enough for a refusal.
  EXPECT_EQ(0, SplitMultipartReply(body.data(), n, u"text/xml; boundary=XYZ", folder.c_str()));
  EXPECT_EQ(0, SplitMultipartReply(body.data(), n, u"multipart/mixed", folder.c_str()));
  EXPECT_EQ("<missing>", ReadText(PictureFile(folder, "w1")));
  // A boundary the body does not hold writes nothing but is not a refusal; the count says so.
  int written = -1;
  EXPECT_EQ(1, SplitMultipartReply(body.data(), n, u"multipart/mixed; boundary=OTHER", folder.c_str(), &written));
  EXPECT_EQ(0, written);
  EXPECT_EQ("<missing>", ReadText(PictureFile(folder, "w1")));
}

TEST(MultipartHeader, ReadsTheValueUpToTheTerminatorAndCutsLongValues) {
  const char text[] = "Content-URL:abcdef\nrest";
  const char* cursor = text;
  // Room for three characters and the terminating zero, so "abcdef" is cut to "abc".
  char buffer[4];
  ASSERT_EQ(1, ReadMultipartHeader(&cursor, text + sizeof text - 1, "Content-URL:", '\n', buffer, sizeof buffer));
  EXPECT_STREQ("abc", buffer);
  // The cursor passes the whole value and its newline, not just the copied part; otherwise the
  // next header would be looked for at "def".
  EXPECT_STREQ("rest", cursor);
  // Not at the cursor, or without a terminator: nothing read, cursor kept.
  EXPECT_EQ(0, ReadMultipartHeader(&cursor, text + sizeof text - 1, "Content-URL:", '\n', buffer, sizeof buffer));
  // The name matches but no newline comes before the end, so the value cannot be known to be
  // complete.
  const char open[] = "Content-Length:12";
  const char* c2 = open;
  EXPECT_EQ(0, ReadMultipartHeader(&c2, open + sizeof open - 1, "Content-Length:", '\n', buffer, sizeof buffer));
  EXPECT_EQ(open, c2);
}

}  // namespace
