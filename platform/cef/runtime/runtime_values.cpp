// CEF's values. Data lives in nodes; a dictionary or list owns its children's nodes. Every object
// handed out is a handle on a node: a root handle owns its tree, a view (a child handed out by its
// parent) stays valid while its node is part of the tree and the root is alive. Removing or
// replacing a child, or the root going away, invalidates the views into that part of the tree; a
// list growing invalidates the views of all its items, a removal those of the items after it.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "include/cef_process_message.h"
#include "runtime/runtime_core.h"

namespace fpcef {
namespace {

// Nodes are shared, not uniquely owned: a tree holds one reference and each handle holds another.
// A handle whose child was removed therefore still has memory behind it, and it refuses calls
// because of its valid flag, not because its node pointer is null.
struct Node;
using NodePtr = std::shared_ptr<Node>;

// What a handle knows about itself; nodes keep weak references to invalidate views.
struct HandleState {
  // Goes from true to false once and is not set back; a caller with an invalid view has to fetch a
  // new one from the parent.
  bool valid = true;
  // True for a view, whose node belongs to a container; false for a root handle. It decides
  // whether a container copies or moves the node, and whether the handle's end takes the tree down
  // with it.
  bool owned = false;
  bool read_only = false;
};

struct Node {
  // Selects which of the fields below carries the value; readers test it before they use a field.
  cef_value_type_t type = VTYPE_NULL;
  bool b = false;
  int i = 0;
  double d = 0;
  std::u16string s;
  std::vector<unsigned char> bytes;
  // Sorted by key. equal() relies on this to walk two dictionaries side by side, and GetKeys
  // returns the keys in this order.
  std::map<std::u16string, NodePtr> dict;
  // Holds no null pointers between calls: growing the list fills the new places with VTYPE_NULL
  // nodes, because the code that walks the items dereferences them unchecked.
  std::vector<NodePtr> list;
  // Holds view states only; a root handle does not register here. The references are weak so that
  // a node does not keep the state of a dropped handle alive.
  std::vector<std::weak_ptr<HandleState>> views;

