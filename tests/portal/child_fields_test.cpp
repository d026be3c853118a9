// Reading an item's fields in one pass over its children: each case is read both through the field
// table and with one call per field, and both must give the expected record.
#include <string>

#include <gtest/gtest.h>

#include "core/xml_document.h"
#include "portal/portal_support.h"
#include "portal/reply_frame.h"

namespace {

// A null pointer becomes "(null)", so a text that was not found shows differently from one that
// was found empty, and no std::u16string is built from null.
std::string U8(const char16_t* s) { return s ? portal_support::Utf16ToUtf8(std::u16string(s)) : "(null)"; }

// A record whose fields start out holding values no reading gives, so that a field left unwritten shows.
struct Item {
  // The text pointers get no initialiser here; the constructor points them at a shared marker.
  char16_t* orderID;
  int order = -7;
  char16_t* name;
  int count = -7;
  int isTop = -7;
  int isNew = -7;
  int isMixed = -7;
  const CXmlElement* list;

  // The markers are static, so all items share them and they outlive every item. A reader that
  // skips a field therefore shows "stale" or -7 in Show(), which no expected string contains.
  Item() {
    static char16_t stale[] = u"stale";
    static CXmlElement staleElement(u"stale");
    orderID = name = stale;
    list = &staleElement;
  }
  // The readers hand over arrays made with new[], which the item owns, while the marker must not
  // be deleted. The marker is told by its content, so a case that reads the text "stale" would not
  // be freed. The list belongs to the document and is left alone.
  ~Item() {
    for (char16_t* text : {orderID, name}) {
      if (text && U8(text) != "stale") delete[] text;
    }
  }
  // A list shows as its name and child count, such as "List:2" for a List with two x children.
  // This reads the element itself, so the document must still be alive.
  std::string Show() const {
    return "orderID=" + U8(orderID) + " order=" + std::to_string(order) + " name=" + U8(name) +
           " count=" + std::to_string(count) + " isTop=" + std::to_string(isTop) + " isNew=" +
           std::to_string(isNew) + " isMixed=" + std::to_string(isMixed) + " list=" +
           (list ? U8(CXmlDocument::GetName(list)) + ":" + std::to_string(CXmlDocument::GetChildCount(list))
                 : std::string("(null)"));
  }
};

// The order of this table is the one that the cases call the table's order; fields and children
// may come in different orders.
void ReadByTable(const CXmlElement* e, Item* r) {
  ReadChildFields(e, {TextField(u"orderID", &r->orderID), NumberField(u"order", &r->order),
                      TextField(u"name", &r->name), NumberField(u"count", &r->count),
                      TrueFlagField(u"isTop", &r->isTop), OneFlagField(u"isNew", &r->isNew),
                      NonZeroFlagField(u"isMixed", &r->isMixed), ElementField(u"List", &r->list)});
}

// Each call gets the item itself, so no call depends on where another one stopped. The targets and
// names match those of ReadByTable, which is what makes the two records comparable.
void ReadByCalls(const CXmlElement* e, Item* r) {
  r->orderID = CopyChildText(e, u"orderID");
  r->order = ReadChildNumber(e, u"order");
  r->name = CopyChildText(e, u"name");
  r->count = ReadChildNumber(e, u"count");
  r->isTop = ReadChildTrueFlag(e, u"isTop");
  r->isNew = ReadChildOneFlag(e, u"isNew");
  r->isMixed = ReadChildNonZeroFlag(e, u"isMixed");
  r->list = CXmlDocument::FindElement(e, u"List");
}

// Absent fields are written as null or 0, not left alone: the record starts with -7 and "stale",
// so this string also proves that every field was touched.
const char kNothing[] = "orderID=(null) order=0 name=(null) count=0 isTop=0 isNew=0 isMixed=0 list=(null)";

struct Case {
  const char* what;
  const char16_t* xml;
  const char* want;
};

// Some expected values show how the three flags differ: the first takes "true" and "TRUE" but not
// "yes", the second takes "1" but neither "2" nor "11", and the third gives 1 even for "false" and
// 0 for "0".
const Case kCases[] = {
    {"every field, in the table's order",
     u"<i><orderID>A1</orderID><order>3</order><name>书</name><count>12</count><isTop>true</isTop>"
     u"<isNew>1</isNew><isMixed>2</isMixed><List><x/><x/></List></i>",
     "orderID=A1 order=3 name=书 count=12 isTop=1 isNew=1 isMixed=1 list=List:2"},
    {"every field, backwards",
     u"<i><List/><isMixed>0</isMixed><isNew>2</isNew><isTop>TRUE</isTop><count>-4</count><name>n</name>"
     u"<order>9</order><orderID>B</orderID></i>",
     "orderID=B order=9 name=n count=-4 isTop=1 isNew=0 isMixed=0 list=List:0"},
    {"the first of duplicates wins, also when it is empty",
     u"<i><name>first</name><order>1</order><name>second</name><order>2</order><isTop/><isTop>TRUE</isTop>"
     u"<List><x/></List><List/></i>",
     "orderID=(null) order=1 name=first count=0 isTop=0 isNew=0 isMixed=0 list=List:1"},
    {"an empty first child hides a later one with data",
     u"<i><name/><name>later</name><count></count><count>5</count></i>",
     "orderID=(null) order=0 name=(null) count=0 isTop=0 isNew=0 isMixed=0 list=(null)"},
    {"text of the item between its fields",
     u"<i>loose<orderID>A</orderID>more text<order>4</order>end</i>",
     "orderID=A order=4 name=(null) count=0 isTop=0 isNew=0 isMixed=0 list=(null)"},
    {"names that share a prefix",
     u"<i><orderIDs>x</orderIDs><orderID>id</orderID><orde>1</orde><orders>2</orders><order>3</order></i>",
     "orderID=id order=3 name=(null) count=0 isTop=0 isNew=0 isMixed=0 list=(null)"},
    {"a prefix alone fills nothing", u"<i><orderID>id</orderID><nam>x</nam><names>y</names></i>",
     "orderID=id order=0 name=(null) count=0 isTop=0 isNew=0 isMixed=0 list=(null)"},
    {"names differ in case", u"<i><Name>x</Name><ORDER>1</ORDER><list/><istop>TRUE</istop></i>", kNothing},
    {"numbers with bad text", u"<i><order>abc</order><count> 12abc</count></i>",
     "orderID=(null) order=0 name=(null) count=12 isTop=0 isNew=0 isMixed=0 list=(null)"},
    {"a number past the integer range", u"<i><order>99999999999</order><count>-99999999999</count></i>",
     "orderID=(null) order=2147483647 name=(null) count=-2147483648 isTop=0 isNew=0 isMixed=0 list=(null)"},
    {"flags by their own rules", u"<i><isTop>yes</isTop><isNew>11</isNew><isMixed>false</isMixed></i>",
     "orderID=(null) order=0 name=(null) count=0 isTop=0 isNew=0 isMixed=1 list=(null)"},
    {"unknown children only", u"<i><a>1</a><b/><c><order>5</order></c></i>", kNothing},
    {"an empty item", u"<i/>", kNothing},
    {"an item with only text", u"<i>just text</i>", kNothing},
};

TEST(ChildFields, OnePassReadsWhatOneCallPerFieldReads) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Declared before the items, so it is destroyed after them and the list pointers stay valid
    // while Show() runs.
    CXmlDocument document;
    ASSERT_EQ(1, document.Parse(c.xml, 0));
    const CXmlElement* item = document.GetRoot();
    // New items for each case bring the markers back, so a value from the previous case cannot
    // hide a skipped field.
    Item byTable, byCalls;
    ReadByTable(item, &byTable);
    ReadByCalls(item, &byCalls);
    EXPECT_EQ(c.want, byTable.Show());
    EXPECT_EQ(c.want, byCalls.Show());
  }
}

