// The response wrapper against the stand-in's responses, and the SSL information, SSL status,
// certificate and principal wrappers against CEF test objects that answer known values.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/request.h"
#include "bridge/values.h"
#include "bridge/wrapper_factories.h"
#include "include/cef_response.h"
#include "network_test_support.h"
#include "test_cef_objects.h"

namespace {

using nettest::hostWrapper;
using Headers = std::multimap<QString, QString>;

// Each row sends one field both ways: the host sets it and CEF's object is read, then CEF's object
// is changed and the wrapper is read. The two values in a row differ, so a wrapper that kept its
// own copy of the host's value would fail the second check: after the host's 404, CEF sets 302 and
// the wrapper must answer 302.
TEST(ResponseWrapper, ItsFieldsCrossInBothDirections) {
  struct Case {
    const char* field;
    std::function<void(IJSApiCefResponse&)> setByHost;
    std::function<QString(CefResponse&)> readByCef;
    QString setByHostGives;
    std::function<void(CefResponse&)> setByCef;
    std::function<QString(IJSApiCefResponse&)> readByHost;
    QString setByCefGives;
  };
  // The texts hold characters outside ASCII on purpose. U+1F600 takes two UTF-16 units in a
  // QString and four bytes in UTF-8, so a conversion through Latin-1, or one that cuts surrogate
  // pairs, would change the URL.
  const Case cases[] = {
      {"error", [](IJSApiCefResponse& r) { r.SetError(ERR_NAME_NOT_RESOLVED); },
       [](CefResponse& r) { return QString::number(r.GetError()); }, QString::number(ERR_NAME_NOT_RESOLVED),
       [](CefResponse& r) { r.SetError(ERR_FAILED); }, [](IJSApiCefResponse& r) { return QString::number(r.GetError()); },
       QString::number(ERR_FAILED)},
      {"status", [](IJSApiCefResponse& r) { r.SetStatus(404); }, [](CefResponse& r) { return QString::number(r.GetStatus()); },
       "404", [](CefResponse& r) { r.SetStatus(302); }, [](IJSApiCefResponse& r) { return QString::number(r.GetStatus()); },
       "302"},
      {"status text", [](IJSApiCefResponse& r) { r.SetStatusText(QString::fromUtf8("Nicht gefunden \u00fc")); },
       [](CefResponse& r) { return nettest::text(r.GetStatusText()); }, QString::fromUtf8("Nicht gefunden \u00fc"),
       [](CefResponse& r) { r.SetStatusText("Found"); }, [](IJSApiCefResponse& r) { return r.GetStatusText(); },
       "Found"},
      {"MIME type", [](IJSApiCefResponse& r) { r.SetMimeType("text/html"); },
       [](CefResponse& r) { return nettest::text(r.GetMimeType()); }, "text/html",
       [](CefResponse& r) { r.SetMimeType("image/png"); }, [](IJSApiCefResponse& r) { return r.GetMimeType(); },
       "image/png"},
      {"URL", [](IJSApiCefResponse& r) { r.SetURL(QString::fromUtf8("http://h\u00e9.test/\U0001F600")); },
       [](CefResponse& r) { return nettest::text(r.GetURL()); }, QString::fromUtf8("http://h\u00e9.test/\U0001F600"),
       [](CefResponse& r) { r.SetURL("http://cef.test/"); }, [](IJSApiCefResponse& r) { return r.GetURL(); },
       "http://cef.test/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // A new response for each row keeps a field set by an earlier row from showing up in a later
    // one.
    CefRefPtr<CefResponse> response = CefResponse::Create();
    XJSComPtr<IJSApiCefResponse> wrapper = hostWrapper(wrapCefResponse, response);
    ASSERT_TRUE(wrapper);
    EXPECT_FALSE(wrapper->IsReadOnly());
    c.setByHost(*wrapper.get());
    EXPECT_EQ(c.readByCef(*response), c.setByHostGives);
    c.setByCef(*response);
    EXPECT_EQ(c.readByHost(*wrapper.get()), c.setByCefGives);
  }
}

TEST(ResponseWrapper, HeadersByNameAndAsAMap) {
  CefRefPtr<CefResponse> response = CefResponse::Create();
  // HeaderMap is a multimap, so both cookies are kept under one name, in the order of insertion.
  CefResponse::HeaderMap cefHeaders = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}, {"X-One", "1"}};
  response->SetHeaderMap(cefHeaders);
  XJSComPtr<IJSApiCefResponse> wrapper = hostWrapper(wrapCefResponse, response);