  void watch(const std::shared_ptr<HandleState>& h) {
    // Dropped handles are swept out before the new one is added. Without this, a loop that fetches
    // the same child again and again would grow the vector by one entry each time.
    views.erase(std::remove_if(views.begin(), views.end(), [](const std::weak_ptr<HandleState>& w) { return w.expired(); }),
                views.end());
    views.push_back(h);
  }
};

// Invalidates every view of node and of its descendants.
void detach(const NodePtr& node) {
  // The recursion reaches the whole subtree but leaves the nodes and their data in place, so a
  // tree can be detached and then handed on intact. A root handle is not in views, so whoever
  // gives a root away has to invalidate that handle separately, as release does.
  if (!node) return;
  for (auto& w : node->views)
    if (auto h = w.lock()) h->valid = false;
  node->views.clear();
  for (auto& entry : node->dict) detach(entry.second);
  for (auto& child : node->list) detach(child);
}

// Invalidates the views of node itself; views into its children stay valid.
void invalidateOwnViews(Node& node) {
  // Used when an item only changes its place in a list. Calling detach here would also cut off
  // views of grandchildren, which have not moved.
  for (auto& w : node.views)
    if (auto h = w.lock()) h->valid = false;
  node.views.clear();
}

bool emptyContainer(const Node& n) {
  // Only dictionaries and lists count as empty. An empty string or a null is a value and is kept.
  return (n.type == VTYPE_DICTIONARY && n.dict.empty()) || (n.type == VTYPE_LIST && n.list.empty());
}

// Excluding empty children applies at every level, in dictionaries and lists alike; a container
// left empty by the exclusion is itself excluded from its parent.
NodePtr deepCopy(const NodePtr& n, bool exclude_empty_children) {
  // The copy starts with no views, so existing handles keep pointing at the source. n must not be
  // null. The top node is returned even if it ends up empty; only children are filtered.
  NodePtr c = std::make_shared<Node>();
  c->type = n->type;
  c->b = n->b;
  c->i = n->i;
  c->d = n->d;
  c->s = n->s;
  c->bytes = n->bytes;
  for (auto& entry : n->dict) {
    NodePtr child = deepCopy(entry.second, exclude_empty_children);
    // The test looks at the copied child, not the source, because the copy may have lost its own
    // children. With {a: {b: {}}}, b is dropped first, the copy of a is then empty and is dropped
    // too, and the result is {}.
    if (exclude_empty_children && emptyContainer(*child)) continue;
    c->dict.emplace(entry.first, child);
  }
  for (auto& v : n->list) {
    NodePtr child = deepCopy(v, exclude_empty_children);
    if (exclude_empty_children && emptyContainer(*child)) continue;
    c->list.push_back(child);
  }
  return c;
}

bool equal(const NodePtr& a, const NodePtr& b) {
  // Also covers two null pointers, so the next line has to deal with only one of them being null.
  if (a == b) return true;
  // Types must match exactly: an int 1 and a double 1.0 are not equal, although GetDouble reads
  // both as 1.0.
  if (!a || !b || a->type != b->type) return false;
  switch (a->type) {
    case VTYPE_INVALID:
    case VTYPE_NULL: return true;
    case VTYPE_BOOL: return a->b == b->b;
    case VTYPE_INT: return a->i == b->i;
    case VTYPE_DOUBLE: return a->d == b->d;
    case VTYPE_STRING: return a->s == b->s;
    case VTYPE_BINARY: return a->bytes == b->bytes;
    case VTYPE_DICTIONARY:
      // Equal sizes are required before the loop, which checks only ia against the end; with a
      // shorter b, ib would run past it.
      if (a->dict.size() != b->dict.size()) return false;
      for (auto ia = a->dict.begin(), ib = b->dict.begin(); ia != a->dict.end(); ++ia, ++ib)
        if (ia->first != ib->first || !equal(ia->second, ib->second)) return false;
      return true;
    case VTYPE_LIST:
      if (a->list.size() != b->list.size()) return false;
      for (size_t k = 0; k < a->list.size(); ++k)
        if (!equal(a->list[k], b->list[k])) return false;
      return true;
  }
  return false;
}

// Resets node to an empty value of type t; its old children are detached.
void reset(Node& n, cef_value_type_t t) {
  // The children are detached while the maps still lead to them; after clear() their views could
  // no longer be found. Views of n itself stay valid, so the handle that asked for the clearing
  // and other handles on the same container go on working.
  for (auto& entry : n.dict) detach(entry.second);
  for (auto& child : n.list) detach(child);
  n.dict.clear();
  n.list.clear();
  n.bytes.clear();
  n.s.clear();
  n.type = t;
}

// Lookups and stores both go through this conversion, so a key is found in the same form in which
// it was stored.
std::u16string key(const CefString& k) { return k.ToString16(); }

// The common part of every handle: the node, its state and the tree's root (kept alive by views).
class Handle {
 public:
  // The node parameter is moved from here, so the body has to use node_.
  Handle(NodePtr node, bool owned, bool read_only, std::shared_ptr<void> root)
      : node_(std::move(node)), state_(std::make_shared<HandleState>()), root_(std::move(root)) {
    state_->owned = owned;
    state_->read_only = read_only;
    // Only views register with the node. Detaching a tree therefore leaves its root handle valid
    // until release() or its own end.
    if (owned) node_->watch(state_);
  }
  bool valid() const { return state_->valid; }
  // An invalid handle is not writable either, so a setter needs just this one check.
  bool writable() const { return state_->valid && !state_->read_only; }
  const NodePtr& node() const { return node_; }
  std::shared_ptr<void> rootToken() const { return root_; }
  HandleState& state() { return *state_; }
  // The root's tree is destroyed with it: views into it become invalid.
  void destroyRoot() {
    // Two kinds of handle leave the tree alone: a view, since its container still holds the node,
    // and a root that was released, since its node now lives in another tree. Without the valid
    // test, dropping the old handle after a move would invalidate views handed out by the new
    // owner.
    if (!state_->owned && state_->valid) {
      for (auto& entry : node_->dict) detach(entry.second);
      for (auto& child : node_->list) detach(child);
    }
  }
  // Gives the node away (it moves into another tree); this handle becomes invalid.
  NodePtr release() {
    // Only the flag changes; the handle keeps its pointer to the node, and its methods refuse from
    // now on. Views of the node's children are untouched, so a caller that wants them gone must
    // call detach as well.
    state_->valid = false;
    return node_;
  }
  void markReadOnly() { state_->read_only = true; }

 protected:
  NodePtr node_;
  std::shared_ptr<HandleState> state_;
  std::shared_ptr<void> root_;
};

// Declared early because putComplex in both containers calls it, while its body stands after the
// classes.
NodePtr adopt(Handle* h);

class BinaryValue;
class DictionaryValue;
class ListValue;

template <class I>
Handle* handleOf(CefRefPtr<I> v);

// Has no setters, so its bytes do not change after creation. It uses the constructor of Handle
// directly and may have no root token, as it has no children to pass one to.
class BinaryValue : public CefBinaryValue, public Handle {
 public:
  using Handle::Handle;
  ~BinaryValue() override { destroyRoot(); }
  bool IsValid() override { return valid(); }
  bool IsOwned() override { return valid() && state().owned; }
  bool IsSame(CefRefPtr<CefBinaryValue> that) override;
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override;
  CefRefPtr<CefBinaryValue> Copy() override {
    if (!valid()) return nullptr;
    // The arguments make a root handle: not owned, not read-only and without a parent's token. The
    // copy is independent of the tree it came from.
    return new BinaryValue(deepCopy(node_, false), false, false, nullptr);
  }
  // The pointer leads into the node itself, not to a copy, so it must not be used once the last
  // handle and the tree have let go of the node.
  const void* GetRawData() override { return valid() && !node_->bytes.empty() ? node_->bytes.data() : nullptr; }
  size_t GetSize() override { return valid() ? node_->bytes.size() : 0; }
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override {
    // An offset at or past the end is refused first, which keeps the unsigned subtraction below
    // from wrapping around.
    if (!valid() || !buffer || data_offset >= node_->bytes.size()) return 0;
    // Copies what is left if the buffer is larger: with 10 bytes, offset 7 and a buffer of 8,
    // min(8, 3) gives 3.
    const size_t n = std::min(buffer_size, node_->bytes.size() - data_offset);
    std::memcpy(buffer, node_->bytes.data() + data_offset, n);
    return n;
  }
  FP_COUNTED_REFCOUNTING(BinaryValue, kBinaryValue);
};

class DictionaryValue : public CefDictionaryValue, public Handle {
 public:
  // Without a root given, the handle starts a tree and makes a token for it. Views get the same
  // token through rootToken().
  DictionaryValue(NodePtr node, bool owned, bool read_only, std::shared_ptr<void> root)
      : Handle(std::move(node), owned, read_only, root ? root : std::make_shared<int>(0)) {}
  ~DictionaryValue() override { destroyRoot(); }

