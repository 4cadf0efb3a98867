// The render side's reader of a page's markup over any bytes. Besides not faulting, the tree it
// makes keeps its shape and its bounds: parents and children agree, html holds head then body,
// nesting, nodes and attributes stay within the reader's limits, attribute names are unique and in
// lower case, no two texts are neighbours; and what is made of the tree (its markup, its text, a
// lookup) is built without fault, the markup no larger than the escaping of the input can make it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/runtime_dom_markup.h"

namespace markup = fpcef::markup;

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "markup tree: %s\n", what);
  std::abort();
}

// The node's subtree: its depth below the document, and how many nodes it holds.
size_t check(const markup::Node& n, size_t depth, size_t* count) {
  ++*count;
  if (depth > markup::kMaxDepth + 2) fail("nested deeper than the limit");
  if (n.attributes.size() > markup::kMaxAttributes) fail("more attributes than the limit");
  for (size_t i = 0; i < n.attributes.size(); ++i) {
    for (char c : n.attributes[i].first)
      if (c >= 'A' && c <= 'Z') fail("an attribute name not in lower case");
    for (size_t j = i + 1; j < n.attributes.size(); ++j)
      if (n.attributes[i].first == n.attributes[j].first) fail("an attribute twice");
  }
  if (n.kind == markup::NodeKind::kElement && n.name.empty()) fail("an element without a name");
  size_t deepest = depth;
  for (size_t i = 0; i < n.children.size(); ++i) {
    const markup::Node& c = *n.children[i];
    if (c.parent != &n) fail("a child whose parent is another node");
    if (c.indexInParent() != static_cast<int>(i)) fail("a child not where its parent has it");
    if (i > 0 && c.kind == markup::NodeKind::kText && n.children[i - 1]->kind == markup::NodeKind::kText)
      fail("two neighbouring texts");
    const size_t d = check(c, depth + 1, count);
    if (d > deepest) deepest = d;
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<markup::Document> d = markup::Parse(text);
  if (!d->root || !d->html || !d->head || !d->body) fail("a document without html, head and body");
  if (d->html->parent != d->root.get() || d->head->parent != d->html || d->body->parent != d->html)
    fail("html, head and body out of place");
  if (d->html->children.size() < 2 || d->html->children[0].get() != d->head || d->html->children[1].get() != d->body)
    fail("html does not hold head then body");
  size_t count = 0;
  check(*d->root, 0, &count);
  if (count != d->nodes || count > markup::kMaxNodes) fail("more nodes than counted or allowed");
  const std::string serialized = markup::Serialize(*d->root);
  // Escaping makes at most six bytes of one, each node adds its tags and attributes' quoting.
  if (serialized.size() > 6 * size + 64 * count + 64) fail("markup far larger than the input");
  markup::InnerText(*d->root);
  markup::Title(*d);
  markup::ElementById(*d->root, "a");
  markup::Parse(serialized);  // what it wrote reads again
  return 0;
}
