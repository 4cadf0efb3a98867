#include "urlblock/block_host_rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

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

void appendPatterns(QSettings& ini, const QString& group, int level, QList<QPair<QString, int>>* rules) {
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

BlockHostRules parseBlockHostRules(const QByteArray& iniText) {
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