  bool IsValid() override { return valid(); }
  bool IsOwned() override { return valid() && state().owned; }
  bool IsReadOnly() override { return state().read_only; }
  bool IsSame(CefRefPtr<CefDictionaryValue> that) override;
  bool IsEqual(CefRefPtr<CefDictionaryValue> that) override;
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    if (!valid()) return nullptr;
    // The copy is writable even if this dictionary is read-only, which is how a caller gets an
    // editable version of received data.
    return new DictionaryValue(deepCopy(node_, exclude_empty_children), false, false, nullptr);
  }
  size_t GetSize() override { return valid() ? node_->dict.size() : 0; }
  bool Clear() override {
    if (!writable()) return false;
    reset(*node_, VTYPE_DICTIONARY);
    return true;
  }
  bool HasKey(const CefString& k) override { return valid() && node_->dict.count(key(k)); }
  bool GetKeys(KeyList& keys) override {
    if (!valid()) return false;
    // Keys are appended; what the caller already had in the list stays there.
    for (auto& entry : node_->dict) keys.push_back(CefString(entry.first));
    return true;
  }
  bool Remove(const CefString& k) override {
    if (!writable()) return false;
    auto it = node_->dict.find(key(k));
    if (it == node_->dict.end()) return false;
    // Must come before erase, which destroys the entry that leads to the child. The views of the
    // other entries stay valid, unlike in a list, where the later items move up.
    detach(it->second);
    node_->dict.erase(it);
    return true;
  }
  CefValueType GetType(const CefString& k) override {
    NodePtr c = child(k);
    // VTYPE_INVALID stands for a missing key or an invalid handle; a stored null reports
    // VTYPE_NULL.
    return c ? c->type : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(const CefString& k) override;
  bool GetBool(const CefString& k) override {
    NodePtr c = child(k);
    // No conversion takes place: a missing key, another type and a stored false all give false.
    // GetType or HasKey tells them apart.
    return c && c->type == VTYPE_BOOL && c->b;
  }
  int GetInt(const CefString& k) override {
    NodePtr c = child(k);
    return c && c->type == VTYPE_INT ? c->i : 0;
  }
  double GetDouble(const CefString& k) override {
    NodePtr c = child(k);
    if (!c) return 0;
    // The one getter that converts: an int 3 reads as 3.0. The other way round nothing is
    // converted, so GetInt on a stored 3.0 gives 0.
    return c->type == VTYPE_DOUBLE ? c->d : (c->type == VTYPE_INT ? c->i : 0);
  }
  CefString GetString(const CefString& k) override {
    NodePtr c = child(k);
    return c && c->type == VTYPE_STRING ? CefString(c->s) : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& k) override;
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& k) override;
  CefRefPtr<CefListValue> GetList(const CefString& k) override;
  bool SetValue(const CefString& k, CefRefPtr<CefValue> value) override;
  // Stores an entry of type null, so HasKey is true afterwards; Remove is what takes the key away.
  bool SetNull(const CefString& k) override { return put(k, scalar(VTYPE_NULL)); }
  bool SetBool(const CefString& k, bool v) override {
    NodePtr n = scalar(VTYPE_BOOL);
    n->b = v;
    return put(k, n);
  }
  bool SetInt(const CefString& k, int v) override {
    NodePtr n = scalar(VTYPE_INT);
    n->i = v;
    return put(k, n);
  }
  bool SetDouble(const CefString& k, double v) override {
    NodePtr n = scalar(VTYPE_DOUBLE);
    n->d = v;
    return put(k, n);
  }
  bool SetString(const CefString& k, const CefString& v) override {
    NodePtr n = scalar(VTYPE_STRING);
    n->s = v.ToString16();
    return put(k, n);
  }
  bool SetBinary(const CefString& k, CefRefPtr<CefBinaryValue> v) override;
  bool SetDictionary(const CefString& k, CefRefPtr<CefDictionaryValue> v) override;
  bool SetList(const CefString& k, CefRefPtr<CefListValue> v) override;

