// A document's tree, read from its markup: the HTML the scripted pages use (elements, attributes,
// text, comments, a doctype, character references), read as a browser reads it, tolerantly: the
// document always has html, head and body; unclosed elements close at the end, stray end tags are
// dropped, a tag cut off by the end of input is dropped. The markup comes from a page, so the
// reader is bounded: input is cut at kMaxMarkup bytes, at most kMaxNodes nodes are made (reading
// stops there), elements nest at most kMaxDepth deep (deeper ones become children of the deepest
// one, as browsers flatten over-deep trees), and an element keeps its first kMaxAttributes
// attributes. Plain C++ without CEF: the render side's DOM (runtime_dom.cpp), a browser-side
// frame's text and the fuzz target use it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fpcef {
namespace markup {

constexpr size_t kMaxMarkup = 8u * 1024u * 1024u;
constexpr size_t kMaxNodes = 100000;
constexpr size_t kMaxDepth = 256;
constexpr size_t kMaxAttributes = 256;

enum class NodeKind { kDocument, kDoctype, kElement, kText, kComment };

struct Node {
  NodeKind kind = NodeKind::kElement;
  std::string name;  // an element's tag in lower case, a doctype's name
  std::string data;  // a text's or comment's characters (UTF-8)
  std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case, in order
  Node* parent = nullptr;
  size_t index = 0;  // among the parent's children: a walk from sibling to sibling is a step each
  std::vector<std::unique_ptr<Node>> children;

  bool isElement(const char* tag) const { return kind == NodeKind::kElement && name == tag; }
  // The attribute's value; null when there is none.
  const std::string* attribute(const std::string& lower_name) const;
  // Sets it (names are matched in lower case); false when the element has kMaxAttributes already.
  bool setAttribute(const std::string& name, const std::string& value);
  // This node's place among its parent's children; -1 for the document.
  int indexInParent() const { return parent ? static_cast<int>(index) : -1; }
};

// A document: its tree, and the element that has focus (null: none).
struct Document {
  std::unique_ptr<Node> root;  // kDocument
  Node* html = nullptr;
  Node* head = nullptr;
  Node* body = nullptr;
  Node* focused = nullptr;
  size_t nodes = 0;  // made while reading
};

std::unique_ptr<Document> Parse(const std::string& markup);

// The node as markup (an element with its contents, a text escaped); a document's children.
std::string Serialize(const Node& node);
// The text a reader sees: script, style and the head left out, white space collapsed, line breaks
// at <br> and around block elements.
std::string InnerText(const Node& node);
// The first element, in document order, whose id is id; null when there is none.
Node* ElementById(Node& root, const std::string& id);
// The text of the document's first <title>, white space collapsed.
std::string Title(const Document& document);

// The document's text, as a frame's GetText gives it: the body's text.
std::string DocumentText(const std::string& markup);

}  // namespace markup
}  // namespace fpcef
