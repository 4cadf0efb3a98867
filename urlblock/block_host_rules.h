// The signed rules file "xblockhost.ini": trusted and low-risk host patterns and the hosts web-shape
// containers may show, verified with the trusted RSA key before any of it is used.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "urlblock/host_rule_index.h"

struct BlockHostRules {
  QStringList webExtensionHosts;
  HostRuleList hostRules;  // "level0" patterns (level 0), then "level1" patterns (level 1)
};

// The largest rules file that is read: far beyond any real one (100 000 rules take 3 MB). A larger file
// is refused, with a log line, before any of it is read.
constexpr qsizetype kRulesFileMaxBytes = qsizetype(64) << 20;

// Locates, verifies and reads the file of the plug-in "xblockhost"; empty lists when it is missing or
// does not verify.
BlockHostRules loadBlockHostRules();
// Verifies and reads the file at path. The bytes are read once and parsed in memory, and only after
// they verified: the rules come from the very bytes whose signature verified. Keys of "webextesion"
// that name no host (empty or blank) are left out.
BlockHostRules loadBlockHostRulesFrom(const QString& path, qsizetype maxFileBytes = kRulesFileMaxBytes);
// True when the file's signature verifies (a file above kRulesFileMaxBytes does not).
bool verifyIniFile(const QString& path);

// Verifies bytes read from path (path is only named in the log). On success *signedLength is the offset
// of the signature line: the rules are the bytes before it.
bool verifyIniBytes(const QString& path, const QByteArray& bytes, qsizetype* signedLength);
// The rules of an INI text (what precedes the signature line), read as the settings library's INI reader
// reads the file (Qt's QSettings::IniFormat on this platform): line splitting with quotes, escapes and
// comments, "%XX"/"%UXXXX" and "\\" in group names and keys, Latin-1 keys, a UTF-8 byte-order mark,
// repeated groups merged. The host rules keep the file's order within each level (a key written twice
// is there twice; the index keeps its first place): no match depends on the order within a level. The
// web-extension hosts are listed as the settings library lists them, sorted and each once.
BlockHostRules parseBlockHostRules(const QByteArray& iniText);
// The trusted key's text, built from the scrambled bytes.
QByteArray rulesPublicKeyText();