  EXPECT_EQ(wrapper->GetHeaderByName("X-One"), "1");
  EXPECT_TRUE(wrapper->GetHeaderByName("X-Missing").isEmpty());

  // The host's map starts with an entry under a name CEF also uses. This shows both that the call
  // adds without clearing and where the new pairs land among equal names.
  Headers headers = {{"Set-Cookie", "host=0"}};
  EXPECT_EQ(wrapper->GetHeaderMap(headers), S_OK);
  // Multimaps compare pair by pair in iteration order, so the order of the three equal names
  // counts: host=0 has to come before a=1 and b=2.
  const Headers expected = {{"Set-Cookie", "host=0"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}, {"X-One", "1"}};
  EXPECT_EQ(headers, expected) << "CEF's pairs come after the host's, equal names in CEF's order";

  // Names get sorted but equal names keep their insertion order, so X=2, A=3, X=1 becomes A=3,
  // X=2, X=1. Sorting by value as well would put X=1 first.
  const Headers replacement = {{"X", "2"}, {"A", "3"}, {"X", "1"}};
  EXPECT_EQ(wrapper->SetHeaderMap(replacement), S_OK);
  CefResponse::HeaderMap result;
  response->GetHeaderMap(result);
  // None of the earlier cookies or X-One is expected, so setting the map replaces what the
  // response held rather than adding to it.
  const CefResponse::HeaderMap expectedCef = {{"A", "3"}, {"X", "2"}, {"X", "1"}};
  EXPECT_EQ(result, expectedCef);
}

// A response whose build extensions answer values of their own.
class ExtendedResponse : public CefResponse {
 public:
  // The opposite of what a created response answers in the first test, so the two tests together
  // rule out a wrapper with a fixed answer.
  bool IsReadOnly() override { return true; }
  cef_errorcode_t GetError() override { return ERR_NONE; }
  void SetError(cef_errorcode_t) override {}
  int GetStatus() override { return 0; }
  void SetStatus(int) override {}
  CefString GetStatusText() override { return {}; }
  void SetStatusText(const CefString&) override {}
  CefString GetMimeType() override { return {}; }
  void SetMimeType(const CefString&) override {}
  CefString GetCharset() override { return {}; }
  void SetCharset(const CefString&) override {}
  CefString GetHeaderByName(const CefString&) override { return {}; }
  void SetHeaderByName(const CefString&, const CefString&, bool) override {}
  void GetHeaderMap(HeaderMap&) override {}
  void SetHeaderMap(const HeaderMap&) override {}
  CefString GetURL() override { return {}; }
  void SetURL(const CefString&) override {}
  // The value needs more than 32 bits; narrowing it to 32 on the way to the host would leave 0.
  int64 ResponseExtension1() override { return int64(1) << 40; }
  CefString ResponseExtension2() override { return "second"; }
  // A negative value shows that the sign survives the crossing.
  int32 ResponseExtension3() override { return -3; }
  int32 ResponseExtension4() override { return 4; }
  // Supplies the reference counting that CefRefPtr relies on to delete the object with its last
  // reference.
  IMPLEMENT_REFCOUNTING(ExtendedResponse);
};

