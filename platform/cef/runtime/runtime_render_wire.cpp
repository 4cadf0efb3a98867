// The pipe's frames and the serialised form of values and process messages. Values go through
// CEF's public value API only, so they cross as any CEF client would see them.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/runtime_core.h"
#include "runtime/runtime_render.h"

namespace fpcef {

const char kRenderPipeSwitch[] = "fp-render-pipe";

namespace {

// Frames larger than this are refused on both sides: a peer cannot make the other allocate at will.
constexpr uint32_t kMaxFrame = 256u * 1024u * 1024u;
// Containers nested deeper than CEF itself would serialise are refused rather than recursed into.
constexpr int kMaxDepth = 100;

enum class WireType : uint8_t { kNull, kBool, kInt, kDouble, kString, kBinary, kDictionary, kList, kInvalid };

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// One entry of a list or dictionary, by its type, through the container's typed getters.
template <class Container, class Key>
void writeEntry(WireWriter& w, CefRefPtr<Container> c, const Key& key, int depth);

void writeListItems(WireWriter& w, CefRefPtr<CefListValue> l, int depth) {
  const size_t n = l ? l->GetSize() : 0;
  w.u32(static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) writeEntry(w, l, i, depth);
}

void writeDictionaryItems(WireWriter& w, CefRefPtr<CefDictionaryValue> d, int depth) {
  CefDictionaryValue::KeyList keys;
  if (d) d->GetKeys(keys);
  w.u32(static_cast<uint32_t>(keys.size()));
  for (const CefString& key : keys) {
    w.str(key);
    writeEntry(w, d, key, depth);
  }
}

template <class Container, class Key>
void writeEntry(WireWriter& w, CefRefPtr<Container> c, const Key& key, int depth) {
  switch (c->GetType(key)) {
    case VTYPE_NULL:
      w.u8(static_cast<uint8_t>(WireType::kNull));
      break;
    case VTYPE_BOOL:
      w.u8(static_cast<uint8_t>(WireType::kBool));
      w.u8(c->GetBool(key) ? 1 : 0);
      break;
    case VTYPE_INT:
      w.u8(static_cast<uint8_t>(WireType::kInt));
      w.i64(c->GetInt(key));
      break;
    case VTYPE_DOUBLE:
      w.u8(static_cast<uint8_t>(WireType::kDouble));
      w.f64(c->GetDouble(key));
      break;
    case VTYPE_STRING:
      w.u8(static_cast<uint8_t>(WireType::kString));
      w.str(c->GetString(key));
      break;
    case VTYPE_BINARY: {
      w.u8(static_cast<uint8_t>(WireType::kBinary));
      CefRefPtr<CefBinaryValue> b = c->GetBinary(key);
      std::string bytes(b ? b->GetSize() : 0, '\0');
      if (!bytes.empty()) b->GetData(&bytes[0], bytes.size(), 0);
      w.bytes(bytes.data(), bytes.size());
      break;
    }
    case VTYPE_DICTIONARY:
      w.u8(static_cast<uint8_t>(WireType::kDictionary));
      writeDictionaryItems(w, c->GetDictionary(key), depth + 1);
      break;
    case VTYPE_LIST:
      w.u8(static_cast<uint8_t>(WireType::kList));
      writeListItems(w, c->GetList(key), depth + 1);
      break;
    default:
      w.u8(static_cast<uint8_t>(WireType::kInvalid));
      break;
  }
}

}  // namespace

void WireWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}
void WireWriter::i64(int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(u >> (8 * i)));
}
void WireWriter::f64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof(u));
  i64(static_cast<int64_t>(u));
}
// Strings cross as UTF-16 code units, as CEF holds them: nothing is lost to a conversion.
void WireWriter::str(const CefString& s) {
  bytes(s.c_str(), s.length() * sizeof(char16));
}
void WireWriter::bytes(const void* data, size_t size) {
  u32(static_cast<uint32_t>(size));
  out_.append(static_cast<const char*>(data), size);
}
void WireWriter::dictionary(CefRefPtr<CefDictionaryValue> d) {
  u8(d ? 1 : 0);
  if (d) writeDictionaryItems(*this, d, 0);
}
void WireWriter::list(CefRefPtr<CefListValue> l) { writeListItems(*this, l, 0); }
// A message: its kind (0 arguments, 1 region), name, then the arguments or the region's bytes.
void WireWriter::message(CefRefPtr<CefProcessMessage> m) {
  std::string region;
  const bool has_region = RegionBytesOf(m, &region);
  u8(has_region ? 1 : 0);
  str(m->GetName());
  if (has_region)
    bytes(region.data(), region.size());
  else
    list(m->GetArgumentList());
}

