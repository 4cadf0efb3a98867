// A document's tree from its markup (see runtime_dom_markup.h).
#include "runtime/runtime_dom_markup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace fpcef {
namespace markup {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool oneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

bool isVoid(const std::string& tag) {
  return oneOf(tag, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                     "track", "wbr"});
}
// Elements whose contents are text up to their end tag: raw, or with character references (RCDATA).
bool isRawText(const std::string& tag) {
  return oneOf(tag, {"script", "style", "xmp", "iframe", "noembed", "noframes"});
}
bool isRcdata(const std::string& tag) { return tag == "title" || tag == "textarea"; }
bool belongsInHead(const std::string& tag) { return oneOf(tag, {"title", "meta", "link", "style", "script", "base"}); }
bool closesParagraph(const std::string& tag) {
  return oneOf(tag, {"address", "article", "aside", "blockquote", "div", "dl", "fieldset", "footer", "form", "h1", "h2",
                     "h3", "h4", "h5", "h6", "header", "hr", "main", "nav", "ol", "p", "pre", "section", "table", "ul"});
}
bool isHeading(const std::string& tag) { return oneOf(tag, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Text with its character references resolved: the named ones pages commonly use, and numeric
// ones (a code point out of range reads as U+FFFD). Anything else stays as written.
std::string decode(const char* s, size_t n) {
  static const struct {
    const char* name;
    uint32_t cp;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}, {"copy", 0xA9}};
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    size_t j = i + 1;
    if (j < n && s[j] == '#') {
      ++j;
      const bool hex = j < n && (s[j] == 'x' || s[j] == 'X');
      if (hex) ++j;
      uint32_t cp = 0;
      const size_t digits_at = j;
      for (; j < n; ++j) {
        const char c = s[j];
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (hex && lower(c) >= 'a' && lower(c) <= 'f') v = lower(c) - 'a' + 10;
        else break;
        if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);  // stays above the range once past it
      }
      if (j == digits_at) {
        out += s[i++];
        continue;
      }
      if (j < n && s[j] == ';') ++j;
      appendUtf8(out, cp);
      i = j;
      continue;
    }
    bool named = false;
    for (const auto& entity : kNamed) {
      const size_t len = std::strlen(entity.name);
      if (j + len < n && std::strncmp(s + j, entity.name, len) == 0 && s[j + len] == ';') {
        appendUtf8(out, entity.cp);
        i = j + len + 1;
        named = true;
        break;
      }
    }
    if (!named) out += s[i++];
  }
  return out;
}

class Builder {
 public:
  explicit Builder(Document& d) : d_(d) {
    d_.root.reset(new Node());
    d_.root->kind = NodeKind::kDocument;
    d_.nodes = 1;
    d_.html = append(d_.root.get(), element("html"));
    d_.head = append(d_.html, element("head"));
    d_.body = append(d_.html, element("body"));
    open_ = {d_.html};
  }

  bool stopped() const { return stopped_; }

  void doctype(const std::string& name) {
    if (seen_content_ || has_doctype_) return;
    Node* n = make(NodeKind::kDoctype);
    if (!n) return;
    n->name = name;
    insertBeforeHtml(n);
    has_doctype_ = true;
  }

  void comment(std::string data) {
    Node* n = make(NodeKind::kComment);
    if (!n) return;
    n->data = std::move(data);
    if (!seen_content_) return insertBeforeHtml(n);
    append(in_body_ ? open_.back() : d_.head, n);
  }

  void text(const std::string& data) {
    if (data.empty()) return;
    if (!in_body_) {
      if (std::all_of(data.begin(), data.end(), isSpace)) return;
      enterBody();
    }
    seen_content_ = true;
    addText(open_.back(), data);
  }

  // The element made for the tag, when it has contents of its own to read (raw text); else null.
  Node* startTag(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes) {
    seen_content_ = true;
    if (name == "html" || name == "head" || name == "body") {
      Node* target = name == "html" ? d_.html : name == "head" ? d_.head : d_.body;
      for (auto& a : attributes)
        if (!target->attribute(a.first)) target->setAttribute(a.first, a.second);
      if (name == "body") enterBody();
      return nullptr;
    }
    Node* parent;
    if (!in_body_ && belongsInHead(name)) {
      parent = d_.head;
    } else {
      enterBody();
      closeImplied(name);
      parent = open_.back();
    }
    Node* el = element(name);
    if (!el) return nullptr;
    el->attributes = std::move(attributes);
    append(parent, el);
    if (isRawText(name) || isRcdata(name)) return el;
    // Over-deep elements are not entered: what they contain goes to the deepest one.
    if (!isVoid(name) && parent == open_.back() && open_.size() < kMaxDepth) push(el);
    return nullptr;
  }

