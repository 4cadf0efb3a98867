// Where the signature of a rules file is: shared by the library's verification and the signing tool.
#pragma once

#include <QByteArray>

// The signature text is exactly this long (hex of an RSA-2048 signature).
constexpr int kRulesSignatureLength = 512;

struct RulesSignature {
  qsizetype lineStart = -1;  // offset of the signature line; the signed bytes are [0, lineStart]
  QByteArray signature;      // the signature text, trimmed
};

// Walks the lines ("\n"-separated) from the last to the first; the first line whose trimmed text is
// ";" followed by 512 bytes (trimmed) is the signature line, at its own offset (a later line that merely
// repeats its text must not move it). False when no line qualifies.
inline bool findRulesSignature(const QByteArray& bytes, RulesSignature* found) {
  qsizetype end = bytes.size();  // one past the current line's last byte
  while (end >= 0) {
    const qsizetype newline = end > 0 ? bytes.lastIndexOf('\n', end - 1) : -1;
    const qsizetype begin = newline + 1;
    const QByteArray line = QByteArray::fromRawData(bytes.constData() + begin, static_cast<int>(end - begin));
    const QByteArray text = line.trimmed();
    if (text.startsWith(';')) {
      const QByteArray signature = text.mid(1).trimmed();
      if (signature.size() == kRulesSignatureLength) {
        found->lineStart = begin;
        found->signature = QByteArray(signature.constData(), signature.size());
        return true;
      }
    }
    if (newline < 0) break;
    end = newline;
  }
  return false;
}