TEST(ResponseWrapper, TheBuildsMethodsAnswerWhatCefAnswers) {
  // The response is handed over in a temporary pointer, so after this statement the test holds no
  // reference of its own to it.
  XJSComPtr<IJSApiCefResponse> wrapper = hostWrapper(wrapCefResponse, CefRefPtr<CefResponse>(new ExtendedResponse));
  EXPECT_TRUE(wrapper->IsReadOnly());
  EXPECT_EQ(wrapper->ResponseExtension1(), int64_t(1) << 40);
  EXPECT_EQ(wrapper->ResponseExtension2(), "second");
  EXPECT_EQ(wrapper->ResponseExtension3(), -3);
  EXPECT_EQ(wrapper->ResponseExtension4(), 4);
}

// The length leaves out the terminating zero, so "der" becomes exactly three bytes. CEF copies the
// data, so the text need not outlive the call.
CefRefPtr<CefBinaryValue> bytes(const char* text) { return CefBinaryValue::Create(text, std::strlen(text)); }

// Turns a binary value into text that can be compared. A null value gives "none", so a missing
// part shows up as a readable mismatch instead of a crash. At most 64 bytes are read, from offset
// 0, and the string is built from the copied count because the data carries no terminator.
QString bytesOf(IJSApiCefBinaryValue* value) {
  if (!value) return "none";
  char data[64] = {};
  const uint32_t copied = value->GetData(data, sizeof data, 0);
  return QString::fromLatin1(data, int(copied));
}

class KnownPrincipal : public TestCefX509CertPrincipal {
 public:
  // The name ends each single-valued answer, which lets a test tell the subject's principal from
  // the issuer's.
  explicit KnownPrincipal(const std::string& name) : name_(name) {}
  CefString GetDisplayName() override { return "display " + name_; }
  CefString GetCommonName() override { return "common " + name_; }
  CefString GetLocalityName() override { return "locality " + name_; }
  CefString GetStateOrProvinceName() override { return "state " + name_; }
  CefString GetCountryName() override { return "country " + name_; }
  // The list getters assign, which drops whatever the vector held before. Entries of the host can
  // therefore survive only if the wrapper fetches into a list of its own and then appends.
  void GetStreetAddresses(std::vector<CefString>& v) override { v = {"street 1", "street 2"}; }
  void GetOrganizationNames(std::vector<CefString>& v) override { v = {"org"}; }
  void GetOrganizationUnitNames(std::vector<CefString>& v) override { v = {"unit a", "unit b"}; }
  void GetDomainComponents(std::vector<CefString>& v) override { v = {"test", "example"}; }

 private:
  const std::string name_;
};

class KnownCertificate : public TestCefX509Certificate {
 public:
  // The getters answer from the public members below, so a test can replace or null a part before
  // it asks the wrapper for it.
  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return subject; }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return issuer; }
  CefRefPtr<CefBinaryValue> GetSerialNumber() override { return serial; }
  CefTime GetValidStart() override { return start; }
  CefTime GetValidExpiry() override { return expiry; }
  CefRefPtr<CefBinaryValue> GetDEREncoded() override { return der; }
  CefRefPtr<CefBinaryValue> GetPEMEncoded() override { return pem; }
  size_t GetIssuerChainSize() override { return chain.size(); }
  void GetDEREncodedIssuerChain(IssuerChainBinaryList& c) override { c = chain; }
  // The PEM chain is the DER chain reversed: {first, second} is answered as {second, first}. With
  // the same order in both, a wrapper that called the wrong chain getter would go unnoticed.
  void GetPEMEncodedIssuerChain(IssuerChainBinaryList& c) override { c = {chain.rbegin(), chain.rend()}; }

  CefRefPtr<CefX509CertPrincipal> subject = new KnownPrincipal("subject");
  CefRefPtr<CefX509CertPrincipal> issuer = new KnownPrincipal("issuer");
  CefRefPtr<CefBinaryValue> serial = bytes("serial"), der = bytes("der"), pem = bytes("pem");
  IssuerChainBinaryList chain = {bytes("first"), bytes("second")};
  CefTime start, expiry;
};

class KnownSSLInfo : public TestCefSSLInfo {
 public:
  // Two flags at once show that the status crosses as a whole bit set. The cast is needed because
  // combining enum values with | gives an integer.
  cef_cert_status_t GetCertStatus() override { return cef_cert_status_t(CERT_STATUS_DATE_INVALID | CERT_STATUS_AUTHORITY_INVALID); }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return certificate; }
  // Null until a test sets it, which stands for a connection without a certificate.
  CefRefPtr<CefX509Certificate> certificate;
};