  void rawText(Node* el, const std::string& data) {
    if (!data.empty()) addText(el, data);
  }

  void endTag(const std::string& name) {
    seen_content_ = true;
    if (!in_body_ || !isOpen(name)) return;
    // open_[0] is html, open_[1] body: neither closes here.
    for (size_t i = open_.size(); i-- > 2;) {
      if (open_[i]->name == name) {
        popTo(i);
        return;
      }
    }
  }

 private:
  Node* make(NodeKind kind) {
    if (d_.nodes >= kMaxNodes) {
      stopped_ = true;
      return nullptr;
    }
    ++d_.nodes;
    Node* n = new Node();
    n->kind = kind;
    return n;
  }
  Node* element(const std::string& name) {
    Node* n = make(NodeKind::kElement);
    if (n) n->name = name;
    return n;
  }
  static Node* append(Node* parent, Node* child) {
    child->parent = parent;
    child->index = parent->children.size();
    parent->children.emplace_back(child);
    return child;
  }
  void insertBeforeHtml(Node* n) {
    n->parent = d_.root.get();
    auto& kids = d_.root->children;
    n->index = kids.size() - 1;  // html is the last child, and stays so
    ++d_.html->index;
    kids.insert(kids.end() - 1, std::unique_ptr<Node>(n));
  }
  void addText(Node* parent, const std::string& data) {
    if (!parent->children.empty() && parent->children.back()->kind == NodeKind::kText) {
      parent->children.back()->data += data;
      return;
    }
    Node* n = make(NodeKind::kText);
    if (!n) return;
    n->data = data;
    append(parent, n);
  }
  void enterBody() {
    if (in_body_) return;
    in_body_ = true;
    open_ = {d_.html, d_.body};
  }
  // Closes the open element of that name, looking down the stack no further than a boundary.
  void closeOpen(const char* tag, std::initializer_list<const char*> boundaries) {
    if (!isOpen(tag)) return;
    for (size_t i = open_.size(); i-- > 2;) {
      if (open_[i]->name == tag) {
        popTo(i);
        return;
      }
      if (oneOf(open_[i]->name, boundaries)) return;
    }
  }
  // What a new element of that tag closes, as browsers read it.
  void closeImplied(const std::string& name) {
    if (closesParagraph(name)) closeOpen("p", {"table", "td", "th", "caption", "button", "object", "marquee"});
    if (name == "li") closeOpen("li", {"ul", "ol"});
    if (name == "dd" || name == "dt") {
      closeOpen("dd", {"dl"});
      closeOpen("dt", {"dl"});
    }
    if (name == "option" && open_.size() > 2 && open_.back()->name == "option") popTo(open_.size() - 1);
    if (isHeading(name) && open_.size() > 2 && isHeading(open_.back()->name)) popTo(open_.size() - 1);
  }

  // The open elements above html and body, and how many of each name: most tags look for one
  // that is not open, which the count answers without a walk down the stack.
  void push(Node* el) {
    open_.push_back(el);
    ++open_names_[el->name];
  }
  void popTo(size_t size) {
    while (open_.size() > size) {
      --open_names_[open_.back()->name];
      open_.pop_back();
    }
  }
  bool isOpen(const std::string& name) const {
    auto it = open_names_.find(name);
    return it != open_names_.end() && it->second > 0;
  }

  Document& d_;
  std::vector<Node*> open_;
  std::map<std::string, size_t> open_names_;
  bool in_body_ = false;
  bool seen_content_ = false;  // past the doctype: a tag or text came
  bool has_doctype_ = false;
  bool stopped_ = false;
};

class Reader {
 public:
  Reader(const std::string& in, Builder& b) : in_(in.data()), n_(std::min(in.size(), kMaxMarkup)), b_(b) {}