TEST(ChildFields, TextChildrenBetweenFieldsAreThere) {
  // The fixture above only shows the case when the item really holds text nodes among its fields.
  CXmlDocument document;
  ASSERT_EQ(1, document.Parse(u"<i>loose<orderID>A</orderID>more text<order>4</order>end</i>", 0));
  const CXmlElement* item = document.GetRoot();
  // The children are text, orderID, text, order, text, so the even indexes 0, 2 and 4 are the text
  // nodes.
  ASSERT_EQ(5, CXmlDocument::GetChildCount(item));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i % 2 == 0, CXmlDocument::GetChild(item, i)->IsTextNode()) << i;
}

TEST(ChildFields, NullItemAndFieldsThatCannotMatch) {
  Item r;
  // Without an item there is nothing to search, yet the fields must still be reset to null and 0.
  ReadByTable(nullptr, &r);
  EXPECT_EQ(kNothing, r.Show());

  CXmlDocument document;
  ASSERT_EQ(1, document.Parse(u"<i><a>1</a><b>2</b></i>", 0));
  // Starting at -7 separates a field that was set to 0 from one that was not written.
  int a = -7, none = -7, empty = -7;
  // The child b exists, so the last field does find its match and has to cope with having no
  // target. The null and empty names match no child and give 0.
  ReadChildFields(document.GetRoot(), {NumberField(nullptr, &none), NumberField(u"", &empty), NumberField(u"a", &a),
                                       NumberField(u"b", nullptr)});
  EXPECT_EQ(1, a);
  EXPECT_EQ(0, none);
  EXPECT_EQ(0, empty);
}

TEST(ChildFields, LongTablesAreReadWhole) {
  // More fields than one pass keeps open at a time; the children come in the reverse order.
  const int kFields = 70;
  std::u16string xml = u"<i>";
  // The children run from f69 down to f0 and each holds ten times its number, so f69 holds 690.
  for (int i = kFields - 1; i >= 0; --i) {
    std::u16string n = portal_support::Utf8ToUtf16("f" + std::to_string(i));
    xml += u"<" + n + u">" + portal_support::Utf8ToUtf16(std::to_string(i * 10)) + u"</" + n + u">";
  }
  xml += u"</i>";
  CXmlDocument document;
  ASSERT_EQ(1, document.Parse(xml.c_str(), static_cast<int>(xml.size())));
  // The fields take pointers into these strings, so the names sit in an array of fixed size that
  // does not move them and that lives past the read.
  std::u16string names[kFields + 1];
  int values[kFields + 1];
  tagChildField fields[kFields + 1];
  for (int i = 0; i <= kFields; ++i) {
    names[i] = portal_support::Utf8ToUtf16("f" + std::to_string(i));  // f70 is not in the item
    values[i] = -7;
    fields[i] = NumberField(names[i].c_str(), &values[i]);
  }
  // The count is 71: the 70 fields that have a child and f70, which has none.
  ReadChildFields(document.GetRoot(), fields, kFields + 1);
  // The values differ from field to field, so a value stored in the wrong place shows up.
  for (int i = 0; i < kFields; ++i) EXPECT_EQ(i * 10, values[i]) << "f" << i;
  EXPECT_EQ(0, values[kFields]);
}

}  // namespace
