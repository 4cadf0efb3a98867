#include "urlblock/block_host_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FRAMEPORT_INI_SSE2 1
#include <emmintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#endif

#include "core/log_writer.h"
#include "urlblock/rules_key_scramble.h"
#include "urlblock/rules_signature.h"
#include "xrt.h"

namespace {

const wchar_t kVerifyWhere[] = L"`anonymous-namespace'::verifyIniFile";

// Reads the whole file, refusing (with a log line) one of more than maxBytes: it is never read further
// than that, also when it is a pipe or grows while it is read.
bool readRulesFile(const QString& path, qsizetype maxBytes, QByteArray* bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  auto refuse = [&] {
    const std::wstring name = path.toStdWString();
    FRAMEPORT_LOG_INFO(kVerifyWhere, L"failed to verify ini file: %s, larger than %lld bytes", name.c_str(),
                       static_cast<long long>(maxBytes));
    return false;
  };
  const qint64 expected = file.isSequential() ? qint64(64) << 10 : file.size();
  if (expected > maxBytes) return refuse();
  // One byte more than expected, so that the end of the file is seen in the first read.
  QByteArray data(static_cast<int>(expected + 1), Qt::Uninitialized);
  qint64 total = 0;
  for (;;) {
    const qint64 got = file.read(data.data() + total, data.size() - total);
    if (got < 0) return false;
    if (got == 0) break;
    total += got;
    if (total > maxBytes) return refuse();
    if (total == data.size()) data.resize(static_cast<int>(std::min<qint64>(total * 2, qint64(maxBytes) + 1)));
  }
  data.resize(static_cast<int>(total));
  *bytes = std::move(data);
  return true;
}

}  // namespace

QByteArray rulesPublicKeyText() {
  QByteArray text(static_cast<int>(kRulesPublicKeyTextLength), '\0');
  for (size_t i = 0; i < kRulesPublicKeyTextLength; ++i) {
    text[static_cast<int>(i)] = rules_key_scramble::unscramble(kRulesPublicKeyScrambled[i]);
  }
  return text;
}

namespace {

// The signature line of bytes read from path, or false (with the log line when there is none).
bool locateSignature(const QString& path, const QByteArray& bytes, RulesSignature* signature) {
  if (bytes.size() < kRulesSignatureLength) return false;
  if (findRulesSignature(bytes, signature)) return true;
  const std::wstring file = path.toStdWString();
  FRAMEPORT_LOG_INFO(kVerifyWhere, L"failed to verify ini file: %s, no valid signature found", file.c_str());
  return false;
}

// The digest the signature signs: lower-case hex MD5 of everything before the signature line and its
// first byte.
QByteArray signedDigest(const QByteArray& bytes, const RulesSignature& signature) {
  return QCryptographicHash::hash(
             QByteArray::fromRawData(bytes.constData(), static_cast<int>(signature.lineStart + 1)),
             QCryptographicHash::Md5)
      .toHex();
}

bool signatureVerifies(const QByteArray& digest, const RulesSignature& signature) {
  return xrt::xcodec::XRSAVerifyFile(rulesPublicKeyText(), digest, signature.signature);
}

}  // namespace

bool verifyIniBytes(const QString& path, const QByteArray& bytes, qsizetype* signedLength) {
  RulesSignature signature;
  if (!locateSignature(path, bytes, &signature) || !signatureVerifies(signedDigest(bytes, signature), signature)) {
    return false;
  }
  *signedLength = signature.lineStart;
  return true;
}

bool verifyIniFile(const QString& path) {
  QByteArray bytes;
  qsizetype signedLength = 0;
  return readRulesFile(path, kRulesFileMaxBytes, &bytes) && verifyIniBytes(path, bytes, &signedLength);
}

