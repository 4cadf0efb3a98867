// JSON writing and parsing over CEF values, and MIME types of file extensions.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"

namespace fpcef {
namespace {

void escape(const std::string& s, std::string& out) {
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003C"; break;  // keeps the text safe inside a script element
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof(buf), "\\u%04X", c);
          out += buf;
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
          out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

class Writer {
 public:
  explicit Writer(int options) : options_(options) {}
  bool write(CefRefPtr<CefValue> v, std::string& out, int depth) {
    switch (v->GetType()) {
      case VTYPE_NULL: out += "null"; return true;
      case VTYPE_BOOL: out += v->GetBool() ? "true" : "false"; return true;
      case VTYPE_INT: out += std::to_string(v->GetInt()); return true;
      case VTYPE_DOUBLE: return writeDouble(v->GetDouble(), out);
      case VTYPE_STRING: escape(v->GetString().ToString(), out); return true;
      case VTYPE_BINARY: return false;  // callers skip or fail on binary values
      case VTYPE_DICTIONARY: {
        CefRefPtr<CefDictionaryValue> d = v->GetDictionary();
        CefDictionaryValue::KeyList keys;
        d->GetKeys(keys);
        out += '{';
        bool first = true;
        for (const CefString& k : keys) {
          CefRefPtr<CefValue> child = d->GetValue(k);
          if (child->GetType() == VTYPE_BINARY && omitBinary()) continue;
          if (!first) out += ',';
          first = false;
          newline(out, depth + 1);
          escape(k.ToString(), out);
          out += pretty() ? ": " : ":";
          if (!write(child, out, depth + 1)) return false;
        }
        if (!first) newline(out, depth);
        out += '}';
        return true;
      }
      case VTYPE_LIST: {
        CefRefPtr<CefListValue> l = v->GetList();
        out += '[';
        bool first = true;
        for (size_t i = 0; i < l->GetSize(); ++i) {
          CefRefPtr<CefValue> child = l->GetValue(i);
          if (child->GetType() == VTYPE_BINARY && omitBinary()) continue;
          if (!first) out += ',';
          first = false;
          newline(out, depth + 1);
          if (!write(child, out, depth + 1)) return false;
        }
        if (!first) newline(out, depth);
        out += ']';
        return true;
      }
      default: return false;
    }
  }

 private:
  bool omitBinary() const { return options_ & JSON_WRITER_OMIT_BINARY_VALUES; }
  bool pretty() const { return options_ & JSON_WRITER_PRETTY_PRINT; }
  void newline(std::string& out, int depth) {
    if (!pretty()) return;
    out += '\n';
    out.append(static_cast<size_t>(depth) * 3, ' ');
  }
  bool writeDouble(double d, std::string& out) {
    if (!std::isfinite(d)) return false;
    char buf[40];
    // The shortest text that reads back as the same double.
    int precision = 1;
    for (; precision <= 17; ++precision) {
      std::snprintf(buf, sizeof(buf), "%.*g", precision, d);
      if (std::strtod(buf, nullptr) == d) break;
    }
    // Plain notation between 1e-6 and 1e21, as the shortest-form writers do.
    const double magnitude = std::fabs(d);
    if (std::strchr(buf, 'e') && magnitude >= 1e-6 && magnitude < 1e21) {
      const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
      std::snprintf(buf, sizeof(buf), "%.*f", std::max(0, precision - 1 - exponent), d);
    }
    std::string s = buf;
    const bool integral = s.find_first_of(".eE") == std::string::npos;
    if (integral && !(options_ & JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION)) s += ".0";
    out += s;
    return true;
  }
  int options_;
};

class Parser {
 public:
  Parser(const std::string& text, int options) : s_(text), allow_trailing_(options & JSON_PARSER_ALLOW_TRAILING_COMMAS) {}

  CefRefPtr<CefValue> parse(std::string* error) {
    CefRefPtr<CefValue> v = CreateValue();
    skip();
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;  // a byte-order mark
    skip();
    if (!value(v, 0)) return fail(error);
    skip();
    if (pos_ != s_.size()) {
      error_ = "Unexpected data after root element.";
      return fail(error);
    }
    return v;
  }