class KnownSSLStatus : public TestCefSSLStatus {
 public:
  bool IsSecureConnection() override { return true; }
  cef_cert_status_t GetCertStatus() override { return CERT_STATUS_COMMON_NAME_INVALID; }
  // This number differs from the content status, so a wrapper that mixed up the two getters would
  // fail.
  int GetSSLVersion() override { return 6; }
  int GetContentStatus() override { return 2; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return certificate; }
  CefRefPtr<CefX509Certificate> certificate;
};

TEST(SslWrappers, AnswerCefsValuesAndHandOutTheCertificateOrNothing) {
  CefRefPtr<CefX509Certificate> certificate = new KnownCertificate;
  for (bool withCertificate : {true, false}) {
    SCOPED_TRACE(withCertificate ? "with a certificate" : "without");
    CefRefPtr<KnownSSLInfo> info = new KnownSSLInfo;
    CefRefPtr<KnownSSLStatus> status = new KnownSSLStatus;
    // Both objects share one certificate, so the identity check below holds for either source.
    if (withCertificate) info->certificate = status->certificate = certificate;
    XJSComPtr<IJSApiCefSSLInfo> infoWrapper = hostWrapper(wrapCefSSLInfo, CefRefPtr<CefSSLInfo>(info));
    XJSComPtr<IJSApiCefSSLStatus> statusWrapper = hostWrapper(wrapCefSSLStatus, CefRefPtr<CefSSLStatus>(status));

    EXPECT_EQ(infoWrapper->GetCertStatus(), CERT_STATUS_DATE_INVALID | CERT_STATUS_AUTHORITY_INVALID);
    EXPECT_TRUE(statusWrapper->IsSecureConnection());
    EXPECT_EQ(statusWrapper->GetCertStatus(), CERT_STATUS_COMMON_NAME_INVALID);
    EXPECT_EQ(statusWrapper->GetSSLVersion(), 6);
    EXPECT_EQ(statusWrapper->GetContentStatus(), 2);

    // The two lambdas have different types and call unrelated interfaces; wrapping both in the
    // same std::function type lets one loop body check them.
    for (auto get : {std::function<HRESULT(IJSApiCefX509Certificate**)>(
                         [&](IJSApiCefX509Certificate** out) { return infoWrapper->GetX509Certificate(out); }),
                     std::function<HRESULT(IJSApiCefX509Certificate**)>(
                         [&](IJSApiCefX509Certificate** out) { return statusWrapper->GetX509Certificate(out); })}) {
      // The out pointer starts at a marker rather than null, which makes "not written"
      // distinguishable from "set to null". Without a certificate the call still returns S_OK and
      // leaves the marker, so a caller has to initialise its pointer and cannot go by the result
      // alone.
      IJSApiCefX509Certificate* out = untouched<IJSApiCefX509Certificate>();
      EXPECT_EQ(get(&out), S_OK);
      if (!withCertificate) {
        EXPECT_EQ(out, untouched<IJSApiCefX509Certificate>());
        continue;
      }
      // Takes over the reference that came with the out pointer without adding one, hence the
      // count of 1 on the next line, and releases it at the end of the pass.
      XJSComPtr<IJSApiCefX509Certificate> held(out);
      EXPECT_EQ(countOf(out), 1u);
      // Compares identity, not content: the wrapper must hold the very certificate CEF answered.
      // The downcast relies on the concrete wrapper class being XJSX509Certificate.
      EXPECT_EQ(static_cast<XJSX509Certificate*>(out)->GetCefObject(), certificate);
    }
  }
}

