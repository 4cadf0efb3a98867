// Certificates, their principals and the SSL state built from a page's certificate. The PEM
// encodings are the DER ones in base64 between CEF's armour lines.
#include "runtime/runtime_ssl.h"

#include "runtime/runtime_core.h"

namespace fpcef {
namespace {

std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string pem(const std::string& der) {
  const std::string body = base64(der);
  std::string out = "-----BEGIN CERTIFICATE-----\n";
  for (size_t i = 0; i < body.size(); i += 64) out += body.substr(i, 64) + "\n";
  return out + "-----END CERTIFICATE-----\n";
}

CefRefPtr<CefBinaryValue> binary(const std::string& bytes) { return CreateBinary(bytes.data(), bytes.size()); }

void append(const std::vector<std::string>& from, std::vector<CefString>& to) {
  to.insert(to.end(), from.begin(), from.end());
}

class Principal : public CefX509CertPrincipal {
 public:
  explicit Principal(const cef_test_driver::CertificatePrincipal& p) : p_(p) {}
  CefString GetDisplayName() override { return p_.display_name; }
  CefString GetCommonName() override { return p_.common_name; }
  CefString GetLocalityName() override { return p_.locality_name; }
  CefString GetStateOrProvinceName() override { return p_.state_or_province_name; }
  CefString GetCountryName() override { return p_.country_name; }
  void GetStreetAddresses(std::vector<CefString>& out) override { append(p_.street_addresses, out); }
  void GetOrganizationNames(std::vector<CefString>& out) override { append(p_.organization_names, out); }
  void GetOrganizationUnitNames(std::vector<CefString>& out) override { append(p_.organization_unit_names, out); }
  void GetDomainComponents(std::vector<CefString>& out) override { append(p_.domain_components, out); }

 private:
  const cef_test_driver::CertificatePrincipal p_;
  IMPLEMENT_REFCOUNTING(Principal);
};

class Certificate : public CefX509Certificate {
 public:
  explicit Certificate(const cef_test_driver::Certificate& c) : c_(c) {}
  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return new Principal(c_.subject); }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return new Principal(c_.issuer); }
  CefRefPtr<CefBinaryValue> GetSerialNumber() override { return binary(c_.serial_number); }
  CefTime GetValidStart() override { return timeOf(c_.valid_start); }
  CefTime GetValidExpiry() override { return timeOf(c_.valid_expiry); }
  CefRefPtr<CefBinaryValue> GetDEREncoded() override { return binary(c_.der); }
  CefRefPtr<CefBinaryValue> GetPEMEncoded() override { return binary(pem(c_.der)); }
  size_t GetIssuerChainSize() override { return c_.issuer_chain_der.size(); }
  void GetDEREncodedIssuerChain(IssuerChainBinaryList& chain) override {
    for (const std::string& der : c_.issuer_chain_der) chain.push_back(binary(der));
  }
  void GetPEMEncodedIssuerChain(IssuerChainBinaryList& chain) override {
    for (const std::string& der : c_.issuer_chain_der) chain.push_back(binary(pem(der)));
  }

 private:
  static CefTime timeOf(double seconds) { return seconds > 0 ? CefTime(seconds) : CefTime(); }
  const cef_test_driver::Certificate c_;
  IMPLEMENT_REFCOUNTING(Certificate);
};

class SSLInfo : public CefSSLInfo {
 public:
  explicit SSLInfo(const cef_test_driver::Certificate& c) : status_(c.cert_status), certificate_(CreateCertificate(c)) {}
  cef_cert_status_t GetCertStatus() override { return static_cast<cef_cert_status_t>(status_); }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return certificate_; }

 private:
  const int status_;
  const CefRefPtr<CefX509Certificate> certificate_;
  IMPLEMENT_REFCOUNTING(SSLInfo);
};

class SSLStatus : public CefSSLStatus {
 public:
  SSLStatus(bool secure, const cef_test_driver::Certificate& c)
      : secure_(secure), status_(secure ? c.cert_status : 0), version_(secure ? c.ssl_version : 0),
        content_(secure ? c.content_status : 0), certificate_(secure ? CreateCertificate(c) : nullptr) {}
  bool IsSecureConnection() override { return secure_; }
  cef_cert_status_t GetCertStatus() override { return static_cast<cef_cert_status_t>(status_); }
  int GetSSLVersion() override { return version_; }
  int GetContentStatus() override { return content_; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return certificate_; }

 private:
  const bool secure_;
  const int status_, version_, content_;
  const CefRefPtr<CefX509Certificate> certificate_;
  IMPLEMENT_REFCOUNTING(SSLStatus);
};

}  // namespace

CefRefPtr<CefX509Certificate> CreateCertificate(const cef_test_driver::Certificate& certificate) {
  return new Certificate(certificate);
}

CefRefPtr<CefSSLInfo> CreateSSLInfo(const cef_test_driver::Certificate& certificate) { return new SSLInfo(certificate); }

CefRefPtr<CefSSLStatus> CreateSSLStatus(const std::string& url, const cef_test_driver::Page& page) {
  const bool secure = url.compare(0, 8, "https://") == 0 && page.has_certificate;
  return new SSLStatus(secure, page.certificate);
}

cef_errorcode_t CertificateError(int cert_status) {
  if (cert_status & CERT_STATUS_COMMON_NAME_INVALID) return ERR_CERT_COMMON_NAME_INVALID;
  if (cert_status & CERT_STATUS_DATE_INVALID) return ERR_CERT_DATE_INVALID;
  if (cert_status & CERT_STATUS_AUTHORITY_INVALID) return ERR_CERT_AUTHORITY_INVALID;
  return ERR_NONE;
}

}  // namespace fpcef
