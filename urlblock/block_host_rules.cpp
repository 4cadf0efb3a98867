#include "urlblock/block_host_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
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

namespace {

// The signature line of bytes read from path, or false (with the log line when there is none).
bool locateSignature(const QString& path, const QByteArray& bytes, RulesSignature* signature) {
  if (bytes.size() < kRulesSignatureLength) return false;
  if (findRulesSignature(bytes, signature)) return true;
  const std::wstring where = L"`anonymous-namespace'::verifyIniFile";
  const std::wstring file = path.toStdWString();
  FRAMEPORT_LOG_INFO(where.c_str(), L"failed to verify ini file: %s, no valid signature found",
                     file.c_str());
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
  return readWholeFile(path, &bytes) && verifyIniBytes(path, bytes, &signedLength);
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
  qsizetype equals = -1;
  bool quoted = false;
  uint8_t seen = 0, seenBeforeEquals = kIniUnusual;
  qsizetype i = begin;
  while (i < size) {
    uint8_t cls = 0;
    while (i < size && !((cls = iniClass(data[i])) & kIniSpecial)) {
      seen |= cls;
      ++i;
    }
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

// One key of a group: plain bytes of the text, or a decoded key. A plain key decodes to itself and needs
// no Unicode case or blank rules: printable ASCII without "\\" and "%" (the line reader tells). Keys of
// real rules files are all plain.
struct IniKey {
  uint32_t at;   // plain: offset of its bytes in the text; decoded: index into the decoded keys
  int32_t size;  // plain: byte count; -1 for a decoded key
};

class IniKeyList {
 public:
  void add(const char* data, qsizetype from, qsizetype to, bool plain) {
    text_ = data;
    if (plain) {
      keys_.push_back(IniKey{static_cast<uint32_t>(from), static_cast<int32_t>(to - from)});
    } else {
      keys_.push_back(IniKey{static_cast<uint32_t>(decoded_.size()), -1});
      decoded_.push_back(decodeIniKey(data, from, to));
    }
  }

  void reserve(size_t n) { keys_.reserve(n); }

  // The library's listing: sorted by UTF-16 code unit, each key once.
  void sortUnique() {
    if (decoded_.empty()) {
      sortPlainUnique();
      return;
    }
    std::sort(keys_.begin(), keys_.end(), [this](const IniKey& a, const IniKey& b) { return compare(a, b) < 0; });
    keys_.erase(std::unique(keys_.begin(), keys_.end(), [this](const IniKey& a, const IniKey& b) {
                  return compare(a, b) == 0;
                }),
                keys_.end());
  }

  const std::vector<IniKey>& keys() const { return keys_; }
  static bool isDecoded(const IniKey& key) { return key.size < 0; }
  const QString& decoded(const IniKey& key) const { return decoded_[key.at]; }
  const char* bytes(const IniKey& key) const { return text_ + key.at; }
  size_t size() const { return keys_.size(); }
  // The characters of the keys (decoded ones as decoded): room enough for their patterns.
  int characters() const {
    int total = 0;
    for (const IniKey& key : keys_) total += length(key);
    return total;
  }

 private:
  int length(const IniKey& k) const { return isDecoded(k) ? decoded(k).size() : k.size; }
  ushort unit(const IniKey& k, int i) const {
    return isDecoded(k) ? decoded(k).at(i).unicode() : static_cast<uint8_t>(bytes(k)[i]);
  }
  int compare(const IniKey& a, const IniKey& b) const {
    const int n = std::min(length(a), length(b));
    for (int i = 0; i < n; ++i) {
      const ushort x = unit(a, i), y = unit(b, i);
      if (x != y) return x < y ? -1 : 1;
    }
    return length(a) - length(b);
  }

  // Eight bytes of a plain key from offset on, big-endian and zero-padded (plain keys hold no zero byte,
  // so a key that ends sooner orders first).
  uint64_t wordAt(const IniKey& key, int offset) const {
    const char* text = bytes(key);
    if (offset + 8 <= key.size) return qFromBigEndian<quint64>(text + offset);
    uint64_t word = 0;
    for (int b = offset; b < offset + 8; ++b) word = word << 8 | (b < key.size ? static_cast<uint8_t>(text[b]) : 0u);
    return word;
  }
  int comparePlain(const IniKey& a, const IniKey& b, int from) const {
    for (int offset = from; offset < a.size || offset < b.size; offset += 8) {
      const uint64_t x = wordAt(a, offset), y = wordAt(b, offset);
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }

  // Plain keys are ASCII, where byte order is code unit order. A file holds up to some 100 000 keys that
  // share long beginnings, where comparison sorts spend most of their time in compares: the keys are
  // ordered by their first eight bytes with a radix sort (in place, beside one scratch list: memory that
  // a first load touches is paid for page by page), and only the short runs that share those are compared
  // further.
  void sortPlainUnique() {
    const size_t n = keys_.size();
    if (n < 2) return;
    const auto byteOf = [this](const IniKey& key, int b) {
      return b < key.size ? static_cast<uint8_t>(bytes(key)[b]) : uint8_t{0};
    };
    // The counts of all eight bytes in one pass; a byte that all keys share needs no pass of its own.
    std::vector<uint32_t> counts(8 * 256, 0);
    for (const IniKey& key : keys_) {
      for (int b = 0; b < 8; ++b) ++counts[b * 256 + byteOf(key, b)];
    }
    std::vector<IniKey> scratch;
    for (int b = 7; b >= 0; --b) {
      uint32_t* count = counts.data() + b * 256;
      if (std::any_of(count, count + 256, [n](uint32_t c) { return c == n; })) continue;
      uint32_t start = 0;
      for (int d = 0; d < 256; ++d) start += std::exchange(count[d], start);
      scratch.resize(n);
      for (const IniKey& key : keys_) scratch[count[byteOf(key, b)]++] = key;
      keys_.swap(scratch);
    }
    // Runs of equal first eight bytes, each put in order of the rest (insertion sort: runs are short) and
    // compacted to one entry per key.
    size_t out = 0;
    for (size_t begin = 0; begin < n;) {
      const uint64_t prefix = wordAt(keys_[begin], 0);
      size_t end = begin + 1;
      while (end < n && wordAt(keys_[end], 0) == prefix) ++end;
      const size_t runStart = out;
      for (size_t i = begin; i < end; ++i) {
        const IniKey key = keys_[i];
        size_t at = out;
        int order = 1;
        while (at > runStart && (order = comparePlain(key, keys_[at - 1], 8)) < 0) --at;
        if (at > runStart && order == 0) continue;  // already listed
        std::move_backward(keys_.begin() + static_cast<std::ptrdiff_t>(at),
                           keys_.begin() + static_cast<std::ptrdiff_t>(out),
                           keys_.begin() + static_cast<std::ptrdiff_t>(out + 1));
        keys_[at] = key;
        ++out;
      }
      begin = end;
    }
    keys_.resize(out);
  }

  const char* text_ = nullptr;
  std::vector<IniKey> keys_;
  std::vector<QString> decoded_;
};

// The patterns of a level group: each key in lower case and trimmed, empty ones left out.
void appendPatterns(const IniKeyList& list, int level, HostRuleList* rules) {
  for (const IniKey& key : list.keys()) {
    if (IniKeyList::isDecoded(key)) {
      const QString pattern = list.decoded(key).toLower().trimmed();
      if (!pattern.isEmpty()) rules->append(pattern, level);
      continue;
    }
    // A plain key begins after the blanks the reader skips and ends before the ones it trims: lower-casing
    // is all that is left.
    if (key.size == 0) continue;
    QChar* out = rules->appendUninitialized(key.size, level);
    const char* bytes = list.bytes(key);
    for (int i = 0; i < key.size; ++i) {
      const char c = bytes[i];
      out[i] = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
  }
}

}  // namespace

namespace {

// Gathers the keys of the groups "level0", "level1" and "webextesion" line by line (plain keys stay views
// into iniText).
void readIniGroups(const QByteArray& iniText, IniKeyList groups[3]) {
  const char* const data = iniText.constData();
  const qsizetype size = iniText.size();
  IniGroup group = kOtherGroup;
  qsizetype pos = 0;
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) pos = 3;  // UTF-8 byte-order mark
  // Room for a key per line in each group, so that large files do not grow the lists step by step.
  size_t lines = 1;
  for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(data + size - p))));
       ++p) {
    ++lines;
  }
  for (int g = 0; g < 3; ++g) groups[g].reserve(lines);
  IniLine line;
  while (nextIniLine(data, size, &pos, &line)) {
    if (data[line.begin] == '[') {
      group = groupOfHeader(data, line);
      continue;
    }
    if (group == kOtherGroup || line.equals < 0) continue;
    qsizetype keyEnd = line.equals;
    while (keyEnd > line.begin && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t')) --keyEnd;
    groups[group].add(data, line.begin, keyEnd, line.plainKey);
  }
}

// The patterns of a level group; room is made for room more rules and characters after them.
HostRuleList patternsOf(IniKeyList& keys, int level, int roomRules = 0, int roomCharacters = 0) {
  keys.sortUnique();
  HostRuleList patterns;
  patterns.reserve(static_cast<int>(keys.size()) + roomRules, keys.characters() + roomCharacters);
  appendPatterns(keys, level, &patterns);
  return patterns;
}

QStringList hostsOf(IniKeyList& keys) {
  keys.sortUnique();
  QStringList hosts;
  for (const IniKey& key : keys.keys()) {
    hosts.append(IniKeyList::isDecoded(key) ? keys.decoded(key) : QString::fromLatin1(keys.bytes(key), key.size));
  }
  return hosts;
}

// Runs work on a thread of its own, or here when no thread can be had; join() waits for it.
class AsideWork {
 public:
  template <typename Work>
  explicit AsideWork(Work work) {
    try {
      thread_ = std::thread(work);
    } catch (const std::system_error&) {
      work();
    }
  }
  ~AsideWork() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace

BlockHostRules parseBlockHostRules(const QByteArray& iniText) {
  IniKeyList groups[3];
  readIniGroups(iniText, groups);
  BlockHostRules rules;
  rules.hostRules =
      patternsOf(groups[kLevel0], 0, static_cast<int>(groups[kLevel1].size()), groups[kLevel1].characters());
  groups[kLevel1].sortUnique();
  appendPatterns(groups[kLevel1], 1, &rules.hostRules);
  rules.webExtensionHosts = hostsOf(groups[kWebExtension]);
  return rules;
}

BlockHostRules loadBlockHostRulesFrom(const QString& path) {
  QByteArray bytes;
  RulesSignature signature;
  if (!readWholeFile(path, &bytes) || !locateSignature(path, bytes, &signature)) return {};
  const QByteArray text = QByteArray::fromRawData(bytes.constData(), static_cast<int>(signature.lineStart));
  BlockHostRules rules;
  QByteArray digest;
  constexpr qsizetype kWorkAsideFrom = 256 << 10;
  if (bytes.size() < kWorkAsideFrom) {
    rules = parseBlockHostRules(text);
    rules.hostRules.buildTable();
    digest = signedDigest(bytes, signature);
  } else {
    // A large file: hashing it takes about as long as reading its rules, and each level's patterns sort and
    // index apart; the three run at once on the same bytes in memory, and the rules are dropped unless
    // the signature verifies.
    AsideWork hasher([&] { digest = signedDigest(bytes, signature); });
    IniKeyList groups[3];
    readIniGroups(text, groups);
    HostRuleList lowRisk;
    // Known before the worker sorts them (duplicates included): room for the low-risk rules after the
    // trusted ones (their text is joined in, not copied).
    const int lowRiskRules = static_cast<int>(groups[kLevel1].size());
    AsideWork level1([&] {
      lowRisk = patternsOf(groups[kLevel1], 1);
      lowRisk.buildTable();
    });
    rules.hostRules = patternsOf(groups[kLevel0], 0, lowRiskRules);
    rules.hostRules.buildTable();
    rules.webExtensionHosts = hostsOf(groups[kWebExtension]);
    level1.join();
    rules.hostRules.append(lowRisk);
    hasher.join();
  }
  if (!signatureVerifies(digest, signature)) return {};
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