TEST(CertificateWrapper, PartsTimesAndChainsAreCefs) {
  CefRefPtr<KnownCertificate> certificate = new KnownCertificate;
  // 86400 * 365 is 31,536,000 seconds after the start of 1970. That year had 365 days, so the time
  // is midnight UTC on 1 January 1971, as checked below.
  certificate->start = CefTime(time_t(86400 * 365));
  // The eight fields all get different values, so any two swapped in the conversion would show.
  certificate->expiry.year = 2031;
  certificate->expiry.month = 12;
  certificate->expiry.day_of_week = 3;
  certificate->expiry.day_of_month = 31;
  certificate->expiry.hour = 23;
  certificate->expiry.minute = 59;
  certificate->expiry.second = 58;
  certificate->expiry.millisecond = 999;
  XJSComPtr<IJSApiCefX509Certificate> wrapper =
      hostWrapper(wrapCefX509Certificate, CefRefPtr<CefX509Certificate>(certificate));

  const JSApiCefTime expiry = wrapper->GetValidExpiry();
  EXPECT_EQ((std::vector<int>{expiry.year, expiry.month, expiry.day_of_week, expiry.day_of_month, expiry.hour,
                              expiry.minute, expiry.second, expiry.millisecond}),
            (std::vector<int>{2031, 12, 3, 31, 23, 59, 58, 999}));
  const JSApiCefTime start = wrapper->GetValidStart();
  EXPECT_EQ(start.year, 1971);
  EXPECT_EQ(start.month, 1);
  EXPECT_EQ(start.day_of_month, 1);

  // Pointers to members let one loop run the same check on three getters of the same signature.
  struct Binary {
    const char* part;
    HRESULT (IJSApiCefX509Certificate::*get)(IJSApiCefBinaryValue**);
    QString expected;
  };
  for (const Binary& b : {Binary{"serial", &IJSApiCefX509Certificate::GetSerialNumber, "serial"},
                          Binary{"DER", &IJSApiCefX509Certificate::GetDEREncoded, "der"},
                          Binary{"PEM", &IJSApiCefX509Certificate::GetPEMEncoded, "pem"}}) {
    SCOPED_TRACE(b.part);
    // A fresh holder for each part, so a getter that wrote nothing would read as "none" and not as
    // the previous part.
    XJSComPtr<IJSApiCefBinaryValue> value;
    EXPECT_EQ((wrapper.get()->*b.get)(value.put()), S_OK);
    EXPECT_EQ(bytesOf(value.get()), b.expected);
  }
  XJSComPtr<IJSApiCefX509CertPrincipal> subject, issuer;
  EXPECT_EQ(wrapper->GetSubject(subject.put()), S_OK);
  EXPECT_EQ(wrapper->GetIssuer(issuer.put()), S_OK);
  // Stops the test here if either is missing, since both are dereferenced next.
  ASSERT_TRUE(subject && issuer);
  EXPECT_EQ(subject->GetCommonName(), "common subject");
  EXPECT_EQ(issuer->GetCommonName(), "common issuer");

  EXPECT_EQ(wrapper->GetIssuerChainSize(), 2u);
  XJSComPtr<IJSApiCefBinaryValue> earlier = hostWrapper(wrapCefBinaryValue, bytes("earlier"));
  for (bool der : {true, false}) {
    SCOPED_TRACE(der ? "DER chain" : "PEM chain");
    // The vector holds raw pointers and owns nothing; the host's entry stays owned by its holder
    // outside the loop.
    std::vector<IJSApiCefBinaryValue*> chain = {earlier.get()};
    EXPECT_EQ(der ? wrapper->GetDEREncodedIssuerChain(chain) : wrapper->GetPEMEncodedIssuerChain(chain), S_OK);
    // One host entry plus two from CEF. This has to stop the test on a mismatch because the
    // elements are indexed below.
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], earlier.get()) << "the list is appended to";
    // Only the two appended entries are taken over, as their references would otherwise leak.
    // Taking chain[0] too would release the host's entry twice.
    XJSComPtr<IJSApiCefBinaryValue> first(chain[1]), second(chain[2]);
    EXPECT_EQ(bytesOf(first.get()), der ? "first" : "second");
    EXPECT_EQ(bytesOf(second.get()), der ? "second" : "first");
    EXPECT_EQ(countOf(first.get()), 1u) << "each appended wrapper's reference is the host's";
  }
}

