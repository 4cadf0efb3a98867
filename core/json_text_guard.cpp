#include "core/json_text_guard.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Appends a character as the reader stores it: beyond 0xFFFF as the pair of QChar::highSurrogate and
// QChar::lowSurrogate (which it also does, wrapping, for the out-of-range value of a sign-extended byte).
void appendUcs4(std::vector<char16_t>* units, uint32_t ch) {
  if (ch >= 0x10000) {
    units->push_back(static_cast<char16_t>((ch >> 10) + 0xD7C0));
    units->push_back(static_cast<char16_t>(ch % 0x400 + 0xDC00));
  } else {
    units->push_back(static_cast<char16_t>(ch));
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One UTF-8 character from *at; a byte that starts no whole sequence is taken as itself (the reader
// refuses such a text anyway, so what it reads as does not matter).
uint32_t nextUtf8(const unsigned char* data, qsizetype size, qsizetype* at) {
  const unsigned char lead = data[*at];
  int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (lead >= 0xF8) more = 0;
  if (more == 0 || *at + more >= size) {
    ++*at;
    return lead;
  }
  uint32_t ch = lead & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    const unsigned char next = data[*at + k];
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return lead;
    }
    ch = ch << 6 | (next & 0x3F);
  }
  *at += more + 1;
  return ch;
}

struct Key {
  uint64_t hash;
  uint32_t begin;  // into the decoded units
  uint32_t length;
};

struct Container {
  bool object;
  bool expectKey;    // the next string of an object is a key
  size_t keysBegin;  // this object's keys are keys[keysBegin...]
  size_t unitsBegin;
};

class Scan {
 public:
  Scan(const QByteArray& text)
      : data_(reinterpret_cast<const unsigned char*>(text.constData())), size_(text.size()) {}

  JsonTextVerdict run() {
    for (qsizetype at = 0; at < size_;) {
      const unsigned char c = data_[at];
      if (c == '"') {
        Container* top = open_.empty() ? nullptr : &open_.back();
        const bool key = top && top->object && top->expectKey;
        if (!(key ? readKey(&at) : skipString(&at))) break;  // unterminated: the reader refuses it
        if (key) top->expectKey = false;
        continue;
      }
      ++at;
      if (c == '{' || c == '[') {
        if (open_.size() == kJsonReaderNestingLimit) return JsonTextVerdict::kTooDeep;
        open_.push_back(Container{c == '{', c == '{', keys_.size(), units_.size()});
      } else if (c == '}' || c == ']') {
        if (open_.empty() || open_.back().object != (c == '}')) break;  // malformed: the reader refuses it
        if (!close()) return JsonTextVerdict::kDuplicateKey;
      } else if (c == ',' && !open_.empty() && open_.back().object) {
        open_.back().expectKey = true;
      }
    }
    // Objects left open (the reader refuses such a text) are judged as well.
    while (!open_.empty()) {
      if (!close()) return JsonTextVerdict::kDuplicateKey;
    }
    return JsonTextVerdict::kReadable;
  }

 private:
  // Skips a string from its opening quote; false when it does not end.
  bool skipString(qsizetype* at) {
    for (qsizetype i = *at + 1; i < size_; ++i) {
      if (data_[i] == '\\') {
        ++i;
      } else if (data_[i] == '"') {
        *at = i + 1;
        return true;
      }
    }
    return false;
  }

  // Decodes a key from its opening quote as the reader does; false when it does not end or holds an
  // escape the reader refuses.
  bool readKey(qsizetype* at) {
    const size_t begin = units_.size();
    qsizetype i = *at + 1;
    for (;;) {
      if (i >= size_) return false;
      const unsigned char c = data_[i];
      if (c == '"') break;
      if (c != '\\') {
        appendUcs4(&units_, c < 0x80 ? data_[i++] : nextUtf8(data_, size_, &i));
        continue;
      }
      if (i + 1 >= size_) return false;
      const unsigned char escaped = data_[i + 1];
      i += 2;
      uint32_t ch = 0;
      switch (escaped) {
        case 'b': ch = 0x8; break;
        case 'f': ch = 0xC; break;
        case 'n': ch = 0xA; break;
        case 'r': ch = 0xD; break;
        case 't': ch = 0x9; break;
        case 'u':
          if (i + 4 > size_) return false;
          for (int k = 0; k < 4; ++k) {
            const int digit = hexDigit(static_cast<char>(data_[i++]));
            if (digit < 0) return false;
            ch = ch << 4 | static_cast<uint32_t>(digit);
          }
          break;
        default:
          // Any other escaped byte stands for itself, read as a (signed) char: a byte from 0x80 on
          // becomes a value beyond 0xFFFF.
          ch = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(escaped)));
          break;
      }
      appendUcs4(&units_, ch);
    }
    *at = i + 1;
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t u = begin; u < units_.size(); ++u) hash = (hash ^ units_[u]) * 0x100000001b3ull;
    keys_.push_back(Key{hash, static_cast<uint32_t>(begin), static_cast<uint32_t>(units_.size() - begin)});
    return true;
  }

  // Ends the innermost container; false when it is an object that names a key twice.
  bool close() {
    const Container top = open_.back();
    open_.pop_back();
    bool unique = true;
    if (top.object && keys_.size() - top.keysBegin > 1) {
      const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(top.keysBegin);
      const char16_t* units = units_.data();
      // Sorted rather than hashed into a table: the cost stays n log n whatever keys a page picks.
      // (Empty keys may leave no units at all: the comparisons take no pointer that may be null.)
      std::sort(first, keys_.end(), [units](const Key& a, const Key& b) {
        if (a.hash != b.hash) return a.hash < b.hash;
        if (a.length != b.length) return a.length < b.length;
        return std::lexicographical_compare(units + a.begin, units + a.begin + a.length, units + b.begin,
                                            units + b.begin + b.length);
      });
      unique = std::adjacent_find(first, keys_.end(), [units](const Key& a, const Key& b) {
                 return a.hash == b.hash && a.length == b.length &&
                        std::equal(units + a.begin, units + a.begin + a.length, units + b.begin);
               }) == keys_.end();
    }
    keys_.resize(top.keysBegin);
    units_.resize(top.unitsBegin);
    return unique;
  }

  const unsigned char* data_;
  qsizetype size_;
  std::vector<Container> open_;
  std::vector<Key> keys_;
  std::vector<char16_t> units_;
};

}  // namespace

JsonTextVerdict checkJsonText(const QByteArray& text, qsizetype maxBytes) {
  if (text.size() > maxBytes) return JsonTextVerdict::kTooLong;
  return Scan(text).run();
}

const wchar_t* jsonTextVerdictText(JsonTextVerdict verdict) {
  switch (verdict) {
    case JsonTextVerdict::kReadable:
      return L"readable";
    case JsonTextVerdict::kTooLong:
      return L"too long";
    case JsonTextVerdict::kTooDeep:
      return L"nested too deeply";
    case JsonTextVerdict::kDuplicateKey:
      return L"a key repeated in one object";
  }
  return L"";
}
