/*
 * These tests fix what the XML reader keeps and what it refuses. Good input becomes a tree of
 * elements with their children in document order, entities decoded and either quote style
 * accepted; bad input gives an error text with the place where reading stopped.
 */
#include "platform/net/Xml.hpp"

#include <gtest/gtest.h>

namespace xml = platform::xml;

namespace {

TEST(Xml, ReadsElementsAndAttributesInOrder) {
  const auto doc = xml::parse(
      "<?xml version=\"1.0\"?><!-- note --><Root a=\"1\"><IDs x=\"&amp;&lt;\" y='2'>text<Inner/></IDs>"
      "<Other/><IDs/></Root>");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->name, "Root");
  ASSERT_EQ(doc->children.size(), 3u);
  EXPECT_EQ(doc->children[0].name, "IDs");
  ASSERT_NE(doc->children[0].attribute("x"), nullptr);
  EXPECT_EQ(*doc->children[0].attribute("x"), "&<");
  EXPECT_EQ(*doc->children[0].attribute("y"), "2");
  // Attribute names are case-sensitive, and a missing one gives null instead of an empty string.
  EXPECT_EQ(doc->children[0].attribute("X"), nullptr);
  EXPECT_EQ(doc->children[0].children.size(), 1u);
  EXPECT_EQ(doc->children[1].name, "Other");
}

TEST(Xml, MalformedDocumentsAreRefused) {
  // Well-formed but 200 levels deep, so only the nesting limit of 128 can refuse it.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<a>";
  for (int i = 0; i < 200; ++i) deep += "</a>";
  const struct {
    std::string text, error;
  } cases[] = {
      {"", "XML: No document element found at offset 0"},
      {"   ", "XML: No document element found at offset 3"},
      {"<a><b></a>", "XML: Start-end tags mismatch at offset 8"},
      {"<a x=1/>", "XML: Error parsing element attribute at offset 5"},
      {"<a/><b/>", "XML: more than one root element"},
      {"plain text", "XML: No document element found at offset 10"},
      {deep, "XML: elements nested deeper than 128"},
  };
  // Offsets count bytes from 0: in "<a><b></a>" the wrong closing name starts at 8.
  for (const auto& c : cases) {
    const auto r = xml::parse(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

}  // namespace