 private:
  CefRefPtr<CefValue> fail(std::string* error) {
    if (error) *error = error_ + " (at " + std::to_string(pos_) + ")";
    return nullptr;
  }
  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  bool literal(const char* word) {
    const size_t n = std::strlen(word);
    if (s_.compare(pos_, n, word) != 0) return false;
    pos_ += n;
    return true;
  }
  bool value(CefRefPtr<CefValue> out, int depth) {
    if (depth > 200) return bad("Nesting too deep.");
    skip();
    if (pos_ >= s_.size()) return bad("Unexpected end of input.");
    const char c = s_[pos_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      std::string text;
      if (!string(text)) return false;
      out->SetString(text);
      return true;
    }
    if (literal("true")) return out->SetBool(true);
    if (literal("false")) return out->SetBool(false);
    if (literal("null")) return out->SetNull();
    return number(out);
  }
  bool object(CefRefPtr<CefValue> out, int depth) {
    ++pos_;
    CefRefPtr<CefDictionaryValue> d = CreateDictionary();
    skip();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return out->SetDictionary(d);
    }
    for (;;) {
      skip();
      std::string key;
      if (pos_ >= s_.size() || s_[pos_] != '"' || !string(key)) return bad("Expected a key.");
      skip();
      if (pos_ >= s_.size() || s_[pos_++] != ':') return bad("Expected ':'.");
      CefRefPtr<CefValue> child = CreateValue();
      if (!value(child, depth + 1)) return false;
      d->SetValue(key, child);
      skip();
      if (pos_ >= s_.size()) return bad("Unexpected end of input.");
      if (s_[pos_] == '}') {
        ++pos_;
        return out->SetDictionary(d);
      }
      if (s_[pos_++] != ',') return bad("Expected ',' or '}'.");
      skip();
      if (pos_ < s_.size() && s_[pos_] == '}') {
        if (!allow_trailing_) return bad("Trailing comma not allowed.");
        ++pos_;
        return out->SetDictionary(d);
      }
    }
  }
  bool array(CefRefPtr<CefValue> out, int depth) {
    ++pos_;
    CefRefPtr<CefListValue> l = CreateList();
    skip();
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return out->SetList(l);
    }
    for (;;) {
      CefRefPtr<CefValue> child = CreateValue();
      if (!value(child, depth + 1)) return false;
      l->SetValue(l->GetSize(), child);
      skip();
      if (pos_ >= s_.size()) return bad("Unexpected end of input.");
      if (s_[pos_] == ']') {
        ++pos_;
        return out->SetList(l);
      }
      if (s_[pos_++] != ',') return bad("Expected ',' or ']'.");
      skip();
      if (pos_ < s_.size() && s_[pos_] == ']') {
        if (!allow_trailing_) return bad("Trailing comma not allowed.");
        ++pos_;
        return out->SetList(l);
      }
    }
  }
  static void utf8(unsigned cp, std::string& out) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3F));
    else if (cp < 0x10000)
      out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
          out += static_cast<char>(0x80 | (cp & 0x3F));
    else
      out += static_cast<char>(0xF0 | (cp >> 18)), out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  bool hex4(unsigned& v) {
    if (pos_ + 4 > s_.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    return true;
  }
  bool string(std::string& out) {
    ++pos_;  // the opening quote
    while (pos_ < s_.size()) {
      const char c = s_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return bad("Control character in string.");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) break;
      const char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp;
          if (!hex4(cp)) return bad("Invalid escape.");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low;
            if (pos_ + 1 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
              pos_ += 2;
              if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return bad("Invalid surrogate pair.");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              cp = 0xFFFD;
            }
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
          }
          utf8(cp, out);
          break;
        }
        default: return bad("Invalid escape.");
      }
    }
    return bad("Unterminated string.");
  }
  bool number(CefRefPtr<CefValue> out) {
    const size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return bad("Unexpected token.");
    if (s_[pos_] == '0' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))
      return bad("Leading zero.");
    bool integral = true;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '.') {
      integral = false;
      ++pos_;
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return bad("Invalid number.");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return bad("Invalid number.");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    const std::string text = s_.substr(start, pos_ - start);
    if (integral) {
      errno = 0;
      const long long n = std::strtoll(text.c_str(), nullptr, 10);
      if (errno == 0 && n >= INT32_MIN && n <= INT32_MAX) return out->SetInt(static_cast<int>(n));
    }
    return out->SetDouble(std::strtod(text.c_str(), nullptr));
  }
  bool bad(const char* message) {
    if (error_.empty()) error_ = message;
    return false;
  }

  const std::string& s_;
  size_t pos_ = 0;
  bool allow_trailing_;
  std::string error_;
};

struct MimeEntry {
  const char* extension;
  const char* type;
};
const MimeEntry kMimeTypes[] = {
    {"html", "text/html"}, {"htm", "text/html"}, {"shtml", "text/html"}, {"xhtml", "application/xhtml+xml"},
    {"css", "text/css"}, {"js", "text/javascript"}, {"mjs", "text/javascript"}, {"json", "application/json"},
    {"txt", "text/plain"}, {"text", "text/plain"}, {"xml", "text/xml"}, {"csv", "text/csv"},
    {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
    {"webp", "image/webp"}, {"bmp", "image/bmp"}, {"ico", "image/vnd.microsoft.icon"}, {"svg", "image/svg+xml"},
    {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"wasm", "application/wasm"},
    {"woff", "font/woff"}, {"woff2", "font/woff2"}, {"ttf", "font/ttf"}, {"otf", "font/otf"},
    {"mp3", "audio/mpeg"}, {"wav", "audio/wav"}, {"ogg", "audio/ogg"}, {"mp4", "video/mp4"}, {"webm", "video/webm"},
};

std::string lowerAscii(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace
}  // namespace fpcef

using namespace fpcef;

FP_CEF_ENTRY CefString fpcef_get_mime_type(const CefString& e) {
  std::string ext = lowerAscii(e.ToString());
  if (!ext.empty() && ext[0] == '.') ext = ext.substr(1);
  for (const MimeEntry& m : kMimeTypes)
    if (ext == m.extension) return m.type;
  return CefString();
}

FP_CEF_ENTRY void fpcef_get_extensions_for_mime_type(const CefString& type, std::vector<CefString>& out) {
  const std::string t = lowerAscii(type.ToString());
  for (const MimeEntry& m : kMimeTypes)
    if (t == m.type) out.push_back(m.extension);
}

FP_CEF_ENTRY CefString fpcef_write_json(CefRefPtr<CefValue> v, cef_json_writer_options_t options) {
  if (!v || !v->IsValid()) return CefString();
  std::string out;
  if (!Writer(options).write(v, out, 0)) return CefString();
  if (options & JSON_WRITER_PRETTY_PRINT) out += '\n';
  return out;
}

FP_CEF_ENTRY CefRefPtr<CefValue> fpcef_parse_json(const std::string& text, cef_json_parser_options_t options,
                                                           std::string* error) {
  return Parser(text, options).parse(error);
}