bool WireReader::take(void* out, size_t n) {
  if (!ok_ || in_.size() - pos_ < n) return ok_ = false;
  std::memcpy(out, in_.data() + pos_, n);
  pos_ += n;
  return true;
}
uint8_t WireReader::u8() {
  uint8_t v = 0;
  take(&v, 1);
  return v;
}
uint32_t WireReader::u32() {
  unsigned char b[4] = {};
  take(b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}
int64_t WireReader::i64() {
  unsigned char b[8] = {};
  take(b, 8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  return static_cast<int64_t>(u);
}
double WireReader::f64() {
  const uint64_t u = static_cast<uint64_t>(i64());
  double v;
  std::memcpy(&v, &u, sizeof(v));
  return v;
}
std::string WireReader::bytes() {
  const uint32_t n = u32();
  if (!ok_ || in_.size() - pos_ < n) {
    ok_ = false;
    return std::string();
  }
  std::string out = in_.substr(pos_, n);
  pos_ += n;
  return out;
}
CefString WireReader::str() {
  const std::string raw = bytes();
  if (raw.size() % sizeof(char16) != 0) {
    ok_ = false;
    return CefString();
  }
  std::u16string units(raw.size() / sizeof(char16), u'\0');
  if (!units.empty()) std::memcpy(&units[0], raw.data(), raw.size());
  return CefString(units);
}

bool WireReader::claim(uint32_t n) {
  if (!ok_ || n > in_.size() - pos_ || n > entries_left_) return ok_ = false;
  entries_left_ -= n;
  return true;
}

// Reads one entry's value: null for an invalid value (which no container stores), or on error.
CefRefPtr<CefValue> WireReader::value(int depth) {
  CefRefPtr<CefValue> v = CreateValue();
  switch (static_cast<WireType>(u8())) {
    case WireType::kNull:
      v->SetNull();
      break;
    case WireType::kBool:
      v->SetBool(u8() != 0);
      break;
    case WireType::kInt:
      v->SetInt(static_cast<int>(i64()));
      break;
    case WireType::kDouble:
      v->SetDouble(f64());
      break;
    case WireType::kString:
      v->SetString(str());
      break;
    case WireType::kBinary: {
      const std::string data = bytes();
      CefRefPtr<CefBinaryValue> b = CreateBinary(data.data(), data.size());
      if (b) v->SetBinary(b);
      break;
    }
    case WireType::kDictionary: {
      if (depth >= kMaxDepth) ok_ = false;
      CefRefPtr<CefDictionaryValue> d = CreateDictionary();
      if (!ok_ || !dictionaryItems(depth + 1, d)) return nullptr;
      v->SetDictionary(d);
      break;
    }
    case WireType::kList: {
      if (depth >= kMaxDepth) ok_ = false;
      CefRefPtr<CefListValue> l = CreateList();
      if (!ok_ || !listItems(depth + 1, l)) return nullptr;
      v->SetList(l);
      break;
    }
    case WireType::kInvalid:
      return nullptr;
    default:
      ok_ = false;
      break;
  }
  return ok_ ? v : nullptr;
}
bool WireReader::listItems(int depth, CefRefPtr<CefListValue> l) {
  const uint32_t n = u32();
  if (!claim(n)) return false;
  // Kept as they are read: the list is sized by what arrived, never by the count announced. An
  // invalid entry stays a null one, so that the others keep their indices.
  std::vector<CefRefPtr<CefValue>> items;
  for (uint32_t i = 0; i < n; ++i) {
    items.push_back(value(depth));
    if (!ok_) return false;
  }
  l->SetSize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]) l->SetValue(i, items[i]);
  }
  return true;
}
bool WireReader::dictionaryItems(int depth, CefRefPtr<CefDictionaryValue> d) {
  const uint32_t n = u32();
  if (!claim(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const CefString key = str();
    CefRefPtr<CefValue> v = value(depth);
    if (!ok_) return false;
    if (v) d->SetValue(key, v);  // an invalid value is left out
  }
  return true;
}
CefRefPtr<CefDictionaryValue> WireReader::dictionary() {
  if (u8() == 0) return nullptr;
  CefRefPtr<CefDictionaryValue> d = CreateDictionary();
  return dictionaryItems(0, d) ? d : nullptr;
}
bool WireReader::listInto(CefRefPtr<CefListValue> l) { return listItems(0, l); }
CefRefPtr<CefProcessMessage> WireReader::message() {
  const uint8_t kind = u8();
  const CefString name = str();
  if (!ok_ || name.empty() || kind > 1) return nullptr;
  if (kind == 1) {
    const std::string region = bytes();
    return ok_ ? CreateRegionMessage(name, region) : nullptr;
  }
  CefRefPtr<CefProcessMessage> m = CreateProcessMessage(name);
  if (!m || !listInto(m->GetArgumentList())) return nullptr;
  // What arrives is the receiver's own read-only copy.
  return TransferProcessMessage(m);
}

bool ReadFromRenderer(const std::string& payload, FromRenderer* out) {
  WireReader in(payload);
  *out = FromRenderer();
  out->op = in.op();
  switch (out->op) {
    case RenderOp::kPong:
      out->seq = in.i64();
      return in.ok();
    case RenderOp::kEvalResult:
      out->seq = in.i64();
      out->answer_ok = in.u8() != 0;
      out->text = in.str().ToString();
      return in.ok();
    case RenderOp::kProcessMessage:
      out->browser_id = static_cast<int>(in.i64());
      out->frame_id = in.i64();
      out->message = in.message();
      return in.ok() && out->message;
    default:
      return false;
  }
}

WireWriter ProcessMessageFrame(int browser_id, int64_t frame_id, CefRefPtr<CefProcessMessage> message) {
  WireWriter w;
  w.op(RenderOp::kProcessMessage);
  w.i64(browser_id);
  w.i64(frame_id);
  w.message(message);
  return w;
}

WireWriter EvalResultFrame(int64_t seq, bool ok, const std::string& text) {
  WireWriter w;
  w.op(RenderOp::kEvalResult);
  w.i64(seq);
  w.u8(ok ? 1 : 0);
  w.str(text);
  return w;
}

WireEnd::~WireEnd() { ::close(fd_); }

bool WireEnd::send(const WireWriter& frame) {
  const std::string& payload = frame.data();
  if (payload.size() > kMaxFrame) return false;
  char header[4];
  const uint32_t n = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) header[i] = static_cast<char>(n >> (8 * i));
  std::lock_guard<std::mutex> lock(write_mutex_);
  return writeAll(fd_, header, sizeof(header)) && writeAll(fd_, payload.data(), payload.size());
}

bool WireEnd::receive(std::string* payload) {
  unsigned char header[4];
  if (!readAll(fd_, reinterpret_cast<char*>(header), sizeof(header))) return false;
  const uint32_t n = static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
                     static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
  if (n > kMaxFrame) return false;
  // Grown as the bytes arrive: a length the peer announces and does not send costs nothing.
  constexpr size_t kChunk = 64 * 1024;
  payload->clear();
  while (payload->size() < n) {
    const size_t have = payload->size();
    const size_t more = std::min<size_t>(kChunk, n - have);
    payload->resize(have + more);
    if (!readAll(fd_, &(*payload)[have], more)) return false;
  }
  return true;
}

void WireEnd::closeWrites() { ::shutdown(fd_, SHUT_WR); }
void WireEnd::closeBoth() { ::shutdown(fd_, SHUT_RDWR); }

}  // namespace fpcef
