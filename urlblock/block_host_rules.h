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

// Locates, verifies and reads the file of the plug-in "xblockhost"; empty lists when it is missing or
// does not verify.
BlockHostRules loadBlockHostRules();
// Verifies and reads the file at path. The bytes are read once: the rules come from the very bytes
// whose signature verified.
BlockHostRules loadBlockHostRulesFrom(const QString& path);
// True when the file's signature verifies.
bool verifyIniFile(const QString& path);

// Verifies bytes read from path (path is only named in the log). On success *signedLength is the offset
// of the signature line: the rules are the bytes before it.
bool verifyIniBytes(const QString& path, const QByteArray& bytes, qsizetype* signedLength);
// The rules of an INI text (what precedes the signature line). Plain texts are read directly; anything
// else goes through the settings library's INI reader, which both give the same answer for.
BlockHostRules parseBlockHostRules(const QByteArray& iniText);
BlockHostRules parseBlockHostRulesWithSettings(const QByteArray& iniText);
// The trusted key's text, built from the scrambled bytes.
QByteArray rulesPublicKeyText();
