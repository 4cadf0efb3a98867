// The whole load of a rules file over any bytes written as the file: the size limit, the search for the
// signature line, the digest and the signature check (the rules' own reading has a target of its own).
// Rules come back only from a file whose signature verifies, and they are the reading of exactly the
// bytes before its signature line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "urlblock/block_host_rules.h"

namespace {

// A limit below libFuzzer's longer inputs, so that the refusal of a file too large is reached too.
constexpr qsizetype kFuzzFileLimit = 2048;

QTemporaryDir* folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const QString path = folder->filePath(QStringLiteral("xblockhost.ini"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
  file.close();
  const BlockHostRules rules = loadBlockHostRulesFrom(path, kFuzzFileLimit);
  qsizetype signedLength = 0;
  const bool verifies = bytes.size() <= kFuzzFileLimit && verifyIniBytes(path, bytes, &signedLength);
  if (!rules.hostRules.isEmpty() || !rules.webExtensionHosts.isEmpty()) {
    if (!verifies) {
      std::fprintf(stderr, "rules came from a file that does not verify\n");
      std::abort();
    }
    const BlockHostRules read = parseBlockHostRules(bytes.left(static_cast<int>(signedLength)));
    if (read.hostRules != rules.hostRules) {
      std::fprintf(stderr, "the rules are not the reading of the signed bytes\n");
      std::abort();
    }
  }
  return 0;
}