  // Makes a node of the given type with nothing in it. Despite the name it also serves for empty
  // dictionaries, lists and binaries, and ListValue and the Create functions use it too.
  static NodePtr scalar(cef_value_type_t t) {
    NodePtr n = std::make_shared<Node>();
    n->type = t;
    return n;
  }
  // Returns null for an invalid handle as well as for a missing key, so the getters need no
  // validity check of their own. The result is a shared pointer, which keeps the node alive during
  // the call.
  NodePtr child(const CefString& k) {
    if (!valid()) return nullptr;
    auto it = node_->dict.find(key(k));
    return it == node_->dict.end() ? nullptr : it->second;
  }
  bool put(const CefString& k, NodePtr n) {
    // A null node is refused before the map is touched, because operator[] below would otherwise
    // leave an entry with a null pointer behind.
    if (!writable() || !n) return false;
    NodePtr& slot = node_->dict[key(k)];
    // A new key gives an empty slot with nothing to detach. Putting the same node back must not
    // invalidate its views, as it stays in the tree.
    if (slot && slot != n) detach(slot);
    slot = std::move(n);
    return true;
  }
  // A container cannot take itself.
  bool putComplex(const CefString& k, Handle* h) {
    // All checks come before adopt, which may invalidate the source handle; if put refused only
    // afterwards, the caller would have lost its data. Nodes are compared, not handles, so another
    // handle on this same dictionary is refused too.
    if (!writable() || !h || !h->valid() || h->node() == node_) return false;
    // adopt finishes before put changes anything, so a view of the very entry being replaced can
    // be the source: it is copied first and detached afterwards.
    return put(k, adopt(h));
  }
  FP_COUNTED_REFCOUNTING(DictionaryValue, kDictionaryValue);
};

class ListValue : public CefListValue, public Handle {
 public:
  ListValue(NodePtr node, bool owned, bool read_only, std::shared_ptr<void> root)
      : Handle(std::move(node), owned, read_only, root ? root : std::make_shared<int>(0)) {}
  ~ListValue() override { destroyRoot(); }

  bool IsValid() override { return valid(); }
  bool IsOwned() override { return valid() && state().owned; }
  bool IsReadOnly() override { return state().read_only; }
  bool IsSame(CefRefPtr<CefListValue> that) override;
  bool IsEqual(CefRefPtr<CefListValue> that) override;
  CefRefPtr<CefListValue> Copy() override {
    if (!valid()) return nullptr;
    return new ListValue(deepCopy(node_, false), false, false, nullptr);
  }
  bool SetSize(size_t size) override {
    if (!writable()) return false;
    auto& l = node_->list;
    // Runs only when the list shrinks: going from 5 to 2 detaches items 2, 3 and 4, and views of
    // items 0 and 1 stay valid.
    for (size_t k = size; k < l.size(); ++k) detach(l[k]);
    // Must come before resize, which adds null pointers that itemsMoved would dereference.
    if (size > l.size()) itemsMoved(0);
    const size_t old = l.size();
    l.resize(size);
    // Replaces the null pointers from resize: growing from 2 to 5 fills places 2, 3 and 4, so the
    // getters find a real node there.
    for (size_t k = old; k < size; ++k) l[k] = DictionaryValue::scalar(VTYPE_NULL);
    return true;
  }
  size_t GetSize() override { return valid() ? node_->list.size() : 0; }
  bool Clear() override {
    if (!writable()) return false;
    reset(*node_, VTYPE_LIST);
    return true;
  }
  bool Remove(size_t index) override {
    if (!writable() || index >= node_->list.size()) return false;
    // The removed item loses the views of its whole subtree, while the items behind it lose only
    // the views of themselves.
    detach(node_->list[index]);
    node_->list.erase(node_->list.begin() + static_cast<std::ptrdiff_t>(index));
    // Called after the erase, when index already names the first item that moved up. Removing item
    // 1 of 4 puts the former items 2 and 3 at 1 and 2, and those are the ones invalidated; item 0
    // keeps its views.
    itemsMoved(index);
    return true;
  }
  CefValueType GetType(size_t index) override {
    NodePtr c = child(index);
    return c ? c->type : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(size_t index) override;
  bool GetBool(size_t index) override {
    NodePtr c = child(index);
    return c && c->type == VTYPE_BOOL && c->b;
  }
  int GetInt(size_t index) override {
    NodePtr c = child(index);
    return c && c->type == VTYPE_INT ? c->i : 0;
  }
  double GetDouble(size_t index) override {
    NodePtr c = child(index);
    if (!c) return 0;
    return c->type == VTYPE_DOUBLE ? c->d : (c->type == VTYPE_INT ? c->i : 0);
  }
  CefString GetString(size_t index) override {
    NodePtr c = child(index);
    return c && c->type == VTYPE_STRING ? CefString(c->s) : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override;
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override;
  CefRefPtr<CefListValue> GetList(size_t index) override;
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override;
  bool SetNull(size_t index) override { return put(index, DictionaryValue::scalar(VTYPE_NULL)); }
  bool SetBool(size_t index, bool v) override {
    NodePtr n = DictionaryValue::scalar(VTYPE_BOOL);
    n->b = v;
    return put(index, n);
  }
  bool SetInt(size_t index, int v) override {
    NodePtr n = DictionaryValue::scalar(VTYPE_INT);
    n->i = v;
    return put(index, n);
  }
  bool SetDouble(size_t index, double v) override {
    NodePtr n = DictionaryValue::scalar(VTYPE_DOUBLE);
    n->d = v;
    return put(index, n);
  }
  bool SetString(size_t index, const CefString& v) override {
    NodePtr n = DictionaryValue::scalar(VTYPE_STRING);
    n->s = v.ToString16();
    return put(index, n);
  }
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> v) override;
  bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> v) override;
  bool SetList(size_t index, CefRefPtr<CefListValue> v) override;

