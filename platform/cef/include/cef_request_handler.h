// Browser-level request events: navigation decisions, resource handler requests, certificates,
// render-process termination.
#pragma once

#include <vector>

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_ssl_info.h"
#include "include/cef_x509_certificate.h"

class CefBrowser;
class CefFrame;

class CefSelectClientCertificateCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Select(CefRefPtr<CefX509Certificate> cert) = 0;
};

class CefRequestHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_termination_status_t TerminationStatus;
  typedef cef_window_open_disposition_t WindowOpenDisposition;
  typedef std::vector<CefRefPtr<CefX509Certificate>> X509CertificateList;

  // On TID_UI before a frame navigates; true cancels the navigation.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, bool /*user_gesture*/,
                              bool /*is_redirect*/) {
    return false;
  }
  virtual bool OnOpenURLFromTab(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, const CefString& /*target_url*/, WindowOpenDisposition /*target_disposition*/,
                                bool /*user_gesture*/) {
    return false;
  }
  // On TID_IO for every request of the browser, once per request (redirects included); the request is
  // read-only. request_initiator: the origin of the document that started it, empty for the browser
  // itself. disable_default_handling: a request nobody serves is cancelled. Null asks the request
  // context's handler.
  virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, bool /*is_navigation*/, bool /*is_download*/,
      const CefString& /*request_initiator*/, bool& /*disable_default_handling*/) {
    return nullptr;
  }
  virtual bool GetAuthCredentials(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*origin_url*/, bool /*isProxy*/, const CefString& /*host*/,
                                  int /*port*/, const CefString& /*realm*/, const CefString& /*scheme*/,
                                  CefRefPtr<CefAuthCallback> /*callback*/) {
    return false;
  }
  virtual bool OnQuotaRequest(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*origin_url*/, int64 /*new_size*/,
                              CefRefPtr<CefRequestCallback> /*callback*/) {
    return false;
  }
  virtual bool OnCertificateError(CefRefPtr<CefBrowser> /*browser*/, cef_errorcode_t /*cert_error*/, const CefString& /*request_url*/,
                                  CefRefPtr<CefSSLInfo> /*ssl_info*/, CefRefPtr<CefRequestCallback> /*callback*/) {
    return false;
  }
  virtual bool OnSelectClientCertificate(CefRefPtr<CefBrowser> /*browser*/, bool /*isProxy*/, const CefString& /*host*/, int /*port*/,
                                         const X509CertificateList& /*certificates*/,
                                         CefRefPtr<CefSelectClientCertificateCallback> /*callback*/) {
    return false;
  }
  virtual void OnRenderViewReady(CefRefPtr<CefBrowser> /*browser*/) {}
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> /*browser*/, TerminationStatus /*status*/) {}
  virtual void OnDocumentAvailableInMainFrame(CefRefPtr<CefBrowser> /*browser*/) {}
};
