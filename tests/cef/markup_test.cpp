// The render side's reader of a document's markup (the runtime's own source, built in here): the
// tree browsers make of tolerant HTML, its markup and text, and its bounds on hostile input.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/runtime_dom_markup.h"

namespace {

using fpcef::markup::Document;
using fpcef::markup::Node;
using fpcef::markup::NodeKind;
namespace markup = fpcef::markup;

// Leaves out html and head so that the cases can be short. The parsed document is a temporary that
// lives until the end of the full expression, long enough for Serialize to read it.
std::string body(const std::string& text) { return markup::Serialize(*markup::Parse(text)->body); }

// A node without children counts as 1. It calls itself once per level, so it relies on the
// parser's limit on nesting.
size_t depthOf(const Node& n) {
  size_t deepest = 0;
  for (const auto& c : n.children) deepest = std::max(deepest, depthOf(*c));
  return deepest + 1;
}

TEST(MarkupTest, EveryDocumentHasHtmlHeadAndBody) {
  struct Case {
    const char* markup;
    const char* serialized;
  };
  // Missing parts are supplied, and a title without a head goes into the head. Attribute values
  // come back quoted, and the newline between head and body is dropped. An early `</body>` does
  // not end the body: the text after it stays in the open div, which leaves the two spaces in a
  // row.
  const Case cases[] = {
      {"", "<html><head></head><body></body></html>"},
      {"plain text", "<html><head></head><body>plain text</body></html>"},
      {"<title>T</title><p>x", "<html><head><title>T</title></head><body><p>x</p></body></html>"},
      {"<!DOCTYPE html><html lang=en><body class=b>x</body></html>",
       "<!DOCTYPE html><html lang=\"en\"><head></head><body class=\"b\">x</body></html>"},
      {"<!-- first --><html><head><meta charset=utf-8></head>\n<body></body></html>",
       "<!-- first --><html><head><meta charset=\"utf-8\"></head><body></body></html>"},
      {"<div>after </body> the end</div>", "<html><head></head><body><div>after  the end</div></body></html>"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Document> d = markup::Parse(c.markup);
    ASSERT_TRUE(d->html && d->head && d->body) << c.markup;
    EXPECT_EQ(d->head->parent, d->html);
    EXPECT_EQ(d->body->parent, d->html);
    EXPECT_EQ(markup::Serialize(*d->root), c.serialized) << c.markup;
  }
}

// Browsers close what is left open, drop end tags that close nothing, and close a paragraph or a
// list item where the next one begins.
TEST(MarkupTest, TheTreeIsReadAsBrowsersReadIt) {
  struct Case {
    const char* markup;
    const char* body;
  };
  // An end tag closes what is still open inside its element, as `</div>` does for the span. The
  // slash in `<div/>` counts for nothing, so the text lands inside the div. A `<` with no letter
  // after it is text, while a tag cut off by the end of input disappears.
  const Case cases[] = {
      {"<div><span>a</div>b", "<body><div><span>a</span></div>b</body>"},
      {"a</span>b</em>c", "<body>abc</body>"},
      {"<p>one<p>two<div>three</div>", "<body><p>one</p><p>two</p><div>three</div></body>"},
      {"<ul><li>a<li>b</ul>", "<body><ul><li>a</li><li>b</li></ul></body>"},
      {"<select><option>a<option>b</select>", "<body><select><option>a</option><option>b</option></select></body>"},
      {"<br><img src=x><hr/>t", "<body><br><img src=\"x\"><hr>t</body>"},
      {"<div/>inside", "<body><div>inside</div></body>"},
      {"x</>y", "<body>xy</body>"},
      {"z<?xml version?><!bogus>", "<body>z<!--?xml version?--><!--bogus--></body>"},
      {"a <b", "<body>a </body>"},
      {"a <b c=\"unclosed", "<body>a </body>"},
      {"1 < 2 <3", "<body>1 &lt; 2 &lt;3</body>"},
  };
  for (const Case& c : cases) EXPECT_EQ(body(c.markup), c.body) << c.markup;
}

// NUL bytes are characters of the names they stand in.
TEST(MarkupTest, NamesMayHoldNulBytes) {
  const char raw[] = "<option s\0\0\0\xf2ted>B<x\0y a\0=1>";
  // Built with its length because a string made from the bare pointer would end at the first NUL.
  // The -1 leaves out the terminator the compiler adds.
  const std::string text(raw, sizeof raw - 1);
  std::unique_ptr<Document> d = markup::Parse(text);
  ASSERT_EQ(d->body->children.size(), 1u);
  const Node& option = *d->body->children.front();
  ASSERT_EQ(option.attributes.size(), 1u);
  // The length 8 is one letter, three NULs, the byte 0xf2 and three more letters.
  EXPECT_EQ(option.attributes.front().first, std::string("s\0\0\0\xf2ted", 8));
  ASSERT_EQ(option.children.size(), 2u);
  EXPECT_EQ(option.children[1]->name, std::string("x\0y", 3));
  EXPECT_EQ(*option.children[1]->attribute(std::string("a\0", 2)), "1");
}

TEST(MarkupTest, AttributesAndCharacterReferencesAreRead) {
  std::unique_ptr<Document> d = markup::Parse(
      "<a HREF='/x?a=1&amp;b=2' Title=\"&lt;t&gt;\" checked data-v=plain id=one id=two>&#65;&#x42;&copy;&nbsp;"
      "&#0;&#x110000;&unknown; &amp</a>");
  const Node& a = *d->body->children.front();
  ASSERT_TRUE(a.isElement("a"));
  // The five are href, title, checked, data-v and the first id.
  ASSERT_EQ(a.attributes.size(), 5u) << "the second id is dropped";
  EXPECT_EQ(*a.attribute("href"), "/x?a=1&b=2");
  EXPECT_EQ(*a.attribute("title"), "<t>");
  EXPECT_EQ(*a.attribute("checked"), "");
  EXPECT_EQ(*a.attribute("data-v"), "plain");
  EXPECT_EQ(*a.attribute("id"), "one");
  ASSERT_EQ(a.children.size(), 1u);
  // `&#65;` and `&#x42;` are A and B. Zero and 0x110000, one past the last code point, each become
  // U+FFFD (EF BF BD). An unknown name, and `&amp` without its semicolon, stay as they were
  // written.
  EXPECT_EQ(a.children.front()->data, "AB\xC2\xA9\xC2\xA0\xEF\xBF\xBD\xEF\xBF\xBD&unknown; &amp");
  // Writing is not the exact reverse of reading: in an attribute `<` and `>` stay bare while `&`
  // is escaped, and the no-break space is written by name.
  EXPECT_EQ(markup::Serialize(a), "<a href=\"/x?a=1&amp;b=2\" title=\"<t>\" checked=\"\" data-v=\"plain\" id=\"one\">"
                                  "AB\xC2\xA9&nbsp;\xEF\xBF\xBD\xEF\xBF\xBD&amp;unknown; &amp;amp</a>");
}

// Script and style are text up to their own end tag; a title's and a textarea's text has its
// character references read.
TEST(MarkupTest, RawTextElementsHoldTextUpToTheirEndTag) {
  // The script's text contains `a<b` and `</div>`, neither of which may be read as a tag. Its end
  // tag is found despite the capitals and the space before `>`.
  std::unique_ptr<Document> d =
      markup::Parse("<title>a &amp; b</title><script>if (a<b) x = \"</div>\";</SCRIPT >"
                    "<textarea>&lt;p&gt;</textarea><style>p > a {}");
  // The title and the script go into the head. The textarea opens the body, so the style after it
  // ends up there too.
  ASSERT_EQ(d->head->children.size(), 2u);
  EXPECT_EQ(d->head->children[0]->children.front()->data, "a & b");
  EXPECT_EQ(d->head->children[1]->children.front()->data, "if (a<b) x = \"</div>\";");
  EXPECT_EQ(markup::Title(*d), "a & b");
  EXPECT_EQ(markup::Serialize(*d->body), "<body><textarea>&lt;p&gt;</textarea><style>p > a {}</style></body>")
      << "a raw-text element cut off by the end of input holds the rest";
}

TEST(MarkupTest, TheTextIsWhatAReaderSees) {
  struct Case {
    const char* markup;
    const char* text;
  };
  // Runs of white space shrink to one space and vanish at the edges of a block. Neighbouring
  // blocks are parted by one newline, and each br adds one, so two of them leave an empty line.
  // Inside pre the spaces stay, except at the very start of the whole text.
  const Case cases[] = {
      {"<p>Hello   <b>world</b>\n</p><p>again</p>", "Hello world\nagain"},
      {"one<br>two<br><br>three", "one\ntwo\n\nthree"},
      {"<div> a <script>no()</script><style>p{}</style> b </div>", "a b"},
      {"<title>not text</title><ul><li>x</li><li>y</li></ul>", "x\ny"},
      {"<pre>  kept  \n  as is</pre>", "kept  \n  as is"},
  };
  for (const Case& c : cases) EXPECT_EQ(markup::DocumentText(c.markup), c.text) << c.markup;
}

TEST(MarkupTest, ElementsAreFoundByIdInDocumentOrder) {
  std::unique_ptr<Document> d = markup::Parse("<div id=a><span id=b></span></div><p id=b></p>");
  // Two elements have the id b. The span comes first in document order and is found, although the
  // p sits higher in the tree.
  Node* b = markup::ElementById(*d->root, "b");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->isElement("span"));
  EXPECT_EQ(b->parent, markup::ElementById(*d->root, "a"));
  EXPECT_FALSE(markup::ElementById(*d->root, ""));
  EXPECT_FALSE(markup::ElementById(*d->root, "c"));
  EXPECT_EQ(b->indexInParent(), 0);
  // The root has no parent and so no index, which -1 stands for.
  EXPECT_EQ(d->root->indexInParent(), -1);
}

// What a page sends is bounded: nesting, the number of nodes and of attributes, the input read.
TEST(MarkupTest, HostileMarkupIsBounded) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  std::unique_ptr<Document> d = markup::Parse(deep + "end");
  // Limiting the depth also protects code that walks the tree by recursion, such as depthOf here.
  EXPECT_LE(depthOf(*d->root), markup::kMaxDepth + 2) << "the document and html above the open elements";
  // The 4 are the document, html, head and body, and the 1 is the text "end". Elements past the
  // depth limit are placed higher up and not dropped.
  EXPECT_EQ(d->nodes, 4u + 5000u + 1u) << "every element is there, the deepest flattened";