  NodePtr child(size_t index) {
    // Reading past the end gives null, so the getters return their default value; only put extends
    // the list.
    if (!valid() || index >= node_->list.size()) return nullptr;
    return node_->list[index];
  }
  // CEF holds a list's items in one array and its views point into it: growing the list may move
  // every item, removing one moves those after it. Views of moved items are invalid from then on
  // (in CEF they would reach whatever the array holds there now); views into the items' own
  // children are not moved and stay valid.
  void itemsMoved(size_t from) {
    // from counts in the list as it is at the time of the call, and every item from there on must
    // be a real node.
    auto& l = node_->list;
    for (size_t k = from; k < l.size(); ++k) invalidateOwnViews(*l[k]);
  }
  // Setting past the end grows the list with nulls, as CEF does.
  bool put(size_t index, NodePtr n) {
    if (!writable() || !n) return false;
    auto& l = node_->list;
    // An index equal to the size appends, which already counts as growing. With 2 items and index
    // 5, views of items 0 and 1 become invalid, places 2 to 5 are filled with nulls, and the null
    // at 5 is then replaced.
    if (index >= l.size()) itemsMoved(0);
    while (l.size() <= index) l.push_back(DictionaryValue::scalar(VTYPE_NULL));
    // When an existing item is replaced nothing moves, so only the views into the old item are
    // lost and its neighbours keep theirs.
    if (l[index] != n) detach(l[index]);
    l[index] = std::move(n);
    return true;
  }
  // A container cannot take itself.
  bool putComplex(size_t k, Handle* h) {
    if (!writable() || !h || !h->valid() || h->node() == node_) return false;
    // The order matters for a source from this same list: in SetDictionary(5, GetDictionary(0)) on
    // a list of 2, the copy is taken before growing invalidates the view of item 0.
    return put(k, adopt(h));
  }
  FP_COUNTED_REFCOUNTING(ListValue, kListValue);
};

// CefValue: simple data of its own, or a reference to a binary, dictionary or list object, which
// it hands out as it is. Its setters change the value alone, never a container it came from.
class Value : public CefValue {
 public:
  // Each constructor fills one of the four members. The other methods count on exactly one being
  // set, and GetType reads simple_ unchecked when the three references are empty.
  explicit Value(NodePtr simple) : simple_(std::move(simple)) {}
  explicit Value(CefRefPtr<CefBinaryValue> v) : binary_(v) {}
  explicit Value(CefRefPtr<CefDictionaryValue> v) : dictionary_(v) {}
  explicit Value(CefRefPtr<CefListValue> v) : list_(v) {}

