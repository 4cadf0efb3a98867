// Callbacks as the host sees them: CEF's callbacks through which the host answers an event later
// (every method answers S_OK whatever CEF does), and the host's one-method completion callbacks
// (their results are not used).
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"

struct IJSApiCefAuthCallback : public IUnknown {
  virtual HRESULT Continue(const QString& username, const QString& password) = 0;
  virtual HRESULT Cancel() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefAuthCallback, "11AB7236-FBB9-46B7-92D9-CEBA08095D60");

struct IJSApiCefBeforeDownloadCallback : public IUnknown {
  virtual HRESULT Continue(const QString& downloadPath, bool showDialog) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefBeforeDownloadCallback, "DAC915AC-AD62-46CF-B039-A11985C732BC");

struct IJSApiCefCallback : public IUnknown {
  virtual HRESULT Continue() = 0;
  virtual HRESULT Cancel() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefCallback, "699EA88B-A96E-45A9-B4D2-3B273D44079F");

struct IJSApiCefDownloadItemCallback : public IUnknown {
  virtual HRESULT Cancel() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefDownloadItemCallback, "65DD29FA-C485-46C4-9EAF-78908E62CAFA");

struct IJSApiCefFileDialogCallback : public IUnknown {
  // selectedFilter is accepted and not used.
  virtual HRESULT Continue(int32_t selectedFilter, const std::vector<QString>& filePaths) = 0;
  virtual HRESULT Cancel() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefFileDialogCallback, "FD9624CA-A142-42C1-9FB7-87712BAD0FFB");

struct IJSApiCefJSDialogCallback : public IUnknown {
  virtual HRESULT Continue(bool success, const QString& userInput) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefJSDialogCallback, "5D66B898-8D9F-4CEA-80BC-D3D763296B1D");

// No Cancel: the host answers with the permissions it allows (CEF's media-access bits).
struct IJSApiCefMediaAccessCallback : public IUnknown {
  virtual HRESULT Continue(uint32_t allowedPermissions) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefMediaAccessCallback, "2CED4950-13C0-4B50-96FA-54E77D7D95F1");

struct IJSApiCefRequestCallback : public IUnknown {
  virtual HRESULT Continue(bool allow) = 0;
  virtual HRESULT Cancel() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefRequestCallback, "3162FC73-0EB1-4DCA-9711-FE27ED0E20F3");

// Also the interface of a read continuation that the host hands to a resource handler.
struct IJSApiCefResourceReadCallback : public IUnknown {
  virtual HRESULT Continue(int32_t bytesRead) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefResourceReadCallback, "05869B9A-5D37-4CDC-8758-E67CB77920BB");

// Also the interface of a skip continuation that the host hands to a resource handler.
struct IJSApiCefResourceSkipCallback : public IUnknown {
  virtual HRESULT Continue(int64_t bytesSkipped) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefResourceSkipCallback, "D548CBBC-4D08-4DD5-B65A-6BE991BC5B2C");

struct IJSApiCefRunContextMenuCallback : public IUnknown {
  virtual HRESULT Continue(int32_t commandId, int32_t eventFlags) = 0;
  virtual HRESULT Cancel() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefRunContextMenuCallback, "ACC58B6B-CFB9-4242-AEFF-801984AF10F4");

// Host-implemented completion callbacks, called where CEF delivers them.
struct IJSApiCefCompletionCallback : public IUnknown {
  virtual HRESULT OnComplete() = 0;
};

struct IJSApiCefDeleteCookiesCallback : public IUnknown {
  virtual HRESULT OnComplete(int32_t numDeleted) = 0;
};

struct IJSApiCefSetCookieCallback : public IUnknown {
  virtual HRESULT OnComplete(bool success) = 0;
};

// image is a new wrapper or null, released when the call returns.
struct IJSApiCefDownloadImageCallback : public IUnknown {
  virtual HRESULT OnDownloadImageFinished(const QString& imageUrl, int32_t httpStatusCode, IJSApiCefImage* image) = 0;
};

struct IJSApiCefPdfPrintCallback : public IUnknown {
  virtual HRESULT OnPdfPrintFinished(const QString& path, bool ok) = 0;
};

// result is CEF's network error code.
struct IJSApiCefResolveCallback : public IUnknown {
  virtual HRESULT OnResolveCompleted(int32_t result, const std::vector<QString>& resolvedIps) = 0;
};

// selectedFilter is always 0.
struct IJSApiCefRunFileDialogCallback : public IUnknown {
  virtual HRESULT OnFileDialogDismissed(int32_t selectedFilter, const std::vector<QString>& filePaths) = 0;
};

struct IJSApiCefV8ArrayBufferReleaseCallback : public IUnknown {
  virtual HRESULT ReleaseBuffer(void* buffer) = 0;
};
