// fp_rules_sign: signs a URL block rules file ("xblockhost.ini") and turns a public key into the forms
// the library holds.
//
//   fp_rules_sign sign <private-key.pem> <rules.ini> <signed.ini>
//       Appends the signature line: ";" + hex of the RSA (PKCS#1 v1.5, SHA-256) signature of the
//       lower-case hex MD5 of every byte before the line and its ";". A signature line already in the
//       input is dropped with everything after it, so a signed file can be edited and signed again.
//   fp_rules_sign key-text <public-key>
//       Prints the key text the runtime check takes (hex of the key's DER, 588 characters).
//   fp_rules_sign embed-key <public-key> <out.cpp>
//       Writes the scrambled key bytes the library is built with.
//
// <public-key> is a PEM or DER RSA-2048 public key, or its key text.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <random>

#include "urlblock/rules_key_scramble.h"
#include "urlblock/rules_signature.h"

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

int fail(const char* what, const QByteArray& detail = QByteArray()) {
  std::fprintf(stderr, "fp_rules_sign: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", detail.constData());
  return 1;
}

bool readFile(const char* path, QByteArray* bytes) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  *bytes = file.readAll();
  return file.error() == QFileDevice::NoError;
}

bool writeFile(const char* path, const QByteArray& bytes) {
  QSaveFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool isRsa2048(EVP_PKEY* key) { return EVP_PKEY_base_id(key) == EVP_PKEY_RSA && EVP_PKEY_bits(key) == 2048; }

// The key text (hex of the SubjectPublicKeyInfo DER) of a PEM, DER or key-text public key.
bool publicKeyText(const QByteArray& input, QByteArray* text) {
  QByteArray der;
  const QByteArray trimmed = input.trimmed();
  if (trimmed.size() == static_cast<int>(kRulesPublicKeyTextLength) &&
      QByteArray::fromHex(trimmed).toHex() == trimmed.toLower()) {
    der = QByteArray::fromHex(trimmed);
  } else if (input.contains("-----BEGIN")) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(input.constData(), input.size()), BIO_free);
    Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) return false;
    unsigned char* out = nullptr;
    const int length = i2d_PUBKEY(key.get(), &out);
    if (length <= 0) return false;
    der = QByteArray(reinterpret_cast<const char*>(out), length);
    OPENSSL_free(out);
  } else {
    der = input;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
  Pkey key(d2i_PUBKEY(nullptr, &p, der.size()));
  if (!key || !isRsa2048(key.get())) return false;
  *text = der.toHex();
  return text->size() == static_cast<int>(kRulesPublicKeyTextLength);
}

int sign(const char* keyPath, const char* inPath, const char* outPath) {
  QByteArray pem;
  if (!readFile(keyPath, &pem)) return fail("cannot read the private key", keyPath);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), BIO_free);
  Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key || !isRsa2048(key.get())) return fail("not an RSA-2048 private key", keyPath);

  QByteArray rules;
  if (!readFile(inPath, &rules)) return fail("cannot read the rules file", inPath);
  RulesSignature existing;
  if (findRulesSignature(rules, &existing)) {
    std::fprintf(stderr, "fp_rules_sign: replacing the signature line of %s\n", inPath);
    rules.truncate(static_cast<int>(existing.lineStart));
  }
  if (!rules.isEmpty() && !rules.endsWith('\n')) rules.append('\n');

  const QByteArray digest = QCryptographicHash::hash(rules + ';', QCryptographicHash::Md5).toHex();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(digest.constData()),
                     digest.size()) != 1) {
    return fail("signing failed");
  }
  QByteArray signature(static_cast<int>(length), '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(digest.constData()), digest.size()) != 1) {
    return fail("signing failed");
  }
  signature.truncate(static_cast<int>(length));
  const QByteArray text = signature.toHex();
  if (text.size() != kRulesSignatureLength) return fail("unexpected signature length");
  if (!writeFile(outPath, rules + ';' + text + '\n')) return fail("cannot write", outPath);
  return 0;
}

int keyText(const char* keyPath) {
  QByteArray input, text;
  if (!readFile(keyPath, &input)) return fail("cannot read the public key", keyPath);
  if (!publicKeyText(input, &text)) return fail("not an RSA-2048 public key", keyPath);
  std::printf("%s\n", text.constData());
  return 0;
}

int embedKey(const char* keyPath, const char* outPath) {
  QByteArray input, text;
  if (!readFile(keyPath, &input)) return fail("cannot read the public key", keyPath);
  if (!publicKeyText(input, &text)) return fail("not an RSA-2048 public key", keyPath);
  // Salted from the key itself, so the same key always gives the same source (reproducible builds).
  std::seed_seq seed(text.constBegin(), text.constEnd());
  std::mt19937 salt(seed);
  QByteArray out =
      "// Generated by fp_rules_sign embed-key from the configured rules-file public key. Do not edit.\n"
      "#include \"urlblock/rules_key_scramble.h\"\n\n"
      "const uint8_t kRulesPublicKeyScrambled[kRulesPublicKeyTextLength] = {";
  for (int i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned digit = static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
    const uint8_t stored = rules_key_scramble::scramble(digit, salt());
    if (rules_key_scramble::unscramble(stored) != c) return fail("scrambling is not reversible");
    out += (i % 16 == 0 ? "\n    " : " ") + QByteArray::number(stored) + ',';
  }
  out += "\n};\n";
  if (!writeFile(outPath, out)) return fail("cannot write", outPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  if (command == "sign" && argc == 5) return sign(argv[2], argv[3], argv[4]);
  if (command == "key-text" && argc == 3) return keyText(argv[2]);
  if (command == "embed-key" && argc == 4) return embedKey(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: fp_rules_sign sign <private-key.pem> <rules.ini> <signed.ini>\n"
               "       fp_rules_sign key-text <public-key>\n"
               "       fp_rules_sign embed-key <public-key> <out.cpp>\n");
  return 2;
}