  std::string many;
  for (size_t i = 0; i < markup::kMaxNodes + 100; ++i) many += "<i>";
  d = markup::Parse(many);
  // The limit counts the nodes the parser supplies itself, so slightly fewer than kMaxNodes of the
  // `<i>` elements are kept.
  EXPECT_EQ(d->nodes, markup::kMaxNodes);

  std::string attributes = "<p";
  for (int i = 0; i < 1000; ++i) attributes += " a" + std::to_string(i) + "=" + std::to_string(i);
  d = markup::Parse(attributes + ">");
  const Node& p = *d->body->children.front();
  EXPECT_EQ(p.attributes.size(), markup::kMaxAttributes);
  // The names run from a0 upwards, so the last name kept shows that the first ones stay and the
  // surplus at the end is dropped.
  EXPECT_EQ(p.attributes.back().first, "a" + std::to_string(markup::kMaxAttributes - 1));
  // The parsed node is const here, so its attributes go into a fresh node that is already full. A
  // new name is refused there, while an existing one can still be given another value.
  Node copy;
  copy.attributes = p.attributes;
  EXPECT_FALSE(copy.setAttribute("more", "x")) << "full";
  EXPECT_TRUE(copy.setAttribute("A0", "changed")) << "a name it has, in any case";
  EXPECT_EQ(*copy.attribute("a0"), "changed");

  const std::string big(markup::kMaxMarkup + 10, 'x');
  d = markup::Parse(big);
  // The 10 characters past the limit are cut off, and the part before them is still read as usual.
  EXPECT_EQ(d->body->children.front()->data.size(), markup::kMaxMarkup);
}

}  // namespace
