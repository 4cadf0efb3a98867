// Requests made outside of a browser navigation.
#pragma once

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

class CefURLRequestClient;

class CefURLRequest : public virtual CefBaseRefCounted {
 public:
  typedef cef_urlrequest_status_t Status;
  typedef cef_errorcode_t ErrorCode;

  virtual CefRefPtr<CefRequest> GetRequest() = 0;
  virtual CefRefPtr<CefURLRequestClient> GetClient() = 0;
  virtual Status GetRequestStatus() = 0;
  virtual ErrorCode GetRequestError() = 0;
  virtual CefRefPtr<CefResponse> GetResponse() = 0;
  virtual bool ResponseWasCached() = 0;
  virtual void Cancel() = 0;
};

class CefURLRequestClient : public virtual CefBaseRefCounted {
 public:
  virtual void OnRequestComplete(CefRefPtr<CefURLRequest> request) = 0;
  virtual void OnUploadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) = 0;
  virtual void OnDownloadProgress(CefRefPtr<CefURLRequest> request, int64 current, int64 total) = 0;
  virtual void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data, size_t data_length) = 0;
  virtual bool GetAuthCredentials(bool isProxy, const CefString& host, int port, const CefString& realm,
                                  const CefString& scheme, CefRefPtr<CefAuthCallback> callback) = 0;
};