namespace {

// How the settings library's INI reader classes a byte while it splits lines, and (kIniUnusual) the bytes
// that keep a key from being plain (see IniKey).
enum : uint8_t { kIniSpace = 1, kIniSpecial = 2, kIniUnusual = 4 };
struct IniByteClasses {
  uint8_t of[256] = {};
  constexpr IniByteClasses() {
    for (int c = 0; c < 256; ++c) {
      if (c < 0x20 || c > 0x7E || c == '%' || c == '\\') of[c] = kIniUnusual;
    }
    of[uint8_t('\t')] |= kIniSpace;
    of[uint8_t(' ')] |= kIniSpace;
    of[uint8_t('\n')] |= kIniSpace | kIniSpecial;
    of[uint8_t('\r')] |= kIniSpace | kIniSpecial;
    of[uint8_t('"')] |= kIniSpecial;
    of[uint8_t(';')] |= kIniSpecial;
    of[uint8_t('=')] |= kIniSpecial;
    of[uint8_t('\\')] |= kIniSpecial;
  }
};
constexpr IniByteClasses kIniBytes;

inline uint8_t iniClass(char c) { return kIniBytes.of[static_cast<uint8_t>(c)]; }

#if FRAMEPORT_INI_SSE2
inline int lowestBit(unsigned mask) {
#if defined(_MSC_VER)
  unsigned long index;
  _BitScanForward(&index, mask);
  return static_cast<int>(index);
#else
  return __builtin_ctz(mask);
#endif
}
#endif

#if FRAMEPORT_INI_SSE2
// Of sixteen bytes: which the line reader treats specially, and which are unusual (below 0x20 or from
// 0x80 on, negative as signed bytes; 0x7F; "%"; "\\" is special as well), one bit each.
inline void classifySixteen(const char* bytes, unsigned* special, unsigned* unusual) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const auto is = [&x](char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  *special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(_mm_or_si128(is('\n'), is('\r')), _mm_or_si128(is('"'), is(';'))), _mm_or_si128(is('='), is('\\')))));
  *unusual = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)), is(0x7F)), is('%'))));
}
#endif

// The first byte from i on that the line reader treats specially (or size), with kIniUnusual added to
// *seen when a byte before it is unusual (the only class of *seen that is read). Sixteen bytes at a time where the processor has the instructions: a
// rules file is a few megabytes of ordinary bytes.
inline qsizetype skipOrdinaryBytes(const char* data, qsizetype size, qsizetype i, uint8_t* seen) {
#if FRAMEPORT_INI_SSE2
  while (i + 16 <= size) {
    unsigned specialMask, unusualMask;
    classifySixteen(data + i, &specialMask, &unusualMask);
    if (specialMask) {
      const int at = lowestBit(specialMask);
      if (unusualMask & ((1u << at) - 1)) *seen |= kIniUnusual;
      return i + at;
    }
    if (unusualMask) *seen |= kIniUnusual;
    i += 16;
  }
#endif
  uint8_t cls = 0;
  while (i < size && !((cls = iniClass(data[i])) & kIniSpecial)) {
    *seen |= cls;
    ++i;
  }
  return i;
}

struct IniLine {
  qsizetype begin = 0;
  qsizetype end = 0;
  qsizetype equals = -1;  // the first "=" outside quotes
  bool plainKey = false;  // no unusual byte before equals (a trimmed tab may make this false needlessly)
};

