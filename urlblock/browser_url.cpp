#include "urlblock/browser_url.h"

#include <unicode/uidna.h>

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr char16_t kEnd = 0;  // past the text; NUL inside the text is never a delimiter here

bool isAsciiAlpha(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isAsciiHex(char16_t c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char16_t c) { return isAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
char16_t asciiLower(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }

bool isSpecialScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws") ||
         scheme == QLatin1String("wss") || scheme == QLatin1String("ftp") || scheme == QLatin1String("file");
}

int defaultPort(const QString& scheme) {
  if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) return 80;
  if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return 443;
  if (scheme == QLatin1String("ftp")) return 21;
  return -1;
}

// ---- percent-encoding ----

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool encodes(char16_t c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  auto oneOf = [c](const char* chars) {
    for (; *chars; ++chars) {
      if (c == char16_t(*chars)) return true;
    }
    return false;
  };
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return oneOf(" \"<>`");
    case EncodeSet::Query:
      return oneOf(" \"#<>");
    case EncodeSet::SpecialQuery:
      return oneOf(" \"#<>'");
    case EncodeSet::Path:
      return oneOf(" \"#<>?`{}");
    case EncodeSet::Userinfo:
      return oneOf(" \"#<>?`{}/:;=@[\\]^|");
  }
  return true;
}

void appendByte(QString& out, unsigned char byte) {
  static const char hex[] = "0123456789ABCDEF";
  out += QLatin1Char('%');
  out += QLatin1Char(hex[byte >> 4]);
  out += QLatin1Char(hex[byte & 15]);
}