  bool IsValid() override {
    // Complex data passes the question on, so a value turns invalid together with the object it
    // holds, for example when that child is removed from its container.
    if (binary_) return binary_->IsValid();
    if (dictionary_) return dictionary_->IsValid();
    if (list_) return list_->IsValid();
    return true;
  }
  bool IsOwned() override {
    if (binary_) return binary_->IsOwned();
    if (dictionary_) return dictionary_->IsOwned();
    if (list_) return list_->IsOwned();
    return false;
  }
  bool IsReadOnly() override {
    if (binary_) return true;
    if (dictionary_) return dictionary_->IsReadOnly();
    if (list_) return list_->IsReadOnly();
    return false;
  }
  bool IsSame(CefRefPtr<CefValue> that) override {
    // Gives null for a null argument and for a CefValue of another implementation; both compare as
    // not the same.
    auto* o = dynamic_cast<Value*>(that.get());
    if (!o) return false;
    if (o == this) return true;
    if (binary_ && o->binary_) return binary_->IsSame(o->binary_);
    if (dictionary_ && o->dictionary_) return dictionary_->IsSame(o->dictionary_);
    if (list_ && o->list_) return list_->IsSame(o->list_);
    return false;  // simple data is never shared
  }
  bool IsEqual(CefRefPtr<CefValue> that) override {
    auto* o = dynamic_cast<Value*>(that.get());
    // Equal types mean that both sides hold the same kind of member, so the matching reference on
    // the other side is set in the branches below.
    if (!o || GetType() != o->GetType()) return false;
    if (binary_) return binary_->IsEqual(o->binary_);
    if (dictionary_) return dictionary_->IsEqual(o->dictionary_);
    if (list_) return list_->IsEqual(o->list_);
    return equal(simple_, o->simple_);
  }
  CefRefPtr<CefValue> Copy() override {
    // Checked first because Copy of an invalid object returns null, and a Value built on that
    // would hold nothing.
    if (!IsValid()) return nullptr;
    if (binary_) return new Value(binary_->Copy());
    // Empty children are kept, so that the copy compares equal to the original.
    if (dictionary_) return new Value(dictionary_->Copy(false));
    if (list_) return new Value(list_->Copy());
    return new Value(deepCopy(simple_, false));
  }
  CefValueType GetType() override {
    if (binary_) return VTYPE_BINARY;
    if (dictionary_) return VTYPE_DICTIONARY;
    if (list_) return VTYPE_LIST;
    return simple_->type;
  }
  // simple_ is null while complex data is held, so each simple getter tests it before reading the
  // type.
  bool GetBool() override { return simple_ && simple_->type == VTYPE_BOOL && simple_->b; }
  int GetInt() override { return simple_ && simple_->type == VTYPE_INT ? simple_->i : 0; }
  double GetDouble() override {
    if (!simple_) return 0;
    return simple_->type == VTYPE_DOUBLE ? simple_->d : (simple_->type == VTYPE_INT ? simple_->i : 0);
  }
  CefString GetString() override {
    return simple_ && simple_->type == VTYPE_STRING ? CefString(simple_->s) : CefString();
  }
  // Returns the held object itself. Changes made through a dictionary or list obtained like this
  // show in this value, and also in the container if the object is a view.
  CefRefPtr<CefBinaryValue> GetBinary() override { return binary_; }
  CefRefPtr<CefDictionaryValue> GetDictionary() override { return dictionary_; }
  CefRefPtr<CefListValue> GetList() override { return list_; }
  bool SetNull() override { return setSimple(VTYPE_NULL, [](Node&) {}); }
  bool SetBool(bool v) override { return setSimple(VTYPE_BOOL, [v](Node& n) { n.b = v; }); }
  bool SetInt(int v) override { return setSimple(VTYPE_INT, [v](Node& n) { n.i = v; }); }
  bool SetDouble(double v) override { return setSimple(VTYPE_DOUBLE, [v](Node& n) { n.d = v; }); }
  bool SetString(const CefString& v) override {
    // Converted once here; the lambda refers to this local, which is fine because setSimple runs
    // it before returning.
    std::u16string s = v.ToString16();
    return setSimple(VTYPE_STRING, [&s](Node& n) { n.s = s; });
  }
  // A null reference is refused and leaves the value as it was. An invalid object is accepted and
  // makes this value invalid.
  bool SetBinary(CefRefPtr<CefBinaryValue> v) override { return v && hold(v, nullptr, nullptr); }
  bool SetDictionary(CefRefPtr<CefDictionaryValue> v) override { return v && hold(nullptr, v, nullptr); }
  bool SetList(CefRefPtr<CefListValue> v) override { return v && hold(nullptr, nullptr, v); }

  const NodePtr& simple() const { return simple_; }
  // The handle of the complex object held, if any.
  Handle* complexHandle() const;
  // After a container took the data: refers to it there.
  bool hold(CefRefPtr<CefBinaryValue> b, CefRefPtr<CefDictionaryValue> d, CefRefPtr<CefListValue> l) {
    // All four members are assigned at once, which keeps the rule that only one is set. With three
    // nulls the value is empty for a moment, and the caller must set simple_ right after. The
    // result is true so that callers can return it directly.
    simple_ = nullptr;
    binary_ = b;
    dictionary_ = d;
    list_ = l;
    return true;
  }

