/*
 * Checks the conversion between XML text and trees of serialization nodes in both directions. For
 * writing, a test object fills in a tree through its build function; for reading, the parsed tree
 * comes back as one line of text that can be compared. That line gives each node as its name, its
 * pairs in round brackets and its children in square brackets. The two directions meet in the
 * round trip of a value full of special characters, and the remaining tests cover broken input,
 * entities and parallel use.
 */
#include "CXML.h"
#include "AnsiText.h"
#include "TreeText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

const std::u16string kDeclaration = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n";

// Gives "failed" when the parser refuses the text, so broken and valid input can be compared in
// the same way.
std::string Read(const std::u16string& text) {
    TreeObject object;
    if (!CXML::FromXml(text, object))
        return "failed";
    return object.read;
}

} // namespace

// A node's name becomes a tag only if the node has a child. Item has one and gets its tag, while
// NoTags has none and leaves just its pair C, indented by its depth of 1. Tail was added first but
// is written last, because the pairs of a node follow its children.
TEST(CXMLTest, WriterPutsPairsAfterTheChildSubtreeAndOmitsNamelessTags) {
    TreeObject object;
    object.build = [](CSerializationInfo& root) {
        root.SetName(u"Root");
        root.AddValue(u"Tail", u"1");
        CSerializationInfo& item = root.GetChild();
        item.SetName(u"Item");
        item.GetChild().AddValue(u"A", u"x<y>&z");
        item.GetChild().AddValue(u"B", u"");
        CSerializationInfo& loose = item.GetNextSibling();
        loose.SetName(u"NoTags");
        loose.AddValue(u"C", u"\u00e9");
    };
    EXPECT_EQ(CXML::ToXml(object), kDeclaration + u"<Root>\r\n"
                                                  u"\t<Item>\r\n"
                                                  u"\t\t<A>x&lt;y&gt;&amp;z</A>\r\n"
                                                  u"\t\t<B></B>\r\n"
                                                  u"\t</Item>\r\n"
                                                  u"\t<C>\u00e9</C>\r\n"
                                                  u"<Tail>1</Tail>\r\n"
                                                  u"</Root>\r\n");
}

TEST(CXMLTest, AnObjectThatWritesNothingGivesTheDeclarationAlone) {
    TreeObject nothing;
    EXPECT_EQ(CXML::ToXml(nothing), kDeclaration);
    TreeObject nameOnly;
    nameOnly.build = [](CSerializationInfo& root) { root.SetName(u"IPDevices"); };
    EXPECT_EQ(CXML::ToXml(nameOnly), kDeclaration);
}

