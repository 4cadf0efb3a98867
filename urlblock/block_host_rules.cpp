#include "urlblock/block_host_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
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

void appendPatterns(QSettings& ini, const QString& group, int level, HostRuleList* rules) {
  ini.beginGroup(group);
  for (const QString& key : ini.allKeys()) {
    const QString pattern = key.toLower().trimmed();
    if (!pattern.isEmpty()) rules->append(qMakePair(pattern, level));
  }
  ini.endGroup();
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

BlockHostRules parseBlockHostRulesWithSettings(const QByteArray& iniText) {
  // The INI reader wants a file; a private temporary copy of the verified bytes keeps anyone from
  // swapping what it reads.
  BlockHostRules rules;
  QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/xblockhost-XXXXXX.ini"));
  if (!copy.open() || copy.write(iniText) != iniText.size() || !copy.flush()) return rules;
  QSettings ini(copy.fileName(), QSettings::IniFormat);
  appendPatterns(ini, QStringLiteral("level0"), 0, &rules.hostRules);
  appendPatterns(ini, QStringLiteral("level1"), 1, &rules.hostRules);
  ini.beginGroup(QStringLiteral("webextesion"));
  rules.webExtensionHosts = ini.allKeys();
  ini.endGroup();
  return rules;
}

namespace {

// Bytes after which the settings library's INI reader does more than split "key=value" lines: escapes,
// quotes, continuation lines, sub-keys, comments inside a line, non-ASCII text.
bool isPlainIniByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x20 && u < 0x7F && c != '\\' && c != '"' && c != '%' && c != '/' && c != ';' && c != '#';
}

// Reads the rules of a plain INI text exactly as the settings library would: keys trimmed, one entry per
// distinct key and group, keys listed in the library's (sorted) order. False when the text uses anything
// beyond plain "[group]" and "key=value" lines, comment lines and blank lines.
bool parsePlainIni(const QByteArray& text, BlockHostRules* rules) {
  enum Group { Other, Level0, Level1, WebExtension };
  // Keys as views into text; plain text is ASCII, where byte order is the library's key order.
  std::vector<std::string_view> keys[4];
  Group group = Other;
  const char* const data = text.constData();
  const qsizetype size = text.size();
  for (qsizetype begin = 0; begin < size;) {
    qsizetype end = text.indexOf('\n', begin);
    if (end < 0) end = size;
    qsizetype first = begin, last = end;
    while (first < last && (data[first] == ' ' || data[first] == '\t' || data[first] == '\r')) ++first;
    while (last > first && (data[last - 1] == ' ' || data[last - 1] == '\t' || data[last - 1] == '\r')) --last;
    begin = end + 1;
    if (first == last) continue;
    if (data[first] == ';') {
      // The library ends a comment at a lone "\r" too, and reads what follows as another line.
      if (std::memchr(data + first, '\r', static_cast<size_t>(last - first))) return false;
      continue;
    }
    qsizetype equals = -1;
    for (qsizetype i = first; i < last; ++i) {
      if (data[i] == '=' && equals < 0) equals = i;
      if (data[i] != '\t' && !isPlainIniByte(data[i])) return false;
    }
    if (data[first] == '[') {
      if (data[last - 1] != ']') return false;
      const std::string_view name(data + first + 1, static_cast<size_t>(last - first - 2));
      for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
      }
      group = name == "level0" ? Level0 : name == "level1" ? Level1 : name == "webextesion" ? WebExtension : Other;
      continue;
    }
    if (equals < 0) return false;
    qsizetype keyEnd = equals;
    while (keyEnd > first && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t')) --keyEnd;
    if (group == Other) continue;
    // An empty key is a key too: the library lists it (as "") among the group's keys.
    keys[group].emplace_back(data + first, static_cast<size_t>(keyEnd - first));
  }
  for (auto& list : keys) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  rules->hostRules.reserve(static_cast<int>(keys[Level0].size() + keys[Level1].size()));
  for (int level : {0, 1}) {
    for (std::string_view key : keys[level == 0 ? Level0 : Level1]) {
      if (key.empty()) continue;
      // Plain keys are printable ASCII already trimmed of blanks and tabs: lower-casing is all that is left.
      QString pattern(static_cast<int>(key.size()), Qt::Uninitialized);
      QChar* out = pattern.data();
      for (char c : key) *out++ = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
      rules->hostRules.append(qMakePair(std::move(pattern), level));
    }
  }
  for (std::string_view key : keys[WebExtension]) {
    rules->webExtensionHosts.append(QString::fromLatin1(key.data(), static_cast<int>(key.size())));
  }
  return true;
}

}  // namespace

BlockHostRules parseBlockHostRules(const QByteArray& iniText) {
  BlockHostRules rules;
  if (parsePlainIni(iniText, &rules)) return rules;
  return parseBlockHostRulesWithSettings(iniText);
}

BlockHostRules loadBlockHostRulesFrom(const QString& path) {
  QByteArray bytes;
  qsizetype signedLength = 0;
  if (!readWholeFile(path, &bytes) || !verifyIniBytes(path, bytes, &signedLength)) return {};
  return parseBlockHostRules(bytes.left(static_cast<int>(signedLength)));
}

BlockHostRules loadBlockHostRules() {
  const QString folder = xrt::pluginconfig::getPluginPath(QStringLiteral("xblockhost"), QString());
  if (folder.isEmpty()) return {};
  return loadBlockHostRulesFrom(QDir(folder).absoluteFilePath(QStringLiteral("xblockhost.ini")));
}
