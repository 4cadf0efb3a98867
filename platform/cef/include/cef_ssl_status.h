// The SSL state of a navigation entry.
#pragma once

#include "include/cef_base.h"
#include "include/cef_x509_certificate.h"

class CefSSLStatus : public virtual CefBaseRefCounted {
 public:
  virtual bool IsSecureConnection() = 0;
  virtual cef_cert_status_t GetCertStatus() = 0;
  virtual int GetSSLVersion() = 0;
  virtual int GetContentStatus() = 0;
  virtual CefRefPtr<CefX509Certificate> GetX509Certificate() = 0;
};
