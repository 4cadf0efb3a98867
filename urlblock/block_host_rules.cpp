#include "urlblock/block_host_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/log_writer.h"
#include "urlblock/rules_key_scramble.h"
#include "urlblock/rules_signature.h"
#include "xrt.h"

namespace {

bool readWholeFile(const QString& path, QByteArray* bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  *bytes = file.readAll();
  return file.error() == QFileDevice::NoError;
}

}  // namespace

QByteArray rulesPublicKeyText() {
  QByteArray text(static_cast<int>(kRulesPublicKeyTextLength), '\0');
  for (size_t i = 0; i < kRulesPublicKeyTextLength; ++i) {
    text[static_cast<int>(i)] = rules_key_scramble::unscramble(kRulesPublicKeyScrambled[i]);
  }
  return text;
}

bool verifyIniBytes(const QString& path, const QByteArray& bytes, qsizetype* signedLength) {
  if (bytes.size() < kRulesSignatureLength) return false;
  RulesSignature signature;
  if (!findRulesSignature(bytes, &signature)) {
    const std::wstring where = L"`anonymous-namespace'::verifyIniFile";
    const std::wstring file = path.toStdWString();
    logInfo(logName(), formatLogText(where.c_str(), L"failed to verify ini file: %s, no valid signature found",
                                     file.c_str()));
    return false;
  }
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromRawData(bytes.constData(), static_cast<int>(signature.lineStart + 1)),
                               QCryptographicHash::Md5)
          .toHex();
  if (!xrt::xcodec::XRSAVerifyFile(rulesPublicKeyText(), digest, signature.signature)) return false;
  *signedLength = signature.lineStart;
  return true;
}

bool verifyIniFile(const QString& path) {
  QByteArray bytes;
  qsizetype signedLength = 0;
  return readWholeFile(path, &bytes) && verifyIniBytes(path, bytes, &signedLength);
}