 private:
  template <class F>
  bool setSimple(cef_value_type_t t, F fill) {
    // A new node is built instead of changing the old one, so nothing else that refers to the old
    // data sees the change.
    NodePtr n = std::make_shared<Node>();
    n->type = t;
    fill(*n);
    // Has to come before simple_ is assigned, as hold clears that member too.
    hold(nullptr, nullptr, nullptr);
    simple_ = std::move(n);
    return true;
  }
  NodePtr simple_;  // null while complex data is held
  CefRefPtr<CefBinaryValue> binary_;
  CefRefPtr<CefDictionaryValue> dictionary_;
  CefRefPtr<CefListValue> list_;
  FP_COUNTED_REFCOUNTING(Value, kValue);
};

template <class I>
Handle* handleOf(CefRefPtr<I> v) {
  // Casts sideways from the CEF interface to Handle, the other base of these classes. A null
  // reference or an object of another implementation gives null, and callers treat that as a
  // refusal.
  return v ? dynamic_cast<Handle*>(v.get()) : nullptr;
}

bool BinaryValue::IsSame(CefRefPtr<CefBinaryValue> that) {
  Handle* h = handleOf(that);
  // Two handles are the same if they share a node, so two calls of GetDictionary for one key give
  // different objects that are the same here. An invalid handle is not the same even as itself.
  return h && valid() && h->valid() && h->node() == node_;
}
bool BinaryValue::IsEqual(CefRefPtr<CefBinaryValue> that) {
  Handle* h = handleOf(that);
  // Compares contents, so a handle and its copy are equal without being the same.
  return h && valid() && h->valid() && equal(node_, h->node());
}
bool DictionaryValue::IsSame(CefRefPtr<CefDictionaryValue> that) {
  Handle* h = handleOf(that);
  return h && valid() && h->valid() && h->node() == node_;
}
bool DictionaryValue::IsEqual(CefRefPtr<CefDictionaryValue> that) {
  Handle* h = handleOf(that);
  return h && valid() && h->valid() && equal(node_, h->node());
}
bool ListValue::IsSame(CefRefPtr<CefListValue> that) {
  Handle* h = handleOf(that);
  return h && valid() && h->valid() && h->node() == node_;
}
bool ListValue::IsEqual(CefRefPtr<CefListValue> that) {
  Handle* h = handleOf(that);
  return h && valid() && h->valid() && equal(node_, h->node());
}

// The node a container takes for a complex value: an owned (view) value is copied; an unowned
// one is moved in and its handle becomes invalid.
NodePtr adopt(Handle* h) {
  // Null tells put to refuse, so an invalid source leaves the container unchanged.
  if (!h || !h->valid()) return nullptr;
  // The node of a view cannot be moved, as it would then sit in two trees and a change in one
  // would show in the other.
  if (h->state().owned) return deepCopy(h->node(), false);
  // The node moves with its children in place, so views of those children taken earlier stay valid
  // and now lead into the new container.
  return h->release();
}

Handle* Value::complexHandle() const {
  // The null returned for simple data makes putComplex refuse it, so simple values have to be
  // stored through put.
  if (binary_) return handleOf(binary_);
  if (dictionary_) return handleOf(dictionary_);
  if (list_) return handleOf(list_);
  return nullptr;
}

// What a container hands out for a child: simple data as a copy of its own, complex data as a
// reference to the child in place.
template <class C, class K>
CefRefPtr<CefValue> valueOf(C* container, const NodePtr& c, K k) {
  if (!c) return nullptr;
  switch (c->type) {
    // Goes back through the container's getter, so the view gets the container's root token and
    // read-only flag and is registered with the node.
    case VTYPE_BINARY: return new Value(container->GetBinary(k));
    case VTYPE_DICTIONARY: return new Value(container->GetDictionary(k));
    case VTYPE_LIST: return new Value(container->GetList(k));
    // The copy cuts the link: SetInt on a value obtained from a container does not change the
    // container, which needs a SetValue or SetInt of its own.
    default: return new Value(deepCopy(c, false));
  }
}

// A container takes a CefValue's data: simple data is copied; complex data is copied when another
// container owns it, moved in otherwise, and the value then refers to it in this container.
template <class C, class K>
bool setFromValue(C* container, K k, CefRefPtr<CefValue> v) {
  auto* value = dynamic_cast<Value*>(v.get());
  // Everything is checked before any change, so a refused call leaves both the container and the
  // value as they were.
  if (!container->writable() || !value || !value->IsValid()) return false;
  // The value keeps its own node, so it stays independent and can be stored in several places.
  if (value->simple()) return container->put(k, deepCopy(value->simple(), false));
  const cef_value_type_t type = value->GetType();
  if (!container->putComplex(k, value->complexHandle())) return false;
  // The handle held so far is invalid after a move, or still refers to the other container after a
  // copy, so the value gets a new view. If v holds a dictionary from CreateDictionary, then after
  // SetValue(0, v) on a list v is valid and owned, edits through v reach the list, and the
  // caller's own dictionary reference is invalid.
  if (type == VTYPE_BINARY) return value->hold(container->GetBinary(k), nullptr, nullptr);
  if (type == VTYPE_DICTIONARY) return value->hold(nullptr, container->GetDictionary(k), nullptr);
  return value->hold(nullptr, nullptr, container->GetList(k));
}

// Written once for both containers, so a change here affects dictionaries and lists alike. A child
// of another type gives null. Each successful call makes a new handle; dictionaries and lists take
// the read-only flag from their container, which carries it down through every level, while
// binaries are marked read-only in any case.
#define FP_CONTAINER_GETTERS(Class, Key)                                                          \
  CefRefPtr<CefValue> Class::GetValue(Key k) { return valueOf(this, child(k), k); }                 \
  CefRefPtr<CefBinaryValue> Class::GetBinary(Key k) {                                             \
    NodePtr c = child(k);                                                                         \
    return c && c->type == VTYPE_BINARY ? new BinaryValue(c, true, true, rootToken()) : nullptr;  \
  }                                                                                               \
  CefRefPtr<CefDictionaryValue> Class::GetDictionary(Key k) {                                     \
    NodePtr c = child(k);                                                                         \
    return c && c->type == VTYPE_DICTIONARY ? new DictionaryValue(c, true, state().read_only, rootToken()) : nullptr; \
  }                                                                                               \
  CefRefPtr<CefListValue> Class::GetList(Key k) {                                                 \
    NodePtr c = child(k);                                                                         \
    return c && c->type == VTYPE_LIST ? new ListValue(c, true, state().read_only, rootToken()) : nullptr; \
  }                                                                                               \
  bool Class::SetValue(Key k, CefRefPtr<CefValue> v) { return setFromValue(this, k, v); }          \
  bool Class::SetBinary(Key k, CefRefPtr<CefBinaryValue> v) { return putComplex(k, handleOf(v)); }  \
  bool Class::SetDictionary(Key k, CefRefPtr<CefDictionaryValue> v) { return putComplex(k, handleOf(v)); } \
  bool Class::SetList(Key k, CefRefPtr<CefListValue> v) { return putComplex(k, handleOf(v)); }

// Expanded only here because the bodies need Value, adopt and the two templates above to be
// defined.
FP_CONTAINER_GETTERS(DictionaryValue, const CefString&)
FP_CONTAINER_GETTERS(ListValue, size_t)
#undef FP_CONTAINER_GETTERS

class ProcessMessage : public CefProcessMessage {
 public:
  // args must not be null, since the methods below use it unchecked.
  ProcessMessage(const CefString& name, CefRefPtr<CefListValue> args) : name_(name), args_(args) {}
  // The message has no state of its own: it is as valid as its argument list, which is how it
  // becomes invalid once it has been sent.
  bool IsValid() override { return args_->IsValid(); }
  bool IsReadOnly() override { return args_->IsReadOnly(); }
  CefRefPtr<CefProcessMessage> Copy() override {
    // The copy has a writable list even if this message is read-only, so a received message can be
    // copied, changed and sent on.
    return IsValid() ? new ProcessMessage(name_, args_->Copy()) : nullptr;
  }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return args_; }
  CefRefPtr<CefSharedMemoryRegion> GetSharedMemoryRegion() override { return nullptr; }