// The code point at i (a lone surrogate reads as U+FFFD); *units tells how many UTF-16 units it took.
char32_t codePointAt(const QString& text, int i, int* units) {
  const char16_t c = text.at(i).unicode();
  *units = 1;
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
    const char16_t low = text.at(i + 1).unicode();
    if (low >= 0xDC00 && low <= 0xDFFF) {
      *units = 2;
      return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
  return c;
}

int utf8Bytes(char32_t cp, unsigned char* bytes) {
  if (cp < 0x80) {
    bytes[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    bytes[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    bytes[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  bytes[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

// Appends text[begin, end) with every code point of the set, and every non-ASCII one, written as its
// UTF-8 bytes in percent form.
void appendEncoded(QString& out, const QString& text, int begin, int end, EncodeSet set) {
  for (int i = begin; i < end;) {
    int units = 1;
    const char32_t cp = codePointAt(text, i, &units);
    if (cp < 0x80 && !encodes(char16_t(cp), set)) {
      out += QChar(char16_t(cp));
    } else {
      unsigned char bytes[4];
      const int count = utf8Bytes(cp, bytes);
      for (int b = 0; b < count; ++b) appendByte(out, bytes[b]);
    }
    i += units;
  }
}

// The UTF-8 bytes of text[begin, end) with "%XX" sequences decoded.
QByteArray percentDecoded(const QString& text, int begin, int end) {
  QByteArray bytes;
  bytes.reserve(end - begin);
  for (int i = begin; i < end;) {
    const char16_t c = text.at(i).unicode();
    if (c == '%' && i + 2 < end && isAsciiHex(text.at(i + 1).unicode()) && isAsciiHex(text.at(i + 2).unicode())) {
      bytes += char(hexValue(text.at(i + 1).unicode()) * 16 + hexValue(text.at(i + 2).unicode()));
      i += 3;
      continue;
    }
    int units = 1;
    unsigned char utf8[4];
    const int count = utf8Bytes(codePointAt(text, i, &units), utf8);
    bytes.append(reinterpret_cast<const char*>(utf8), count);
    i += units;
  }
  return bytes;
}

// ---- hosts ----

bool isForbiddenHostCodePoint(char16_t c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':': case '<': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool isForbiddenDomainCodePoint(char16_t c) {
  return isForbiddenHostCodePoint(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// The IPv6 address in [begin, end) of text (without brackets), or false.
bool parseIpv6(const QString& text, int begin, int end, std::array<uint16_t, 8>* address) {
  address->fill(0);
  int pieceIndex = 0;
  int compress = -1;
  int p = begin;
  auto at = [&](int i) -> char16_t { return i < end ? text.at(i).unicode() : kEnd; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return false;
    p += 2;
    compress = ++pieceIndex;
  }
  while (p < end) {
    if (pieceIndex == 8) return false;
    if (at(p) == ':') {
      if (compress != -1) return false;
      ++p;
      compress = ++pieceIndex;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && p < end && isAsciiHex(at(p))) {
      value = value * 16 + unsigned(hexValue(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.' && p < end) {
      if (length == 0) return false;
      p -= length;
      if (pieceIndex > 6) return false;
      int numbersSeen = 0;
      while (p < end) {
        int piece = -1;
        if (numbersSeen > 0) {
          if (at(p) == '.' && numbersSeen < 4) {
            ++p;
          } else {
            return false;
          }
        }
        if (p >= end || !isAsciiDigit(at(p))) return false;
        while (p < end && isAsciiDigit(at(p))) {
          const int number = at(p) - '0';
          if (piece == -1) {
            piece = number;
          } else if (piece == 0) {
            return false;
          } else {
            piece = piece * 10 + number;
          }
          if (piece > 255) return false;
          ++p;
        }
        (*address)[pieceIndex] = uint16_t((*address)[pieceIndex] * 0x100 + piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return false;
      break;
    }
    if (p < end && at(p) == ':') {
      ++p;
      if (p >= end) return false;
    } else if (p < end) {
      return false;
    }
    (*address)[pieceIndex] = uint16_t(value);
    ++pieceIndex;
  }
  if (compress != -1) {
    int swaps = pieceIndex - compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap((*address)[pieceIndex], (*address)[compress + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return false;
  }
  return true;
}

QString serializeIpv6(const std::array<uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  int compress = -1, bestLength = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > bestLength) {
      compress = i;
      bestLength = j - i;
    }
    i = j;
  }
  QString out = QStringLiteral("[");
  bool ignoreZero = false;
  for (int i = 0; i < 8; ++i) {
    if (ignoreZero && address[i] == 0) continue;
    ignoreZero = false;
    if (compress == i) {
      out += i == 0 ? QLatin1String("::") : QLatin1String(":");
      ignoreZero = true;
      continue;
    }
    out += QString::number(address[i], 16);
    if (i != 7) out += QLatin1Char(':');
  }
  out += QLatin1Char(']');
  return out;
}

// An IPv4 part: decimal, "0x" hexadecimal or "0" octal. Values past 2^32 saturate; they are refused
// by the caller anyway. False when the part is empty or has a digit outside its radix.
bool parseIpv4Number(const QString& text, int begin, int end, uint64_t* value) {
  if (begin == end) return false;
  int radix = 10;
  if (end - begin >= 2 && text.at(begin) == QLatin1Char('0') &&
      (text.at(begin + 1) == QLatin1Char('x') || text.at(begin + 1) == QLatin1Char('X'))) {
    begin += 2;
    radix = 16;
  } else if (end - begin >= 2 && text.at(begin) == QLatin1Char('0')) {
    begin += 1;
    radix = 8;
  }
  constexpr uint64_t kSaturated = uint64_t(1) << 40;
  uint64_t result = 0;
  for (int i = begin; i < end; ++i) {
    const char16_t c = text.at(i).unicode();
    int digit;
    if (radix == 16) {
      if (!isAsciiHex(c)) return false;
      digit = hexValue(c);
    } else {
      if (!isAsciiDigit(c) || c - '0' >= radix) return false;
      digit = c - '0';
    }
    result = result >= kSaturated ? kSaturated : result * uint64_t(radix) + uint64_t(digit);
  }
  *value = result;
  return true;
}

// The labels' bounds of a domain, the last empty label (after a trailing dot) left out when there are
// others.
std::vector<std::pair<int, int>> ipv4Parts(const QString& domain) {
  std::vector<std::pair<int, int>> parts;
  int start = 0;
  for (int i = 0; i <= domain.size(); ++i) {
    if (i == domain.size() || domain.at(i) == QLatin1Char('.')) {
      parts.emplace_back(start, i);
      start = i + 1;
    }
  }
  if (parts.size() > 1 && parts.back().first == parts.back().second) parts.pop_back();
  return parts;
}

// True when the last label is a number, so the host must be an IPv4 address.
bool endsInANumber(const QString& domain) {
  const auto parts = ipv4Parts(domain);
  const auto last = parts.back();
  if (last.first == last.second) return false;
  bool digits = true;
  for (int i = last.first; i < last.second && digits; ++i) digits = isAsciiDigit(domain.at(i).unicode());
  if (digits) return true;
  uint64_t ignored;
  const bool hex = last.second - last.first >= 2 && domain.at(last.first) == QLatin1Char('0') &&
                   (domain.at(last.first + 1) == QLatin1Char('x') || domain.at(last.first + 1) == QLatin1Char('X'));
  return hex && parseIpv4Number(domain, last.first, last.second, &ignored);
}

bool parseIpv4(const QString& domain, uint32_t* address) {
  const auto parts = ipv4Parts(domain);
  if (parts.size() > 4) return false;
  std::vector<uint64_t> numbers;
  for (const auto& part : parts) {
    uint64_t n = 0;
    if (!parseIpv4Number(domain, part.first, part.second, &n)) return false;
    numbers.push_back(n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return false;
  }
  const uint64_t limit = uint64_t(1) << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return false;
  uint64_t ipv4 = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  *address = static_cast<uint32_t>(ipv4);
  return true;
}

QString serializeIpv4(uint32_t address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address >> 24)
      .arg((address >> 16) & 255)
      .arg((address >> 8) & 255)
      .arg(address & 255);
}

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// UTS #46 non-transitional processing with the browser's options. Opened once; ICU's object is
// immutable and may be used from any thread.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, IdnaCloser> idna([] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                    &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }());
  return idna.get();
}

// Length and hyphen rules do not apply to hosts of URLs (CheckHyphens and VerifyDnsLength off).
constexpr uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                        UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                        UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

enum class DomainMapping { Mapped, Refused, TooLong };

// ICU's work grows with the number of labels times the domain's length, so longer domains that need it
// are not mapped (a real host name's Unicode form is far shorter).
constexpr int kMaxMappedDomainLength = 4096;

DomainMapping domainToAscii(const QString& domain, QString* ascii) {
  bool plain = true;
  for (const QChar c : domain) {
    if (c.unicode() > 0x7F) {
      plain = false;
      break;
    }
  }
  if (plain) {
    // An ASCII domain without an ACE label only needs lower case; one with an ACE label is checked by
    // ICU, which refuses a label that is not valid Punycode.
    for (int i = 0; i + 4 <= domain.size() && plain; ++i) {
      if ((i == 0 || domain.at(i - 1) == QLatin1Char('.')) && asciiLower(domain.at(i).unicode()) == 'x' &&
          asciiLower(domain.at(i + 1).unicode()) == 'n' && domain.at(i + 2) == QLatin1Char('-') &&
          domain.at(i + 3) == QLatin1Char('-')) {
        plain = false;
      }
    }
  }
  if (plain) {
    *ascii = domain.toLower();
    return ascii->isEmpty() ? DomainMapping::Refused : DomainMapping::Mapped;
  }
  if (domain.size() > kMaxMappedDomainLength) return DomainMapping::TooLong;
  const UIDNA* idna = uts46();
  if (!idna) return DomainMapping::Refused;
  const auto* source = reinterpret_cast<const UChar*>(domain.utf16());
  std::vector<UChar> out(static_cast<size_t>(domain.size()) + 64);
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uidna_nameToASCII(idna, source, domain.size(), out.data(), int32_t(out.size()), &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<size_t>(length));
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    length = uidna_nameToASCII(idna, source, domain.size(), out.data(), int32_t(out.size()), &info, &status);
  }
  if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0 || length <= 0) return DomainMapping::Refused;
  *ascii = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()), length);
  return DomainMapping::Mapped;
}

// The host in text[begin, end); false when the browser refuses it. *unmapped (when given) tells that the
// host was too long to map and holds its decoded text in lower case.
bool parseHost(const QString& text, int begin, int end, bool special, QString* host, bool* unmapped = nullptr) {
  if (begin < end && text.at(begin) == QLatin1Char('[')) {
    if (end - begin < 2 || text.at(end - 1) != QLatin1Char(']')) return false;
    std::array<uint16_t, 8> address;
    if (!parseIpv6(text, begin + 1, end - 1, &address)) return false;
    *host = serializeIpv6(address);
    return true;
  }
  if (!special) {
    for (int i = begin; i < end; ++i) {
      if (isForbiddenHostCodePoint(text.at(i).unicode())) return false;
    }
    host->clear();
    appendEncoded(*host, text, begin, end, EncodeSet::C0Control);
    return true;
  }
  const QByteArray bytes = percentDecoded(text, begin, end);
  const QString domain = QString::fromUtf8(bytes.constData(), bytes.size());  // invalid UTF-8 reads as U+FFFD
  QString ascii;
  const DomainMapping mapping = domainToAscii(domain, &ascii);
  if (mapping == DomainMapping::Refused) return false;
  if (mapping == DomainMapping::TooLong) {
    if (!unmapped) return false;
    ascii = domain.toLower();
  }
  for (const QChar c : ascii) {
    if (isForbiddenDomainCodePoint(c.unicode())) return false;
  }
  if (mapping == DomainMapping::TooLong) {
    *unmapped = true;
    *host = ascii;
    return true;
  }
  if (endsInANumber(ascii)) {
    uint32_t address = 0;
    if (!parseIpv4(ascii, &address)) return false;
    *host = serializeIpv4(address);
    return true;
  }
  *host = ascii;
  return true;
}

// ---- the URL ----

bool isWindowsDriveLetter(const QString& text, int begin, int end) {
  return end - begin == 2 && isAsciiAlpha(text.at(begin).unicode()) &&
         (text.at(begin + 1) == QLatin1Char(':') || text.at(begin + 1) == QLatin1Char('|'));
}

bool isNormalizedWindowsDriveLetter(const QString& segment) {
  return segment.size() == 2 && isAsciiAlpha(segment.at(0).unicode()) && segment.at(1) == QLatin1Char(':');
}

bool isSingleDot(const QString& segment) {
  return segment == QLatin1String(".") || segment.compare(QLatin1String("%2e"), Qt::CaseInsensitive) == 0;
}

bool isDoubleDot(const QString& segment) {
  return segment == QLatin1String("..") || segment.compare(QLatin1String(".%2e"), Qt::CaseInsensitive) == 0 ||
         segment.compare(QLatin1String("%2e."), Qt::CaseInsensitive) == 0 ||
         segment.compare(QLatin1String("%2e%2e"), Qt::CaseInsensitive) == 0;
}

class Reader {
 public:
  Reader(const QString& text, BrowserUrl* url) : s_(text), n_(text.size()), url_(*url) {}

  // The scheme; false when the text does not start with one.
  bool readScheme() {
    int p = 0;
    if (n_ == 0 || !isAsciiAlpha(at(0))) return false;
    while (p < n_ && (isAsciiAlpha(at(p)) || isAsciiDigit(at(p)) || at(p) == '+' || at(p) == '-' || at(p) == '.')) ++p;
    if (p >= n_ || at(p) != ':') return false;
    url_.scheme = s_.left(p).toLower();
    url_.special = isSpecialScheme(url_.scheme);
    schemeEnd_ = p;
    return true;
  }

  // Everything after the scheme; false when the browser refuses it.
  bool readRest() {
    const int p = schemeEnd_ + 1;
    if (url_.scheme == QLatin1String("file")) return readFile(p);
    if (url_.special) {
      int authority = p;
      while (authority < n_ && isSlash(at(authority))) ++authority;  // any number of slashes, or none
      return readAuthority(authority);
    }
    if (at(p) == '/' && at(p + 1) == '/') return readAuthority(p + 2);
    if (at(p) == '/') return readPath(p + 1);
    return readOpaquePath(p);
  }

 private:
  char16_t at(int i) const { return i < n_ ? s_.at(i).unicode() : kEnd; }
  bool isSlash(char16_t c) const { return c == '/' || (url_.special && c == '\\'); }
  bool endsAuthority(char16_t c) const { return isSlash(c) || c == '?' || c == '#'; }

  bool readAuthority(int p) {
    int end = p;
    int lastAt = -1;
    while (end < n_ && !endsAuthority(at(end))) {
      if (at(end) == '@') lastAt = end;
      ++end;
    }
    int hostBegin = p;
    if (lastAt >= 0) {
      // Everything before the last "@" is user info; an "@" inside it is written as %40.
      int colon = p;
      while (colon < lastAt && at(colon) != ':') ++colon;
      appendEncoded(url_.username, s_, p, colon, EncodeSet::Userinfo);
      if (colon < lastAt) appendEncoded(url_.password, s_, colon + 1, lastAt, EncodeSet::Userinfo);
      hostBegin = lastAt + 1;
      if (hostBegin == end) return false;
    }
    int hostEnd = hostBegin;
    bool inBrackets = false;
    while (hostEnd < end && (at(hostEnd) != ':' || inBrackets)) {
      if (at(hostEnd) == '[') inBrackets = true;
      if (at(hostEnd) == ']') inBrackets = false;
      ++hostEnd;
    }
    if (hostEnd == hostBegin && (url_.special || hostEnd < end)) return false;
    url_.hasHost = true;
    if (hostEnd > hostBegin && !parseHost(s_, hostBegin, hostEnd, url_.special, &url_.host, &url_.hostUnmapped)) {
      return false;
    }
    if (hostEnd < end && !readPort(hostEnd + 1, end)) return false;
    return readPathStart(end);
  }

  bool readPort(int begin, int end) {
    if (begin == end) return true;
    int value = 0;
    for (int i = begin; i < end; ++i) {
      if (!isAsciiDigit(at(i))) return false;
      value = value * 10 + (at(i) - '0');
      if (value > 65535) return false;
    }
    url_.port = value == defaultPort(url_.scheme) ? -1 : value;
    return true;
  }

  bool readFile(int p) {
    url_.hasHost = true;
    if (!isSlash(at(p))) return readPath(p);
    ++p;
    if (!isSlash(at(p))) return readPath(p);
    ++p;
    int end = p;
    while (end < n_ && !endsAuthority(at(end))) ++end;
    if (isWindowsDriveLetter(s_, p, end)) return readPath(p);  // "file://C:/x" is a path, not a host
    if (end > p) {
      if (!parseHost(s_, p, end, true, &url_.host, &url_.hostUnmapped)) return false;
      if (url_.host == QLatin1String("localhost")) url_.host.clear();
    }
    return readPathStart(end);
  }

  bool readPathStart(int p) {
    if (url_.special) return readPath(isSlash(at(p)) ? p + 1 : p);
    if (p >= n_ || at(p) == '?' || at(p) == '#') return readQueryAndFragment(p);
    return readPath(at(p) == '/' ? p + 1 : p);
  }

  // Path segments from p, then the query and the fragment.
  bool readPath(int p) {
    QStringList segments;
    const bool file = url_.scheme == QLatin1String("file");
    while (true) {
      int end = p;
      while (end < n_ && !isSlash(at(end)) && at(end) != '?' && at(end) != '#') ++end;
      QString segment;
      appendEncoded(segment, s_, p, end, EncodeSet::Path);
      const bool slashFollows = end < n_ && isSlash(at(end));
      if (isDoubleDot(segment)) {
        const bool keepsDrive = file && segments.size() == 1 && isNormalizedWindowsDriveLetter(segments.front());
        if (!segments.isEmpty() && !keepsDrive) segments.removeLast();
        if (!slashFollows) segments.append(QString());
      } else if (isSingleDot(segment)) {
        if (!slashFollows) segments.append(QString());
      } else {
        if (file && segments.isEmpty() && isWindowsDriveLetter(segment, 0, segment.size())) {
          segment[1] = QLatin1Char(':');
        }
        segments.append(segment);
      }
      if (!slashFollows) {
        p = end;
        break;
      }
      p = end + 1;
    }
    for (const QString& segment : segments) {
      url_.path += QLatin1Char('/');
      url_.path += segment;
    }
    return readQueryAndFragment(p);
  }

  bool readOpaquePath(int p) {
    url_.opaquePath = true;
    int end = p;
    while (end < n_ && at(end) != '?' && at(end) != '#') ++end;
    appendEncoded(url_.path, s_, p, end, EncodeSet::C0Control);
    return readQueryAndFragment(end);
  }

  bool readQueryAndFragment(int p) {
    if (at(p) == '?' && p < n_) {
      int end = p + 1;
      while (end < n_ && at(end) != '#') ++end;
      url_.hasQuery = true;
      appendEncoded(url_.query, s_, p + 1, end, url_.special ? EncodeSet::SpecialQuery : EncodeSet::Query);
      p = end;
    }
    if (at(p) == '#' && p < n_) {
      url_.hasFragment = true;
      appendEncoded(url_.fragment, s_, p + 1, n_, EncodeSet::Fragment);
    }
    return true;
  }

  const QString& s_;
  const int n_;
  BrowserUrl& url_;
  int schemeEnd_ = 0;
};

QString serialize(const BrowserUrl& url) {
  QString href = url.scheme + QLatin1Char(':');
  if (url.hasHost) {
    href += QLatin1String("//");
    if (!url.username.isEmpty() || !url.password.isEmpty()) {
      href += url.username;
      if (!url.password.isEmpty()) href += QLatin1Char(':') + url.password;
      href += QLatin1Char('@');
    }
    href += url.host;
    if (url.port >= 0) href += QLatin1Char(':') + QString::number(url.port);
  } else if (!url.opaquePath && url.path.startsWith(QLatin1String("//"))) {
    href += QLatin1String("/.");  // keeps an empty first segment from reading as an authority
  }
  href += url.path;
  if (url.hasQuery) href += QLatin1Char('?') + url.query;
  if (url.hasFragment) href += QLatin1Char('#') + url.fragment;
  return href;
}

// Leading and trailing C0 controls and spaces go, and tabs and line breaks anywhere.
QString cleaned(const QString& url) {
  int begin = 0, end = url.size();
  while (begin < end && url.at(begin).unicode() <= 0x20) ++begin;
  while (end > begin && url.at(end - 1).unicode() <= 0x20) --end;
  QString result;
  result.reserve(end - begin);
  for (int i = begin; i < end; ++i) {
    const char16_t c = url.at(i).unicode();
    if (c != 0x09 && c != 0x0A && c != 0x0D) result += QChar(c);
  }
  return result;
}

}  // namespace

BrowserUrl readBrowserUrl(const QString& url) {
  BrowserUrl result;
  const QString text = cleaned(url);
  Reader reader(text, &result);
  if (!reader.readScheme()) return result;
  if (text.size() <= kBrowserUrlMaxLength && reader.readRest()) {
    result.href = serialize(result);
    result.valid = result.href.size() <= kBrowserUrlMaxLength;
  }
  if (!result.valid) {
    const QString scheme = result.scheme;
    result = BrowserUrl();
    result.scheme = scheme;
  }
  return result;
}

QString browserHost(const QString& host) {
  if (host.isEmpty()) return QString();
  const QString text = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
                           ? QLatin1Char('[') + host + QLatin1Char(']')
                           : host;
  QString result;
  return parseHost(text, 0, text.size(), true, &result) ? result : QString();
}

QString browserUrlLocalFile(const BrowserUrl& url) {
  const QByteArray bytes = percentDecoded(url.path, 0, url.path.size());
  QString path = QString::fromUtf8(bytes.constData(), bytes.size());
  if (!url.host.isEmpty()) return QLatin1String("//") + url.host + path;
#ifdef _WIN32
  if (path.size() >= 3 && path.at(0) == QLatin1Char('/') && path.at(2) == QLatin1Char(':')) path.remove(0, 1);
#endif
  return path;
}