// The next logical line from *pos, split as the INI reader splits it: blanks and line ends before it
// skipped, comment lines (";" first) skipped; the line ends at a "\n", "\r" or ";" outside quotes ('"'
// toggles quoting, so a quoted line end does not end it), and "\\" takes the byte after it (and a
// "\r\n" or "\n\r" pair) along. False at the end of the text.
bool nextIniLine(const char* data, qsizetype size, qsizetype* pos, IniLine* line) {
  qsizetype begin = *pos;
  while (begin < size && (iniClass(data[begin]) & kIniSpace)) ++begin;
#if FRAMEPORT_INI_SSE2
  // Most lines of a rules file are "key=value" of ordinary bytes, ending within 32 bytes: when the first
  // two special bytes there are "=" and "\n", that is the line.
  if (begin + 32 <= size) {
    unsigned special[2], unusual[2];
    classifySixteen(data + begin, &special[0], &unusual[0]);
    classifySixteen(data + begin + 16, &special[1], &unusual[1]);
    const uint32_t specials = special[0] | special[1] << 16, unusuals = unusual[0] | unusual[1] << 16;
    if (specials != 0) {
      const int equalsAt = lowestBit(specials);
      const uint32_t after = specials & (specials - 1);
      if (after != 0 && data[begin + equalsAt] == '=' && data[begin + lowestBit(after)] == '\n') {
        const qsizetype end = begin + lowestBit(after);
        *pos = end;
        line->begin = begin;
        line->end = end;
        line->equals = begin + equalsAt;
        line->plainKey = !(unusuals & ((1u << equalsAt) - 1));
        return true;
      }
    }
  }
#endif
  qsizetype equals = -1;
  bool quoted = false;
  uint8_t seen = 0, seenBeforeEquals = kIniUnusual;
  qsizetype i = begin;
  while (i < size) {
    i = skipOrdinaryBytes(data, size, i, &seen);
    if (i == size) break;
    const char c = data[i++];
    if (c == '=') {
      if (!quoted && equals < 0) {
        equals = i - 1;
        seenBeforeEquals = seen;
      }
    } else if (c == '\n' || c == '\r') {
      seen |= kIniUnusual;
      if (i == begin + 1) {
        ++begin;
      } else if (!quoted) {
        --i;
        break;
      }
    } else if (c == '\\') {
      seen |= kIniUnusual;
      if (i < size) {
        const char escaped = data[i++];
        if (i < size && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n'))) ++i;
      }
    } else if (c == '"') {
      quoted = !quoted;
    } else if (i == begin + 1) {  // ';' opening the line: a comment up to the next line end
      seen = 0;
      while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
      while (i < size && (iniClass(data[i]) & kIniSpace)) ++i;
      begin = i;
    } else if (!quoted) {  // ';' inside a line ends it; the rest is a comment
      --i;
      break;
    }
  }
  *pos = i;
  line->begin = begin;
  line->end = i;
  line->equals = equals;
  line->plainKey = !(seenBeforeEquals & kIniUnusual);
  return i > begin;
}

// A group name or key as the INI reader decodes it: "\\" reads as "/", "%XX" and "%UXXXX" (hex, as the
// library's number parser takes it) as that character, every other byte as its Latin-1 character.
QString decodeIniKey(const char* data, qsizetype from, qsizetype to) {
  QString out;
  out.reserve(static_cast<int>(to - from));
  for (qsizetype i = from; i < to;) {
    const uint8_t c = static_cast<uint8_t>(data[i]);
    if (c == '\\') {
      out += QLatin1Char('/');
      ++i;
      continue;
    }
    if (c != '%' || i == to - 1) {
      out += QChar(c);
      ++i;
      continue;
    }
    qsizetype first = i + 1;
    int digits = 2;
    if (data[first] == 'U') {
      ++first;
      digits = 4;
    }
    // The library reads the digits as an int ("-1" included) and keeps its low 16 bits.
    bool ok = false;
    const int code = first + digits > to ? 0 : QByteArray(data + first, digits).toInt(&ok, 16);
    if (!ok) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    out += QChar(static_cast<ushort>(code));
    i = first + digits;
  }
  return out;
}


bool isIniBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

enum IniGroup { kOtherGroup = -1, kLevel0 = 0, kLevel1 = 1, kWebExtension = 2 };

IniGroup groupOfHeader(const char* data, const IniLine& line) {
  // "[name]" up to the first "]" of the line; a line without one names the group by the rest of it.
  const char* close = static_cast<const char*>(
      std::memchr(data + line.begin, ']', static_cast<size_t>(line.end - line.begin)));
  qsizetype from = line.begin + 1, to = close ? close - data : line.end;
  while (from < to && isIniBlank(data[from])) ++from;
  while (to > from && isIniBlank(data[to - 1])) --to;
  const QString name = decodeIniKey(data, from, to);
  if (name == QLatin1String("level0")) return kLevel0;
  if (name == QLatin1String("level1")) return kLevel1;
  if (name == QLatin1String("webextesion")) return kWebExtension;
  return kOtherGroup;
}

// Reads the lines of iniText into the rules of the groups "level0" and "level1" (in file order: every rule
// of a group has the group's level, and a pattern written twice keeps its first place in the table, so
// the listing order of the settings library changes no match) and the keys of "webextesion".
void readIniGroups(const QByteArray& iniText, HostRuleList* rules, QStringList* webExtensionKeys) {
  const char* const data = iniText.constData();
  const qsizetype size = iniText.size();
  IniGroup group = kOtherGroup;
  qsizetype pos = 0;
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) pos = 3;  // UTF-8 byte-order mark
  // Room for the rules as the text takes them: a plain "key=1" line of n bytes becomes a rule of n + 1
  // (a rule more on a few short lines grows the room).
  rules->reserveBytes(size + size / 4);
  HostRuleList lowRisk;      // low-risk rules, once a trusted one followed one: they follow all trusted ones
  bool lowRiskApart = false;
  bool sawLowRisk = false;
  IniLine line;
  while (nextIniLine(data, size, &pos, &line)) {
    if (data[line.begin] == '[') {
      group = groupOfHeader(data, line);
      continue;
    }
    if (group == kOtherGroup || line.equals < 0) continue;
    qsizetype keyEnd = line.equals;
    while (keyEnd > line.begin && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t')) --keyEnd;
    if (group == kWebExtension) {
      webExtensionKeys->append(line.plainKey ? QString::fromLatin1(data + line.begin, static_cast<int>(keyEnd - line.begin))
                                             : decodeIniKey(data, line.begin, keyEnd));
      continue;
    }
    if (group == kLevel0 && sawLowRisk && !lowRiskApart) {
      HostRuleList trusted;
      for (auto it = rules->begin(); it != rules->end(); ++it) (it.rule().level == 0 ? trusted : lowRisk).append(it.rule());
      *rules = std::move(trusted);
      lowRiskApart = true;
    }
    HostRuleList* into = group == kLevel1 && lowRiskApart ? &lowRisk : rules;
    sawLowRisk = sawLowRisk || group == kLevel1;
    // A plain key begins after the blanks the reader skips and ends before the ones it trims: lower-casing
    // is all that is left.
    if (line.plainKey) {
      if (keyEnd > line.begin) into->appendLowerAscii(data + line.begin, static_cast<int>(keyEnd - line.begin), group);
      continue;
    }
    const QString pattern = decodeIniKey(data, line.begin, keyEnd).toLower().trimmed();
    if (!pattern.isEmpty()) into->append(pattern, group);
  }
  rules->append(lowRisk);
  rules->squeeze();
}

}  // namespace