  // Sending moves the arguments out: this message and every reference into its arguments become
  // invalid; the other side gets them in a read-only message of its own.
  CefRefPtr<CefProcessMessage> transfer() {
    Handle* h = handleOf(args_);
    // Refuses a second transfer of the same message, and also one whose list was moved into a
    // container in the meantime.
    if (!h || !h->valid()) return nullptr;
    // Invalidates the list handle alone; the detach that follows takes care of the views below it,
    // and both are needed. The data itself is not copied.
    NodePtr node = h->release();
    detach(node);
    // The new list is a root and read-only, so the views the receiver takes from it are read-only
    // too.
    return new ProcessMessage(name_, new ListValue(node, false, true, nullptr));
  }

 private:
  CefString name_;
  CefRefPtr<CefListValue> args_;
  FP_COUNTED_REFCOUNTING(ProcessMessage, kProcessMessage);
};

}  // namespace

// A new value starts as null, not as invalid, so IsValid is true and its setters can be used at
// once.
CefRefPtr<CefValue> CreateValue() { return new Value(DictionaryValue::scalar(VTYPE_NULL)); }
CefRefPtr<CefBinaryValue> CreateBinary(const void* data, size_t size) {
  // Empty data gives no object at all, so callers have to check the result for null.
  if (!data || size == 0) return nullptr;
  NodePtr n = DictionaryValue::scalar(VTYPE_BINARY);
  // The bytes are copied, so the caller may free or reuse its buffer afterwards.
  n->bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  return new BinaryValue(n, false, false, nullptr);
}
CefRefPtr<CefDictionaryValue> CreateDictionary() {
  return new DictionaryValue(DictionaryValue::scalar(VTYPE_DICTIONARY), false, false, nullptr);
}
CefRefPtr<CefListValue> CreateList() { return new ListValue(DictionaryValue::scalar(VTYPE_LIST), false, false, nullptr); }
CefRefPtr<CefProcessMessage> CreateProcessMessage(const CefString& name) {
  // A message needs a name; without one the caller gets null.
  if (name.empty()) return nullptr;
  return new ProcessMessage(name, CreateList());
}
CefRefPtr<CefProcessMessage> TransferProcessMessage(CefRefPtr<CefProcessMessage> message) {
  // Null, or a message of another implementation, gives null here and nothing is transferred.
  auto* m = dynamic_cast<ProcessMessage*>(message.get());
  return m ? m->transfer() : nullptr;
}

}  // namespace fpcef
