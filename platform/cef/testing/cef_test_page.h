// The plain parts of the CEF runtime's test driver, which need no CEF header: the pages of its content
// source, the user's events it raises (a context menu, a drag, a download), the records of the
// requests it served and the counts of its live objects. cef_test_driver.h and cef_test_host_driver.h
// share them.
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

// A context menu the user opens on a frame: every field of the parameters CEF gives its handler.
// Enumerations and flags are CEF's values by number.
struct ContextMenu {
  int x = 0, y = 0;
  int type_flags = -1;  // cef_context_menu_type_flags_t; -1: from what the other fields hold, as CEF does
  std::string link_url;
  std::string unfiltered_link_url;  // empty: the link URL
  std::string source_url;
  bool has_image_contents = false;
  std::string title_text;
  std::string page_url;   // empty: the browser's main frame's URL
  std::string frame_url;  // empty: the sub-frame's URL (empty for the main frame, as in CEF)
  std::string frame_charset = "UTF-8";
  int media_type = 0;         // cef_context_menu_media_type_t
  int media_state_flags = 0;  // cef_context_menu_media_state_flags_t
  std::string selection_text;
  std::string misspelled_word;
  std::vector<std::string> dictionary_suggestions;
  bool is_editable = false;
  bool is_spell_check_enabled = false;
  int edit_state_flags = 0;  // cef_context_menu_edit_state_flags_t
  bool is_custom_menu = false;
  // When the handler leaves the menu to the runtime (RunContextMenu declines), the command the user
  // picks in the runtime's own menu; -1: the user dismisses it.
  int user_command = -1;
};

// What the user drags into a browser: a link, a fragment, files, or a file dragged out of a page
// (name and contents), with an image of it.
struct DragData {
  std::string link_url, link_title, link_metadata;
  std::string fragment_text, fragment_html, fragment_base_url;
  std::vector<std::pair<std::string, std::string>> files;  // (path, display name)
  std::string file_name;      // a dragged-out file's name
  std::string file_contents;  // and its bytes
  std::string image_png;      // PNG data: the drag image (scale factor 1); empty: none
  int image_hotspot_x = 0, image_hotspot_y = 0;
};

// A download a page starts.
struct Download {
  std::string url;
  std::string original_url;  // before redirects; empty: the URL
  std::string suggested_name;
  std::string content_disposition;
  std::string mime_type = "application/octet-stream";
  int64_t total_bytes = 0;  // 0: unknown (the percentage reads -1)
};

// Live objects by kind (see LiveObjects).
typedef std::map<std::string, int> ObjectCounts;

// CEF's V8 objects (contexts, values, stack traces and frames) say: "Do not call any other methods if
// this method [IsValid] returns false". The runtime answers such a call with the empty value and
// counts it, since its process started, among the live objects as this kind (IsValid and IsSame are
// not counted, nor a context's GetTaskRunner, which CEF allows on any thread).
inline constexpr char kInvalidV8Calls[] = "invalid V8 call";
inline int InvalidV8Calls(const ObjectCounts& counts) {
  auto found = counts.find(kInvalidV8Calls);
  return found == counts.end() ? 0 : found->second;
}

// CEF's message router (wrapper/cef_message_router.h) asserts what these count, since the process
// started, among the live objects: a query callback its handler released while the query was pending,
// without a final answer ("It is a runtime error to destroy a Callback object associated with an
// uncanceled query without first executing one of the callback methods"), and a router call made off
// the thread CEF requires for it (TID_UI in the browser process, TID_RENDERER in a render process).
inline constexpr char kUnansweredRouterQueries[] = "unanswered router query";
inline constexpr char kRouterCallsOffThread[] = "router call off its thread";
inline int CountOf(const ObjectCounts& counts, const char* kind) {
  auto found = counts.find(kind);
  return found == counts.end() ? 0 : found->second;
}

}  // namespace cef_test_driver
