// The plain parts of the CEF runtime's test driver, which need no CEF header: the pages of its content
// source, the records of the requests it served and the counts of its live objects.
// cef_test_driver.h and cef_test_host_driver.h share them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cef_test_driver {

// Name and value pairs in order (equal names may repeat).
typedef std::vector<std::pair<std::string, std::string>> HeaderList;

// The subject or issuer of a certificate.
struct CertificatePrincipal {
  std::string display_name;
  std::string common_name;
  std::string locality_name;
  std::string state_or_province_name;
  std::string country_name;
  std::vector<std::string> street_addresses;
  std::vector<std::string> organization_names;
  std::vector<std::string> organization_unit_names;
  std::vector<std::string> domain_components;
};

// What an https page's server presents.
struct Certificate {
  CertificatePrincipal subject;
  CertificatePrincipal issuer;
  std::string serial_number;  // its bytes
  double valid_start = 0;     // seconds since 1970-01-01 UTC; 0: none (an empty CefTime)
  double valid_expiry = 0;
  std::string der;                            // the DER encoding; the PEM one is made from it
  std::vector<std::string> issuer_chain_der;  // the issuers' DER encodings, nearest first
  // cef_cert_status_t bits. An error bit makes a navigation to the page ask the request handler's
  // OnCertificateError first (the first error bit's ERR_CERT_* code), and fail with that code
  // unless its callback allows it.
  int cert_status = 0;
  int ssl_version = 5;     // a cef_ssl_version_t (5: TLS 1.2)
  int content_status = 0;  // cef_ssl_content_status_t bits
};

// A resource the document loads once it is there (scripts, images, XHRs...). It loads from its own
// page (or whoever serves its URL) through the same path as a navigation, without OnBeforeBrowse.
struct SubResource {
  std::string url = std::string();
  int resource_type = 6;  // a cef_resource_type_t (6: RT_SUB_RESOURCE)
  std::string method = "GET";
  HeaderList headers = HeaderList();     // request headers
  std::string post_data = std::string();  // non-empty: the body, as one element of bytes
};

struct Page {
  int status = 200;                 // the HTTP status of the response
  std::string title;                // empty: the title is the URL, as browsers show it
  std::string mime_type = "text/html";
  // Sub-frames the page creates once it starts loading: (frame name, URL).
  std::vector<std::pair<std::string, std::string>> sub_frames;
  // Non-empty: the response redirects there (with the page's status when it is a 3xx, else 302).
  std::string redirect_to;
  int error_code = 0;               // non-zero (a cef_errorcode_t): the load fails with it
  std::string error_text;
  // The document's markup (a frame's GetSource); empty: the body received, or when there is none a
  // minimal document with the title.
  std::string source;
  std::string text;  // the document's text (a frame's GetText)
  std::vector<std::string> favicon_urls;  // announced after the title (main frame only)
  // Script the document runs in its frame's V8 context in the render process when it commits,
  // after OnContextCreated.
  std::string script;
  // The response: its status text (empty: the status's usual one, "OK" for 200), headers (in
  // order), Set-Cookie header values (stored in the browser's request context unless a cookie
  // access filter refuses them) and body, read in chunks.
  std::string status_text;
  HeaderList headers;
  std::vector<std::string> set_cookies;
  std::string body;
  bool has_certificate = false;  // the certificate of an https page
  Certificate certificate;
  // Loaded after the document commits, in order; the frame's OnLoadEnd comes after them all.
  std::vector<SubResource> sub_resources;
};

// One request of a browser as the runtime sent and completed it, in the order they started.
struct RequestRecord {
  uint64_t identifier = 0;  // the request's CefRequest::GetIdentifier
  int browser_id = 0;
  int64_t frame_id = 0;  // its frame (a main-frame navigation's: the main frame it committed in)
  bool navigation = false;
  int resource_type = 0;  // a cef_resource_type_t
  std::string initiator;  // the origin given to GetResourceRequestHandler
  // As sent (after OnBeforeResourceLoad, with the Cookie header the runtime added); url is the last
  // one, redirects holds those before it in order.
  std::string url;
  std::vector<std::string> redirects;
  std::string method;
  HeaderList headers;
  std::string post_data;  // the bytes elements, concatenated
  // Who answered: "handler" (GetResourceHandler), "scheme" (a scheme handler factory), "content"
  // (the content source), or "" when nobody did.
  std::string served_by;
  bool os_execution_allowed = false;  // OnProtocolExecution's answer
  int status = 0;      // the final response's HTTP status; 0 before one arrived
  int error_code = 0;  // a cef_errorcode_t; 0: completed without error
  int completion = 0;  // the cef_urlrequest_status_t OnResourceLoadComplete got; 0: not complete yet
  int64_t received = 0;  // bytes read from the handler or the content source
  std::string body;      // the bytes the document received (after a response filter)
};

// A call of the cookie manager's build addition: its flag, and whether it came on TID_UI.
struct CookieExtensionCall {
  bool flag = false;
  bool on_ui_thread = false;
};

// A call of the build's script-injection functions: "add" (its five texts), "remove" (the key),
// "sync" or "clear", as the runtime got it.
struct ScriptInjectionCall {
  std::string function;
  std::vector<std::string> arguments;
};

// Live objects by kind (see LiveObjects).
typedef std::map<std::string, int> ObjectCounts;

}  // namespace cef_test_driver
