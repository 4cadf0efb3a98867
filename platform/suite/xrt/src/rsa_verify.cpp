// RSA signature check of the rules files: PKCS#1 v1.5 with SHA-256 (scheme in xrt.h), OpenSSL 3 EVP.
#include <memory>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "xrt.h"

namespace {

// Strict hex decoding: even length, hex digits only.
bool decodeHex(const QByteArray& text, QByteArray* bytes) {
  if (text.isEmpty() || text.size() % 2 != 0) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  *bytes = QByteArray::fromHex(text);
  return bytes->size() == text.size() / 2;
}

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

namespace xrt::xcodec {

bool XRSAVerifyFile(const QByteArray& publicKey, const QByteArray& digest, const QByteArray& signature) {
  QByteArray der;
  QByteArray sig;
  if (!decodeHex(publicKey, &der) || !decodeHex(signature, &sig)) return false;

  const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
  std::unique_ptr<EVP_PKEY, PkeyFree> key(d2i_PUBKEY(nullptr, &cursor, long(der.size())));
  // The whole text must be the key: no trailing bytes.
  if (!key || cursor != reinterpret_cast<const unsigned char*>(der.constData()) + der.size()) return false;
  if (!EVP_PKEY_is_a(key.get(), "RSA") || EVP_PKEY_get_bits(key.get()) < 2048) return false;

  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* keyCtx = nullptr;
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), &keyCtx, EVP_sha256(), nullptr, key.get()) != 1) return false;
  if (EVP_PKEY_CTX_set_rsa_padding(keyCtx, RSA_PKCS1_PADDING) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                          reinterpret_cast<const unsigned char*>(digest.constData()),
                          size_t(digest.size())) == 1;
}

}  // namespace xrt::xcodec