  void run() {
    std::string text;
    auto flush = [&] {
      if (!text.empty()) b_.text(decode(text.data(), text.size()));
      text.clear();
    };
    while (pos_ < n_ && !b_.stopped()) {
      const char c = in_[pos_];
      if (c != '<') {
        const char* lt = static_cast<const char*>(std::memchr(in_ + pos_, '<', n_ - pos_));
        const size_t end = lt ? static_cast<size_t>(lt - in_) : n_;
        text.append(in_ + pos_, end - pos_);
        pos_ = end;
        continue;
      }
      const char next = pos_ + 1 < n_ ? in_[pos_ + 1] : '\0';
      if (isAlpha(next)) {
        flush();
        startTag();
      } else if (next == '/' && pos_ + 2 < n_ && isAlpha(in_[pos_ + 2])) {
        flush();
        endTag();
      } else if (next == '/' && pos_ + 2 < n_ && in_[pos_ + 2] == '>') {
        pos_ += 3;  // "</>" is nothing
      } else if (next == '/' && pos_ + 2 < n_) {
        flush();
        bogusComment(pos_ + 2);
      } else if (next == '!') {
        flush();
        markupDeclaration();
      } else if (next == '?') {
        flush();
        bogusComment(pos_ + 1);
      } else {
        text += '<';
        ++pos_;
      }
    }
    flush();
  }

 private:
  void skipSpace(size_t& p) const {
    while (p < n_ && isSpace(in_[p])) ++p;
  }
  // Up to white space or one of stops; a NUL byte is part of the name (strchr would find it in stops).
  std::string name(size_t& p, const char* stops) const {
    std::string out;
    while (p < n_ && !isSpace(in_[p]) && (in_[p] == '\0' || !std::strchr(stops, in_[p]))) out += lower(in_[p++]);
    return out;
  }
  bool startsWithNoCase(size_t p, const char* s) const {
    const size_t len = std::strlen(s);
    if (p + len > n_) return false;
    for (size_t i = 0; i < len; ++i)
      if (lower(in_[p + i]) != s[i]) return false;
    return true;
  }

  void startTag() {
    size_t p = pos_ + 1;
    const std::string tag = name(p, "/>");
    std::vector<std::pair<std::string, std::string>> attributes;
    for (;;) {
      while (p < n_ && (isSpace(in_[p]) || in_[p] == '/')) ++p;
      if (p >= n_) {
        pos_ = n_;  // cut off by the end of input: dropped
        return;
      }
      if (in_[p] == '>') {
        ++p;
        break;
      }
      std::string attr;
      if (in_[p] == '=') attr += in_[p++];
      attr += name(p, "/>=");
      skipSpace(p);
      std::string value;
      if (p < n_ && in_[p] == '=') {
        ++p;
        skipSpace(p);
        if (p >= n_) {
          pos_ = n_;
          return;
        }
        if (in_[p] == '"' || in_[p] == '\'') {
          const char* close = static_cast<const char*>(std::memchr(in_ + p + 1, in_[p], n_ - p - 1));
          if (!close) {
            pos_ = n_;
            return;
          }
          value = decode(in_ + p + 1, static_cast<size_t>(close - in_) - p - 1);
          p = static_cast<size_t>(close - in_) + 1;
        } else {
          const size_t start = p;
          while (p < n_ && !isSpace(in_[p]) && in_[p] != '>') ++p;
          value = decode(in_ + start, p - start);
        }
      }
      // The first of a name counts; past the limit, attributes are read and dropped.
      const bool known = std::any_of(attributes.begin(), attributes.end(),
                                     [&attr](const std::pair<std::string, std::string>& a) { return a.first == attr; });
      if (!known && attributes.size() < kMaxAttributes) attributes.emplace_back(std::move(attr), std::move(value));
    }
    pos_ = p;
    if (Node* el = b_.startTag(tag, std::move(attributes))) rawContents(el, tag);
  }