TEST(CXMLTest, ReaderBuildsTheTreeOfTheWalk) {
    // An element with element content becomes a named node, and one with only text becomes a pair
    // on a nameless child. In "<a><b>y</b>tail<c>z</c></a>" b is such a pair, the text "tail" is
    // stored under the name of its parent a, and c is lost because the walk ends at that text.
    struct Case {
        std::u16string xml;
        std::string tree;
    };
    const Case cases[] = {
        {u"<LoginInfo><Name>U</Name><Password>P</Password></LoginInfo>", "LoginInfo()[(Name=U,Password=P,)]"},
        {u"<Port/>", "(Port=,)"},
        {u"<a><Port></Port></a>", "a()[(Port=,)]"},
        {u"<LoginInfo>abc</LoginInfo>", "(LoginInfo=abc,)"},
        {u"<a><x>1</x><x>2</x></a>", "a()[(x=1,x=2,)]"},
        // White-space-only text is not there; other text keeps its blanks.
        {u"<a>\r\n\t<x>1</x>\r\n\t<y> \t </y>\r\n\t<z> v </z>\r\n</a>\r\n", "a()[(x=1,y=,z= v ,)]"},
        {u"<L><D><i>1</i></D><D><i>2</i></D></L>", "L()[D()[(i=1,)] D()[(i=2,)]]"},
        // A simple element lands on the node of the nearest earlier element with element content.
        {u"<L><n>0</n><D><i>1</i></D><m>9</m></L>", "L()[(n=0,) D(m=9,)[(i=1,)]]"},
        // Nothing after a text node is visited.
        {u"<a>x<b>y</b></a>", "(a=x,)"},
        {u"<a><b>y</b>tail<c>z</c></a>", "a()[(b=y,a=tail,)]"},
        // Character data, comments and processing instructions are no text.
        {u"<a><x><![CDATA[v]]></x></a>", "a()[x()[(#cdata-section=,)]]"},
        {u"<a><!--c--><x>1</x></a>", "a()[(#comment=,x=1,)]"},
        {u"<a><?pi data?><x>1</x></a>", "a()[(pi=,x=1,)]"},
        {u"<a><v>&lt;&amp;&gt;&#x20AC;&quot;</v></a>", "a()[(v=<&>\xe2\x82\xac\",)]"},
        {u"<a><b><c><d>deep</d></c></b></a>", "a()[b()[c()[(d=deep,)]]]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.xml), c.tree) << ToAnsi(c.xml);
}

TEST(CXMLTest, TextIsUtf16WhateverTheDeclarationNames) {
    // The parser is handed text that is already UTF-16 in memory, so a declaration naming another
    // encoding, even an unknown one, must not change how it is decoded.
    EXPECT_EQ(Read(kDeclaration + u"<a><v>\uc548\ub155</v></a>"), "a()[(v=\xec\x95\x88\xeb\x85\x95,)]");
    EXPECT_EQ(Read(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><v>\u00e9</v></a>"),
              "a()[(v=\xc3\xa9,)]");
    EXPECT_EQ(Read(u"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a><v>1</v></a>"), "a()[(v=1,)]");
}

TEST(CXMLTest, TextThatIsNoDocumentLeavesTheObjectUntouched) {
    for (const char16_t* text :
         {u"", u"   ", u"plain", u"<a>", u"<a></b>", u"<a><b></a></b>", u"<a/><b/>", u"<a>&undefined;</a>"}) {
        EXPECT_EQ(Read(text), "failed") << ToAnsi(text);
    }
}

TEST(CXMLTest, LoadsNoExternalEntityAndLimitsExpansion) {
    const std::u16string external =
        u"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a><v>&e;</v></a>";
    // A reference to an external entity makes the whole text fail instead of giving an empty
    // value, while an entity defined in the text itself is expanded.
    EXPECT_EQ(Read(external), "failed");
    EXPECT_EQ(Read(u"<!DOCTYPE a [<!ENTITY e \"ok\">]><a><v>&e;&e;</v></a>"), "a()[(v=okok,)]");

    const std::u16string external_dtd = u"<!DOCTYPE a SYSTEM \"file:///nonexistent/x.dtd\"><a><v>1</v></a>";
    // The external document type is not fetched, and since nothing in the text depends on it, the
    // parse still succeeds.
    EXPECT_EQ(Read(external_dtd), "a()[(v=1,)]");

    // Each entity refers ten times to the one before, so the last stands for 10 to the power of 9
    // copies of "lol", about three billion characters. The parser has to stop long before that, or
    // the test would exhaust the memory.
    std::u16string laughs = u"<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += u"<!ENTITY l" + FromAnsi(std::to_string(i)) + u" \"";
        for (int j = 0; j < 10; ++j)
            laughs += u"&l" + FromAnsi(std::to_string(i - 1)) + u";";
        laughs += u"\">";
    }
    laughs += u"]><a><v>&l9;</v></a>";
    EXPECT_EQ(Read(laughs), "failed");
}

TEST(CXMLTest, WrittenValuesReadBackUnchanged) {
    // The ampersand of the literal "&amp;" must itself be escaped on writing, or it would read
    // back as a single "&". The emoji takes two UTF-16 units, which must stay together.
    const std::u16string value = u"a<b>&c\u00e9\uc548\U0001F600 ]]> &amp;";
    TreeObject object;
    object.build = [&](CSerializationInfo& root) {
        root.SetName(u"R");
        root.GetChild().AddValue(u"V", value);
    };
    EXPECT_EQ(Read(CXML::ToXml(object)), "R()[(V=" + ToAnsi(value) + ",)]");
}

TEST(CXMLTest, ParsesOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // The list has its full size before the threads start and each thread writes only its own
    // element, so no lock is needed. The index is captured by value because the loop goes on
    // counting.
    std::vector<std::string> results(4);
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                results[t] = Read(u"<a><x>" + FromAnsi(std::to_string(i)) + u"</x></a>");
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, "a()[(x=49,)]");
}
