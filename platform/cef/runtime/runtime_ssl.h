// Certificates and SSL state of the content source's https pages.
#pragma once

#include <string>

#include "include/cef_ssl_info.h"
#include "include/cef_ssl_status.h"
#include "include/cef_x509_certificate.h"
#include "testing/cef_test_page.h"

namespace fpcef {

CefRefPtr<CefX509Certificate> CreateCertificate(const cef_test_driver::Certificate& certificate);
// What a request with a certificate error hands OnCertificateError.
CefRefPtr<CefSSLInfo> CreateSSLInfo(const cef_test_driver::Certificate& certificate);
// The SSL state of a document from url served with page (a navigation entry's GetSSLStatus): secure
// for an https page with a certificate, with its status, version and certificate.
CefRefPtr<CefSSLStatus> CreateSSLStatus(const std::string& url, const cef_test_driver::Page& page);
// The ERR_CERT_* code of the first error bit of a certificate status; ERR_NONE for none.
cef_errorcode_t CertificateError(int cert_status);

}  // namespace fpcef