  // The contents of a raw-text element, up to its end tag (or the end of input), which it consumes.
  void rawContents(Node* el, const std::string& tag) {
    size_t q = pos_;
    size_t end = n_, after = n_;
    while (q + 1 < n_) {
      const char* lt = static_cast<const char*>(std::memchr(in_ + q, '<', n_ - q));
      if (!lt) break;
      q = static_cast<size_t>(lt - in_);
      if (q + 2 + tag.size() <= n_ && in_[q + 1] == '/' && startsWithNoCase(q + 2, tag.c_str()) &&
          (q + 2 + tag.size() == n_ || isSpace(in_[q + 2 + tag.size()]) || in_[q + 2 + tag.size()] == '/' ||
           in_[q + 2 + tag.size()] == '>')) {
        end = q;
        const char* gt = static_cast<const char*>(std::memchr(in_ + q, '>', n_ - q));
        after = gt ? static_cast<size_t>(gt - in_) + 1 : n_;
        break;
      }
      ++q;
    }
    const std::string data = isRcdata(tag) ? decode(in_ + pos_, end - pos_) : std::string(in_ + pos_, end - pos_);
    b_.rawText(el, data);
    pos_ = after;
  }

  void endTag() {
    size_t p = pos_ + 2;
    const std::string tag = name(p, "/>");
    const char* gt = static_cast<const char*>(std::memchr(in_ + p, '>', n_ - p));
    if (!gt) {
      pos_ = n_;
      return;
    }
    pos_ = static_cast<size_t>(gt - in_) + 1;
    b_.endTag(tag);
  }

  void markupDeclaration() {
    if (pos_ + 4 <= n_ && std::strncmp(in_ + pos_, "<!--", 4) == 0) {
      size_t start = pos_ + 4;
      // "<!-->" and "<!--->" are empty comments.
      if (start < n_ && in_[start] == '>') {
        pos_ = start + 1;
        return b_.comment(std::string());
      }
      if (start + 1 < n_ && in_[start] == '-' && in_[start + 1] == '>') {
        pos_ = start + 2;
        return b_.comment(std::string());
      }
      size_t end = n_;
      for (size_t q = start; q + 3 <= n_; ++q) {
        const char* dash = static_cast<const char*>(std::memchr(in_ + q, '-', n_ - q));
        if (!dash) break;
        q = static_cast<size_t>(dash - in_);
        if (q + 3 <= n_ && in_[q + 1] == '-' && in_[q + 2] == '>') {
          end = q;
          break;
        }
      }
      b_.comment(std::string(in_ + start, end - start));
      pos_ = end == n_ ? n_ : end + 3;
      return;
    }
    if (startsWithNoCase(pos_ + 2, "doctype")) {
      size_t p = pos_ + 9;
      skipSpace(p);
      const std::string doctype = name(p, ">");
      const char* gt = static_cast<const char*>(std::memchr(in_ + p, '>', n_ - p));
      pos_ = gt ? static_cast<size_t>(gt - in_) + 1 : n_;
      b_.doctype(doctype);
      return;
    }
    bogusComment(pos_ + 2);
  }

  void bogusComment(size_t start) {
    const char* gt = static_cast<const char*>(std::memchr(in_ + start, '>', n_ - start));
    const size_t end = gt ? static_cast<size_t>(gt - in_) : n_;
    b_.comment(std::string(in_ + start, end - start));
    pos_ = gt ? end + 1 : n_;
  }

  const char* in_;
  const size_t n_;
  size_t pos_ = 0;
  Builder& b_;
};

void escapeInto(std::string& out, const std::string& s, bool attribute) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '&') out += "&amp;";
    else if (c == '"' && attribute) out += "&quot;";
    else if (c == '<' && !attribute) out += "&lt;";
    else if (c == '>' && !attribute) out += "&gt;";
    else if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') out += "&nbsp;", ++i;
    else out += c;
  }
}

void serializeInto(const Node& n, std::string& out) {
  switch (n.kind) {
    case NodeKind::kDocument:
      for (const auto& c : n.children) serializeInto(*c, out);
      break;
    case NodeKind::kDoctype:
      out += "<!DOCTYPE" + (n.name.empty() ? std::string() : " " + n.name) + ">";
      break;
    case NodeKind::kComment:
      out += "<!--" + n.data + "-->";
      break;
    case NodeKind::kText:
      if (n.parent && n.parent->kind == NodeKind::kElement && (isRawText(n.parent->name) || n.parent->name == "noscript"))
        out += n.data;
      else
        escapeInto(out, n.data, false);
      break;
    case NodeKind::kElement:
      out += '<' + n.name;
      for (const auto& a : n.attributes) {
        out += ' ' + a.first + "=\"";
        escapeInto(out, a.second, true);
        out += '"';
      }
      out += '>';
      if (isVoid(n.name)) break;
      for (const auto& c : n.children) serializeInto(*c, out);
      out += "</" + n.name + ">";
      break;
  }
}