namespace {

// How the settings library's INI reader classes a byte while it splits lines.
enum : uint8_t { kIniSpace = 1, kIniSpecial = 2 };
struct IniByteClasses {
  uint8_t of[256] = {};
  constexpr IniByteClasses() {
    of[uint8_t('\t')] = kIniSpace;
    of[uint8_t(' ')] = kIniSpace;
    of[uint8_t('\n')] = kIniSpace | kIniSpecial;
    of[uint8_t('\r')] = kIniSpace | kIniSpecial;
    of[uint8_t('"')] = kIniSpecial;
    of[uint8_t(';')] = kIniSpecial;
    of[uint8_t('=')] = kIniSpecial;
    of[uint8_t('\\')] = kIniSpecial;
  }
};
constexpr IniByteClasses kIniBytes;

inline uint8_t iniClass(char c) { return kIniBytes.of[static_cast<uint8_t>(c)]; }

struct IniLine {
  qsizetype begin = 0;
  qsizetype end = 0;
  qsizetype equals = -1;  // the first "=" outside quotes
};

// The next logical line from *pos, split as the INI reader splits it: blanks and line ends before it
// skipped, comment lines (";" first) skipped; the line ends at a "\n", "\r" or ";" outside quotes ('"'
// toggles quoting, so a quoted line end does not end it), and "\\" takes the byte after it (and a
// "\r\n" or "\n\r" pair) along. False at the end of the text.
bool nextIniLine(const char* data, qsizetype size, qsizetype* pos, IniLine* line) {
  qsizetype begin = *pos;
  while (begin < size && (iniClass(data[begin]) & kIniSpace)) ++begin;
  qsizetype equals = -1;
  bool quoted = false;
  qsizetype i = begin;
  while (i < size) {
    while (i < size && !(iniClass(data[i]) & kIniSpecial)) ++i;
    if (i == size) break;
    const char c = data[i++];
    if (c == '=') {
      if (!quoted && equals < 0) equals = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == begin + 1) {
        ++begin;
      } else if (!quoted) {
        --i;
        break;
      }
    } else if (c == '\\') {
      if (i < size) {
        const char escaped = data[i++];
        if (i < size && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n'))) ++i;
      }
    } else if (c == '"') {
      quoted = !quoted;
    } else if (i == begin + 1) {  // ';' opening the line: a comment up to the next line end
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

// A key that decodes to itself and needs no Unicode case or blank rules: printable ASCII without "\\"
// and "%". Keys of real rules files are all plain.
bool isPlainKey(const char* data, qsizetype from, qsizetype to) {
  for (qsizetype i = from; i < to; ++i) {
    const uint8_t c = static_cast<uint8_t>(data[i]);
    if (c < 0x20 || c > 0x7E || c == '\\' || c == '%') return false;
  }
  return true;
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

// One key of a group: plain bytes of the text, or a decoded key.
struct IniKey {
  const char* bytes;
  int size;     // plain: byte count
  int decoded;  // index into the decoded keys, or -1 for plain bytes
};

class IniKeyList {
 public:
  void add(const char* data, qsizetype from, qsizetype to) {
    if (isPlainKey(data, from, to)) {
      keys_.push_back(IniKey{data + from, static_cast<int>(to - from), -1});
    } else {
      keys_.push_back(IniKey{nullptr, 0, static_cast<int>(decoded_.size())});
      decoded_.push_back(decodeIniKey(data, from, to));
    }
  }

  // The library's listing: sorted by UTF-16 code unit, each key once.
  void sortUnique() {
    if (decoded_.empty()) {
      const auto view = [](const IniKey& k) { return std::string_view(k.bytes, static_cast<size_t>(k.size)); };
      std::sort(keys_.begin(), keys_.end(), [&](const IniKey& a, const IniKey& b) { return view(a) < view(b); });
      keys_.erase(std::unique(keys_.begin(), keys_.end(),
                              [&](const IniKey& a, const IniKey& b) { return view(a) == view(b); }),
                  keys_.end());
      return;
    }
    std::sort(keys_.begin(), keys_.end(), [this](const IniKey& a, const IniKey& b) { return compare(a, b) < 0; });
    keys_.erase(std::unique(keys_.begin(), keys_.end(), [this](const IniKey& a, const IniKey& b) {
                  return compare(a, b) == 0;
                }),
                keys_.end());
  }

  const std::vector<IniKey>& keys() const { return keys_; }
  const QString& decoded(const IniKey& key) const { return decoded_[static_cast<size_t>(key.decoded)]; }
  size_t size() const { return keys_.size(); }

 private:
  int length(const IniKey& k) const { return k.decoded < 0 ? k.size : decoded(k).size(); }
  ushort unit(const IniKey& k, int i) const {
    return k.decoded < 0 ? static_cast<uint8_t>(k.bytes[i]) : decoded(k).at(i).unicode();
  }
  int compare(const IniKey& a, const IniKey& b) const {
    const int n = std::min(length(a), length(b));
    for (int i = 0; i < n; ++i) {
      const ushort x = unit(a, i), y = unit(b, i);
      if (x != y) return x < y ? -1 : 1;
    }
    return length(a) - length(b);
  }

  std::vector<IniKey> keys_;
  std::vector<QString> decoded_;
};

// The patterns of a level group: each key in lower case and trimmed, empty ones left out.
void appendPatterns(const IniKeyList& list, int level, HostRuleList* rules) {
  for (const IniKey& key : list.keys()) {
    if (key.decoded >= 0) {
      QString pattern = list.decoded(key).toLower().trimmed();
      if (!pattern.isEmpty()) rules->append(qMakePair(std::move(pattern), level));
      continue;
    }
    // A plain key begins after the blanks the reader skips and ends before the ones it trims: lower-casing
    // is all that is left.
    if (key.size == 0) continue;
    QString pattern(key.size, Qt::Uninitialized);
    QChar* out = pattern.data();
    for (int i = 0; i < key.size; ++i) {
      const char c = key.bytes[i];
      out[i] = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    rules->append(qMakePair(std::move(pattern), level));
  }
}

}  // namespace

BlockHostRules parseBlockHostRules(const QByteArray& iniText) {
  const char* const data = iniText.constData();
  const qsizetype size = iniText.size();
  IniKeyList groups[3];
  IniGroup group = kOtherGroup;
  qsizetype pos = 0;
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) pos = 3;  // UTF-8 byte-order mark
  IniLine line;
  while (nextIniLine(data, size, &pos, &line)) {
    if (data[line.begin] == '[') {
      group = groupOfHeader(data, line);
      continue;
    }
    if (group == kOtherGroup || line.equals < 0) continue;
    qsizetype keyEnd = line.equals;
    while (keyEnd > line.begin && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t')) --keyEnd;
    groups[group].add(data, line.begin, keyEnd);
  }

  BlockHostRules rules;
  for (IniKeyList& list : groups) list.sortUnique();
  rules.hostRules.reserve(static_cast<int>(groups[kLevel0].size() + groups[kLevel1].size()));
  appendPatterns(groups[kLevel0], 0, &rules.hostRules);
  appendPatterns(groups[kLevel1], 1, &rules.hostRules);
  const IniKeyList& hosts = groups[kWebExtension];
  for (const IniKey& key : hosts.keys()) {
    rules.webExtensionHosts.append(key.decoded >= 0 ? hosts.decoded(key) : QString::fromLatin1(key.bytes, key.size));
  }
  return rules;
}

BlockHostRules loadBlockHostRulesFrom(const QString& path) {
  QByteArray bytes;
  qsizetype signedLength = 0;
  if (!readWholeFile(path, &bytes) || !verifyIniBytes(path, bytes, &signedLength)) return {};
  BlockHostRules rules =
      parseBlockHostRules(QByteArray::fromRawData(bytes.constData(), static_cast<int>(signedLength)));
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