BlockHostRules parseBlockHostRules(const QByteArray& iniText) {
  BlockHostRules rules;
  QStringList hosts;
  readIniGroups(iniText, &rules.hostRules, &hosts);
  // The web-extension hosts as the settings library lists them: sorted by UTF-16 code unit, each once.
  std::sort(hosts.begin(), hosts.end());
  hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
  rules.webExtensionHosts = std::move(hosts);
  return rules;
}

BlockHostRules loadBlockHostRulesFrom(const QString& path, qsizetype maxFileBytes) {
  QByteArray bytes;
  qsizetype signedLength = 0;
  // Nothing of a file is read as rules, nor decides how much room its rules get, before it verifies.
  if (!readRulesFile(path, maxFileBytes, &bytes) || !verifyIniBytes(path, bytes, &signedLength)) return {};
  BlockHostRules rules = parseBlockHostRules(QByteArray::fromRawData(bytes.constData(), static_cast<int>(signedLength)));
  rules.hostRules.buildTable();
  // An empty key would let every URL without a host pass as a web-extension host.
  rules.webExtensionHosts.erase(std::remove_if(rules.webExtensionHosts.begin(), rules.webExtensionHosts.end(),
                                               [](const QString& host) { return host.trimmed().isEmpty(); }),
                                rules.webExtensionHosts.end());
  return rules;
}

BlockHostRules loadBlockHostRules() {
  const QString folder = xrt::pluginconfig::getPluginPath(QStringLiteral("xblockhost"), QString());
  if (folder.isEmpty()) return {};
  return loadBlockHostRulesFrom(QDir(folder).absoluteFilePath(QStringLiteral("xblockhost.ini")));
}