bool isBlock(const std::string& tag) {
  return closesParagraph(tag) ||
         oneOf(tag, {"li", "dd", "dt", "tr", "caption", "body", "html", "figure", "figcaption", "legend", "option"});
}

void lineBreak(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && out.back() != '\n') out += '\n';
}

// What is left out: what is not shown as text, and what form controls show of their own.
bool hiddenFromText(const std::string& tag) {
  return oneOf(tag, {"script", "style", "head", "title", "noscript", "template", "meta", "link", "textarea", "select"});
}

// top: the node asked for, read even where its kind is left out inside others.
void innerTextInto(const Node& n, std::string& out, bool pre, bool top = false) {
  if (n.kind == NodeKind::kText) {
    if (pre) {
      out += n.data;
      return;
    }
    for (char c : n.data) {
      if (!isSpace(c)) {
        out += c;
      } else if (!out.empty() && out.back() != ' ' && out.back() != '\n') {
        out += ' ';
      }
    }
    return;
  }
  if (n.kind != NodeKind::kElement && n.kind != NodeKind::kDocument) return;
  if (n.kind == NodeKind::kElement) {
    if (!top && hiddenFromText(n.name)) return;
    if (n.name == "br") {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += '\n';
      return;
    }
  }
  const bool block = n.kind == NodeKind::kElement && isBlock(n.name);
  if (block) lineBreak(out);
  const bool inner_pre = pre || n.name == "pre" || n.name == "textarea";
  for (const auto& c : n.children) innerTextInto(*c, out, inner_pre);
  if (block) lineBreak(out);
}

}  // namespace

const std::string* Node::attribute(const std::string& lower_name) const {
  for (const auto& a : attributes)
    if (a.first == lower_name) return &a.second;
  return nullptr;
}

bool Node::setAttribute(const std::string& attr, const std::string& value) {
  std::string key;
  for (char c : attr) key += lower(c);
  for (auto& a : attributes) {
    if (a.first == key) {
      a.second = value;
      return true;
    }
  }
  if (attributes.size() >= kMaxAttributes) return false;
  attributes.emplace_back(std::move(key), value);
  return true;
}

std::unique_ptr<Document> Parse(const std::string& text) {
  std::unique_ptr<Document> d(new Document());
  Builder builder(*d);
  Reader(text, builder).run();
  return d;
}

std::string Serialize(const Node& node) {
  std::string out;
  serializeInto(node, out);
  return out;
}

std::string InnerText(const Node& node) {
  std::string out;
  innerTextInto(node, out, node.name == "pre" || node.name == "textarea", true);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  size_t start = 0;
  while (start < out.size() && (out[start] == ' ' || out[start] == '\n')) ++start;
  return out.substr(start);
}

Node* ElementById(Node& root, const std::string& id) {
  if (id.empty()) return nullptr;
  std::vector<Node*> pending{&root};
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    if (n->kind == NodeKind::kElement) {
      const std::string* value = n->attribute("id");
      if (value && *value == id) return n;
    }
    for (size_t i = n->children.size(); i-- > 0;) pending.push_back(n->children[i].get());
  }
  return nullptr;
}

std::string Title(const Document& document) {
  std::vector<const Node*> pending{document.root.get()};
  while (!pending.empty()) {
    const Node* n = pending.back();
    pending.pop_back();
    if (n->isElement("title")) {
      std::string raw;
      for (const auto& c : n->children)
        if (c->kind == NodeKind::kText) raw += c->data;
      std::string out;
      for (char c : raw) {
        if (!isSpace(c)) out += c;
        else if (!out.empty() && out.back() != ' ') out += ' ';
      }
      if (!out.empty() && out.back() == ' ') out.pop_back();
      return out;
    }
    for (size_t i = n->children.size(); i-- > 0;) pending.push_back(n->children[i].get());
  }
  return std::string();
}

std::string DocumentText(const std::string& text) {
  std::unique_ptr<Document> d = Parse(text);
  return InnerText(*d->body);
}

}  // namespace markup
}  // namespace fpcef
