// The render side's DOM: CEF's document and node objects over a frame's document tree
// (runtime_dom_markup.h). As in CEF they are lent to a callback (a DOM visit, a focus change) on
// the render main thread: there, while the callback runs, they read and change the tree; on any
// other thread, or once the callback returned, every method answers nothing (false, empty, null).
// A node object is made at every step of a walk; IsSame tells whether two are the same node.
#include <cctype>
#include <cstdlib>

#include "include/cef_render_process_handler.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_periphery.h"

namespace fpcef {
namespace {

using markup::Node;
using markup::NodeKind;

std::string lowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool hasScheme(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// A path without its "." and ".." segments.
std::string normalizedPath(const std::string& path) {
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const bool last = slash == std::string::npos;
    if (segment == "..") {
      if (segments.size() > 1) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (segment == ".") {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) out += (i ? "/" : "") + segments[i];
  return out.empty() || out[0] != '/' ? "/" + out : out;
}

// ref read against base, as a document completes a URL; empty when base has no hierarchy to
// resolve against (about:, data:) and ref is relative.
std::string resolve(const std::string& base, const std::string& ref) {
  if (hasScheme(ref)) return ref;
  const size_t scheme_end = base.find("://");
  if (scheme_end == std::string::npos) return ref.empty() ? base : std::string();
  const std::string scheme = base.substr(0, scheme_end);
  const size_t path_at = base.find_first_of("/?#", scheme_end + 3);
  const std::string origin = base.substr(0, path_at);
  std::string path = path_at == std::string::npos ? "/" : base.substr(path_at);
  const std::string without_fragment = base.substr(0, base.find('#'));
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty()) path = "/";
  if (ref.empty()) return without_fragment;
  if (ref.compare(0, 2, "//") == 0) return scheme + ":" + ref;
  if (ref[0] == '#') return without_fragment + ref;
  if (ref[0] == '?') return origin + path + ref;
  const size_t tail = ref.find_first_of("?#");
  const std::string ref_path = ref.substr(0, tail);
  const std::string rest = tail == std::string::npos ? std::string() : ref.substr(tail);
  if (ref[0] == '/') return origin + normalizedPath(ref_path) + rest;
  return origin + normalizedPath(path.substr(0, path.rfind('/') + 1) + ref_path) + rest;
}

bool isFormControl(const Node& n) {
  if (n.kind != NodeKind::kElement) return false;
  for (const char* tag : {"input", "select", "textarea", "button", "fieldset", "output"})
    if (n.name == tag) return true;
  return false;
}

std::string formControlType(const Node& n) {
  if (!isFormControl(n)) return std::string();
  const std::string* type = n.attribute("type");
  if (n.name == "input") return type && !type->empty() ? lowerCase(*type) : "text";
  if (n.name == "select") return n.attribute("multiple") ? "select-multiple" : "select-one";
  if (n.name == "button") {
    const std::string t = type ? lowerCase(*type) : std::string();
    return t == "reset" || t == "button" ? t : "submit";
  }
  return n.name;
}

bool isTextField(const Node& n) {
  if (n.isElement("textarea")) return true;
  if (!n.isElement("input")) return false;
  const std::string type = formControlType(n);
  for (const char* t : {"text", "search", "url", "tel", "email", "password", "number"})
    if (type == t) return true;
  return false;
}

// Editable: inside a contenteditable element, or a text field that is neither read-only nor disabled.
bool isEditable(const Node& n) {
  for (const Node* p = &n; p; p = p->parent) {
    if (p->kind != NodeKind::kElement) continue;
    if (const std::string* ce = p->attribute("contenteditable")) {
      const std::string v = lowerCase(*ce);
      if (v.empty() || v == "true" || v == "plaintext-only") return true;
      if (v == "false") break;
    }
  }
  return isTextField(n) && !n.attribute("readonly") && !n.attribute("disabled");
}

// The text of an element's text children, as an option's label reads.
std::string ownText(const Node& n) {
  std::string out;
  for (const auto& c : n.children)
    if (c->kind == NodeKind::kText) out += c->data;
  return out;
}

void collectOptions(const Node& n, std::vector<const Node*>& options) {
  for (const auto& c : n.children) {
    if (c->isElement("option")) options.push_back(c.get());
    else if (c->isElement("optgroup")) collectOptions(*c, options);
  }
}

// A form control's value as CEF reads it (a text input's, a single select's selected option's),
// leading white space trimmed; empty for anything else.
std::string controlValue(const Node& n) {
  std::string value;
  if (n.isElement("input") && formControlType(n) == "text") {
    const std::string* v = n.attribute("value");
    value = v ? *v : std::string();
  } else if (n.isElement("select") && formControlType(n) == "select-one") {
    std::vector<const Node*> options;
    collectOptions(n, options);
    const Node* chosen = options.empty() ? nullptr : options.front();
    for (const Node* o : options)
      if (o->attribute("selected")) chosen = o;
    if (chosen) value = chosen->attribute("value") ? *chosen->attribute("value") : ownText(*chosen);
  }
  const size_t start = value.find_first_not_of(" \t\n\r\f");
  return start == std::string::npos ? std::string() : value.substr(start);
}

// An element's box: there is no layout here, so it is what an inline style places absolutely
// ("left: 10px; top: 20px; width: 30px; height: 40px"), zero where the style says nothing.
CefRect boundsOf(const Node& n) {
  const std::string* style = n.attribute("style");
  CefRect r;
  if (!style) return r;
  const std::string s = lowerCase(*style);
  auto px = [&s](const char* property) {
    size_t at = 0;
    const std::string key = property;
    while ((at = s.find(key, at)) != std::string::npos) {
      const bool starts = at == 0 || s[at - 1] == ';' || std::isspace(static_cast<unsigned char>(s[at - 1]));
      size_t colon = at + key.size();
      while (colon < s.size() && std::isspace(static_cast<unsigned char>(s[colon]))) ++colon;
      if (starts && colon < s.size() && s[colon] == ':') return std::atoi(s.c_str() + colon + 1);
      at += key.size();
    }
    return 0;
  };
  r.x = px("left");
  r.y = px("top");
  r.width = px("width");
  r.height = px("height");
  return r;
}

// What the objects of one lent document share: the frame's document, and whether it is still lent.
struct Lending {
  std::shared_ptr<FrameDocument> document;
  std::atomic<bool> open{true};
};

class DomDocument;

class DomNode : public CefDOMNode {
 public:
  DomNode(CefRefPtr<DomDocument> document, Node* node) : document_(document), node_(node) {}

  Type GetType() override;
  bool IsText() override { return usable() && node_->kind == NodeKind::kText; }
  bool IsElement() override { return usable() && node_->kind == NodeKind::kElement; }
  bool IsEditable() override { return usable() && isEditable(*node_); }
  bool IsFormControlElement() override { return usable() && isFormControl(*node_); }
  CefString GetFormControlElementType() override { return usable() ? formControlType(*node_) : std::string(); }
  bool IsSame(CefRefPtr<CefDOMNode> that) override {
    DomNode* other = dynamic_cast<DomNode*>(that.get());
    return usable() && other && other->usable() && other->node_ == node_;
  }
  CefString GetName() override;
  CefString GetValue() override {
    if (!usable()) return CefString();
    const std::string value = node_->kind == NodeKind::kElement ? controlValue(*node_) : std::string();
    if (!value.empty()) return value;
    return node_->kind == NodeKind::kText || node_->kind == NodeKind::kComment ? node_->data : std::string();
  }
  // Elements have no value of their own to set; text and comments take it as their characters.
  bool SetValue(const CefString& value) override {
    if (!usable() || node_->kind == NodeKind::kElement) return false;
    if (node_->kind == NodeKind::kText || node_->kind == NodeKind::kComment) node_->data = value.ToString();
    return true;
  }
  CefString GetAsMarkup() override { return usable() ? markup::Serialize(*node_) : std::string(); }
  CefRefPtr<CefDOMDocument> GetDocument() override;
  CefRefPtr<CefDOMNode> GetParent() override { return related(node_->parent); }
  CefRefPtr<CefDOMNode> GetPreviousSibling() override { return sibling(-1); }
  CefRefPtr<CefDOMNode> GetNextSibling() override { return sibling(1); }
  bool HasChildren() override { return usable() && !node_->children.empty(); }
  CefRefPtr<CefDOMNode> GetFirstChild() override {
    return related(node_->children.empty() ? nullptr : node_->children.front().get());
  }
  CefRefPtr<CefDOMNode> GetLastChild() override {
    return related(node_->children.empty() ? nullptr : node_->children.back().get());
  }
  CefString GetElementTagName() override { return element() ? upperCase(node_->name) : std::string(); }
  bool HasElementAttributes() override { return element() && !node_->attributes.empty(); }
  bool HasElementAttribute(const CefString& name) override {
    return element() && node_->attribute(lowerCase(name.ToString())) != nullptr;
  }
  CefString GetElementAttribute(const CefString& name) override {
    const std::string* value = element() ? node_->attribute(lowerCase(name.ToString())) : nullptr;
    return value ? *value : std::string();
  }
  // Adds the element's attributes to the map; a name the map holds already keeps its value there.
  void GetElementAttributes(AttributeMap& map) override {
    if (!element()) return;
    for (const auto& a : node_->attributes) map.insert(std::make_pair(CefString(a.first), CefString(a.second)));
  }
  bool SetElementAttribute(const CefString& name, const CefString& value) override {
    const std::string n = name.ToString();
    if (!element() || n.empty() || n.find_first_of(" \t\n\r\f/>=\"'<") != std::string::npos) return false;
    return node_->setAttribute(n, value.ToString());
  }
  CefString GetElementInnerText() override { return element() ? markup::InnerText(*node_) : std::string(); }
  CefRect GetElementBounds() override { return element() ? boundsOf(*node_) : CefRect(); }

 private:
  bool usable() const;
  bool element() const { return usable() && node_->kind == NodeKind::kElement; }
  CefRefPtr<CefDOMNode> related(Node* n);
  CefRefPtr<CefDOMNode> sibling(int step) {
    if (!usable() || !node_->parent) return nullptr;
    const int index = node_->indexInParent() + step;
    const auto& kids = node_->parent->children;
    return index >= 0 && static_cast<size_t>(index) < kids.size() ? related(kids[static_cast<size_t>(index)].get())
                                                                    : nullptr;
  }

  const CefRefPtr<DomDocument> document_;
  Node* const node_;  // in the document's tree, which the document keeps alive
  FP_COUNTED_REFCOUNTING(DomNode, kDOMNode);
};

class DomDocument : public CefDOMDocument {
 public:
  explicit DomDocument(std::shared_ptr<FrameDocument> document) : lending_(std::make_shared<Lending>()) {
    lending_->document = std::move(document);
  }

  Type GetType() override { return usable() ? DOM_DOCUMENT_TYPE_HTML : DOM_DOCUMENT_TYPE_UNKNOWN; }
  CefRefPtr<CefDOMNode> GetDocument() override { return node(tree().root.get()); }
  CefRefPtr<CefDOMNode> GetBody() override { return node(tree().body); }
  CefRefPtr<CefDOMNode> GetHead() override { return node(tree().head); }
  CefString GetTitle() override { return usable() ? markup::Title(tree()) : std::string(); }
  CefRefPtr<CefDOMNode> GetElementById(const CefString& id) override {
    return usable() ? node(markup::ElementById(*tree().root, id.ToString())) : nullptr;
  }
  CefRefPtr<CefDOMNode> GetFocusedNode() override { return node(tree().focused); }
  // There is no selection without a user to make one.
  bool HasSelection() override { return false; }
  int GetSelectionStartOffset() override { return 0; }
  int GetSelectionEndOffset() override { return 0; }
  CefString GetSelectionAsMarkup() override { return CefString(); }
  CefString GetSelectionAsText() override { return CefString(); }
  CefString GetBaseURL() override { return usable() ? baseUrl() : std::string(); }
  CefString GetCompleteURL(const CefString& partial) override {
    return usable() ? resolve(baseUrl(), partial.ToString()) : std::string();
  }

  bool usable() const { return lending_->open.load() && OnRenderThread(); }
  void close() { lending_->open.store(false); }
  CefRefPtr<CefDOMNode> node(Node* n) { return usable() && n ? new DomNode(this, n) : nullptr; }

 private:
  markup::Document& tree() { return *lending_->document->tree; }
  // The document's URL, or its first <base href> read against it.
  std::string baseUrl() {
    const std::string url = lending_->document->url.ToString();
    for (const auto& c : tree().head->children)
      if (c->isElement("base") && c->attribute("href")) return resolve(url, *c->attribute("href"));
    return url;
  }

  const std::shared_ptr<Lending> lending_;
  FP_COUNTED_REFCOUNTING(DomDocument, kDOMDocument);
};

bool DomNode::usable() const { return document_->usable(); }

CefRefPtr<CefDOMNode> DomNode::related(Node* n) { return usable() ? document_->node(n) : nullptr; }

CefRefPtr<CefDOMDocument> DomNode::GetDocument() { return usable() ? document_.get() : nullptr; }

DomNode::Type DomNode::GetType() {
  if (!usable()) return DOM_NODE_TYPE_UNSUPPORTED;
  switch (node_->kind) {
    case NodeKind::kDocument:
      return DOM_NODE_TYPE_DOCUMENT;
    case NodeKind::kDoctype:
      return DOM_NODE_TYPE_DOCUMENT_TYPE;
    case NodeKind::kElement:
      return DOM_NODE_TYPE_ELEMENT;
    case NodeKind::kText:
      return DOM_NODE_TYPE_TEXT;
    case NodeKind::kComment:
      return DOM_NODE_TYPE_COMMENT;
  }
  return DOM_NODE_TYPE_UNSUPPORTED;
}

CefString DomNode::GetName() {
  if (!usable()) return CefString();
  switch (node_->kind) {
    case NodeKind::kDocument:
      return "#document";
    case NodeKind::kDoctype:
      return node_->name;
    case NodeKind::kElement:
      return upperCase(node_->name);
    case NodeKind::kText:
      return "#text";
    case NodeKind::kComment:
      return "#comment";
  }
  return CefString();
}

// A frame without a document of its own reads as an empty one.
std::shared_ptr<FrameDocument> orEmpty(std::shared_ptr<FrameDocument> document) {
  return document && document->tree ? document : ReadDocument(std::string(), CefString());
}

}  // namespace

std::shared_ptr<FrameDocument> ReadDocument(const std::string& text, const CefString& url) {
  auto document = std::make_shared<FrameDocument>();
  document->tree = markup::Parse(text);
  document->url = url;
  return document;
}

CefRefPtr<CefDOMDocument> OpenDocument(std::shared_ptr<FrameDocument> document) {
  return new DomDocument(orEmpty(std::move(document)));
}

void CloseDocument(CefRefPtr<CefDOMDocument> document) {
  if (DomDocument* d = dynamic_cast<DomDocument*>(document.get())) d->close();
}

CefRefPtr<CefDOMNode> NodeOf(CefRefPtr<CefDOMDocument> document, markup::Node* node) {
  DomDocument* d = dynamic_cast<DomDocument*>(document.get());
  return d ? d->node(node) : nullptr;
}

void VisitDocument(std::shared_ptr<FrameDocument> document, CefRefPtr<CefDOMVisitor> visitor) {
  if (!visitor || !OnRenderThread()) return;
  CefRefPtr<CefDOMDocument> lent = OpenDocument(std::move(document));
  visitor->Visit(lent);
  CloseDocument(lent);
}

CefString SourceOf(std::shared_ptr<FrameDocument> document) {
  return markup::Serialize(*orEmpty(std::move(document))->tree->root);
}

CefString TextOf(std::shared_ptr<FrameDocument> document) {
  return markup::InnerText(*orEmpty(std::move(document))->tree->body);
}

void FocusElement(CefRefPtr<CefRenderProcessHandler> handler, CefRefPtr<CefBrowser> browser,
                  CefRefPtr<CefFrame> frame, std::shared_ptr<FrameDocument> document, const std::string& element_id) {
  Node* focused = nullptr;
  if (document && document->tree) {
    focused = markup::ElementById(*document->tree->root, element_id);
    document->tree->focused = focused;
  }
  if (!handler) return;
  if (!focused) {
    handler->OnFocusedNodeChanged(browser, frame, nullptr);
    return;
  }
  CefRefPtr<CefDOMDocument> lent = OpenDocument(document);
  handler->OnFocusedNodeChanged(browser, frame, NodeOf(lent, focused));
  CloseDocument(lent);
}

}  // namespace fpcef
