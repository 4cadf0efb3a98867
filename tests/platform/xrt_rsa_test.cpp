// The rules-file signature check: RSASSA-PKCS1-v1_5 / SHA-256 over the digest text, hex key and
// signature texts.
#include <memory>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "xrt.h"

namespace {

struct Key {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, EVP_PKEY_free};
  QByteArray publicHex;
};

Key makeKey(const char* type, int bits) {
  Key key;
  key.pkey.reset(std::string(type) == "RSA" ? EVP_RSA_gen(unsigned(bits)) : EVP_EC_gen("P-256"));
  unsigned char* der = nullptr;
  const int size = i2d_PUBKEY(key.pkey.get(), &der);
  key.publicHex = QByteArray(reinterpret_cast<char*>(der), size).toHex();
  OPENSSL_free(der);
  return key;
}

QByteArray sign(const Key& key, const QByteArray& message) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t size = 0;
  EXPECT_EQ(EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.pkey.get()), 1);
  EXPECT_EQ(EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(message.data()),
                           size_t(message.size())), 1);
  QByteArray signature(int(size), '\0');
  EXPECT_EQ(EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                           reinterpret_cast<const unsigned char*>(message.data()), size_t(message.size())), 1);
  signature.resize(int(size));
  return signature.toHex();
}

class RsaVerify : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { key_ = new Key(makeKey("RSA", 2048)); }
  static void TearDownTestSuite() { delete key_; }
  static Key* key_;
  const QByteArray digest_ = "0123456789abcdef0123456789abcdef";
};
Key* RsaVerify::key_ = nullptr;

TEST_F(RsaVerify, TextFormatsHaveTheSizesTheRulesFileUses) {
  EXPECT_EQ(key_->publicHex.size(), 588);
  EXPECT_EQ(sign(*key_, digest_).size(), 512);
}

TEST_F(RsaVerify, AcceptsAValidSignatureInEitherCase) {
  const QByteArray signature = sign(*key_, digest_);
  EXPECT_TRUE(xrt::xcodec::XRSAVerifyFile(key_->publicHex, digest_, signature));
  EXPECT_TRUE(xrt::xcodec::XRSAVerifyFile(key_->publicHex.toUpper(), digest_, signature.toUpper()));
}

TEST_F(RsaVerify, RejectsChangedDigestSignatureOrKey) {
  const QByteArray signature = sign(*key_, digest_);
  QByteArray changedDigest = digest_;
  changedDigest[0] = '1';
  EXPECT_FALSE(xrt::xcodec::XRSAVerifyFile(key_->publicHex, changedDigest, signature));
  EXPECT_FALSE(xrt::xcodec::XRSAVerifyFile(key_->publicHex, digest_ + "\n", signature));

  QByteArray changedSignature = signature;
  changedSignature[100] = changedSignature[100] == '0' ? '1' : '0';
  EXPECT_FALSE(xrt::xcodec::XRSAVerifyFile(key_->publicHex, digest_, changedSignature));

  const Key other = makeKey("RSA", 2048);
  EXPECT_FALSE(xrt::xcodec::XRSAVerifyFile(other.publicHex, digest_, signature));
}

TEST_F(RsaVerify, RejectsMalformedTexts) {
  const QByteArray signature = sign(*key_, digest_);
  const QByteArray hexKey = key_->publicHex;
  struct Case {
    const char* what;
    QByteArray key;
    QByteArray signature;
  } cases[] = {
      {"empty key", QByteArray(), signature},
      {"empty signature", hexKey, QByteArray()},
      {"odd key length", hexKey.left(587), signature},
      {"non-hex key", QByteArray(hexKey).replace(10, 1, "g"), signature},
      {"key with trailing bytes", hexKey + "00", signature},
      {"truncated key", hexKey.left(580), signature},
      {"blank in signature", hexKey, QByteArray(signature).replace(0, 2, " a")},
      {"short signature", hexKey, signature.left(510)},
  };
  for (const Case& c : cases) EXPECT_FALSE(xrt::xcodec::XRSAVerifyFile(c.key, digest_, c.signature)) << c.what;
}

TEST_F(RsaVerify, RejectsKeysThatAreNotRsa2048) {
  const Key ec = makeKey("EC", 0);
  EXPECT_FALSE(xrt::xcodec::XRSAVerifyFile(ec.publicHex, digest_, sign(ec, digest_)));
  const Key small = makeKey("RSA", 1024);
  EXPECT_FALSE(xrt::xcodec::XRSAVerifyFile(small.publicHex, digest_, sign(small, digest_)));
}

}  // namespace
