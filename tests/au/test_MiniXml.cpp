/*
 * Parses short documents from memory and checks the resulting element tree, then checks that
 * malformed or too deeply nested input gives no tree and leaves a message in `error`.
 */
#include "MiniXml.h"

#include <gtest/gtest.h>

namespace {

TEST(MiniXml, ReadsElementsAttributesTextAndEntities) {
  std::string error;
  const auto root = qnl::xml::parse(
      "<?xml version=\"1.0\"?>\n<!-- layout -->\n<gui width='640' label=\"a &lt;b&gt; "
      "&#65;&#x42;\">"
      "<knob param=\"5\"/><!-- c --><text>x&amp;y</text></gui>\n",
      error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->name, "gui");
  EXPECT_EQ(root->attribute("width"), "640");
  // Entities are decoded in attributes too: decimal 65 is A and hexadecimal 42, which is 66, is B.
  EXPECT_EQ(root->attribute("label"), "a <b> AB");
  EXPECT_FALSE(root->attribute("height"));
  // The comment between the two elements does not count as a child.
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->child("knob")->attribute("param"), "5");
  EXPECT_EQ(root->child("text")->text, "x&y");
}

TEST(MiniXml, RefusesMalformedDocumentsWithAMessage) {
  const char* bad[] = {"",
                       "<a>",
                       "<a></b>",
                       "<a x=1/>",
                       "<a x=\"1/>",
                       "<a>&bogus;</a>",
                       "<a>&#0;</a>",
                       "<a/><b/>",
                       "<a><![CDATA[x]]></a>",
                       "<!-- never closed"};
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(qnl::xml::parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(MiniXml, BoundsNesting) {
  std::string deep;
  // One level more than allowed, with matching end tags, so depth is the only reason left to
  // refuse it.
  for (int i = 0; i < qnl::xml::kMaxDepth + 1; ++i) deep += "<a>";
  for (int i = 0; i < qnl::xml::kMaxDepth + 1; ++i) deep += "</a>";
  std::string error;
  EXPECT_FALSE(qnl::xml::parse(deep, error));
  EXPECT_NE(error.find("deep"), std::string::npos);
}

}  // namespace