TEST(CertificateWrapper, NoPartsGiveNoWrappers) {
  CefRefPtr<KnownCertificate> certificate = new KnownCertificate;
  // Every part is cleared before the wrapper is asked, while the two times keep their default
  // value.
  certificate->subject = certificate->issuer = nullptr;
  certificate->serial = certificate->der = certificate->pem = nullptr;
  certificate->chain.clear();
  XJSComPtr<IJSApiCefX509Certificate> wrapper =
      hostWrapper(wrapCefX509Certificate, CefRefPtr<CefX509Certificate>(certificate));
  // One marker serves both principal getters and another the three binary getters: if any of the
  // calls wrote to its out pointer, the comparison after them would fail.
  IJSApiCefX509CertPrincipal* principal = untouched<IJSApiCefX509CertPrincipal>();
  IJSApiCefBinaryValue* value = untouched<IJSApiCefBinaryValue>();
  EXPECT_EQ(wrapper->GetSubject(&principal), S_OK);
  EXPECT_EQ(wrapper->GetIssuer(&principal), S_OK);
  EXPECT_EQ(wrapper->GetSerialNumber(&value), S_OK);
  EXPECT_EQ(wrapper->GetDEREncoded(&value), S_OK);
  EXPECT_EQ(wrapper->GetPEMEncoded(&value), S_OK);
  EXPECT_EQ(principal, untouched<IJSApiCefX509CertPrincipal>());
  EXPECT_EQ(value, untouched<IJSApiCefBinaryValue>());
  const JSApiCefTime none = wrapper->GetValidStart();
  // Combining the fields with | gives 0 only if each of them is 0, so one check covers five
  // fields.
  EXPECT_EQ(none.year | none.month | none.day_of_month | none.hour | none.millisecond, 0) << "CEF's empty time";
  std::vector<IJSApiCefBinaryValue*> chain;
  EXPECT_EQ(wrapper->GetDEREncodedIssuerChain(chain), S_OK);
  EXPECT_TRUE(chain.empty());
}

TEST(PrincipalWrapper, NamesAndListsAreCefsAppendedAfterTheHostsEntries) {
  XJSComPtr<IJSApiCefX509CertPrincipal> wrapper =
      hostWrapper(wrapCefX509CertPrincipal, CefRefPtr<CefX509CertPrincipal>(new KnownPrincipal("p")));
  EXPECT_EQ(wrapper->GetDisplayName(), "display p");
  EXPECT_EQ(wrapper->GetCommonName(), "common p");
  EXPECT_EQ(wrapper->GetLocalityName(), "locality p");
  EXPECT_EQ(wrapper->GetStateOrProvinceName(), "state p");
  EXPECT_EQ(wrapper->GetCountryName(), "country p");
  struct List {
    const char* list;
    HRESULT (IJSApiCefX509CertPrincipal::*get)(std::vector<QString>&);
    QString expected;
  };
  // The expected text is the whole list joined with commas, so it checks content, order and the
  // host's entry in front together: "kept" plus two streets gives "kept,street 1,street 2".
  for (const List& l : {List{"street addresses", &IJSApiCefX509CertPrincipal::GetStreetAddresses, "kept,street 1,street 2"},
                        List{"organisations", &IJSApiCefX509CertPrincipal::GetOrganizationNames, "kept,org"},
                        List{"units", &IJSApiCefX509CertPrincipal::GetOrganizationUnitNames, "kept,unit a,unit b"},
                        List{"domain components", &IJSApiCefX509CertPrincipal::GetDomainComponents,
                             "kept,test,example"}}) {
    SCOPED_TRACE(l.list);
    // Rebuilt for each getter, so that one list's entries do not run into the next.
    std::vector<QString> values = {"kept"};
    EXPECT_EQ((wrapper.get()->*l.get)(values), S_OK);
    EXPECT_EQ(nettest::joined(values), l.expected);
  }
}

}  // namespace
