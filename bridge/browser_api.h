// Browsers, their frames and their navigation entries as the host sees them.
#pragma once

#include <cstdint>

#include <QString>
#include <windows.h>

#include "bridge/wrapper_api.h"
#include "core/interfaces/jsapi_forward.h"
#include "core/interfaces/jsapi_iid.h"

// A CEF frame: CEF's first 21 frame methods in CEF's order, then SendProcessMessage. CEF methods
// without a result answer S_OK; frames and browsers are written to out-pointers as new wrappers.
struct IJSApiCefFrame : public IUnknown {
  virtual bool IsValid() = 0;
  virtual HRESULT Undo() = 0;
  virtual HRESULT Redo() = 0;
  virtual HRESULT Cut() = 0;
  virtual HRESULT Copy() = 0;
  virtual HRESULT Paste() = 0;
  virtual HRESULT Delete() = 0;
  virtual HRESULT SelectAll() = 0;
  virtual HRESULT ViewSource() = 0;
  virtual HRESULT GetSource(IJSApiCefStringVisitor* visitor) = 0;
  virtual HRESULT GetText(IJSApiCefStringVisitor* visitor) = 0;
  virtual HRESULT LoadRequest(IJSApiCefRequest* request) = 0;
  // Local URLs get their "#" before the last ".html" escaped, as at browser creation.
  virtual HRESULT LoadURL(const QString& url) = 0;
  virtual HRESULT ExecuteJavaScript(const QString& code, const QString& scriptUrl, int32_t startLine) = 0;
  virtual bool IsMain() = 0;
  virtual bool IsFocused() = 0;
  virtual QString GetName() = 0;
  virtual int64_t GetIdentifier() = 0;
  virtual HRESULT GetParent(IJSApiCefFrame** out) = 0;
  virtual QString GetURL() = 0;
  virtual HRESULT GetBrowser(IJSApiCefBrowser** out) = 0;
  // targetProcess: 0 the browser process, 1 the render process.
  virtual HRESULT SendProcessMessage(int32_t targetProcess, IJSApiCefProcessMessage* message) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefFrame, "49578001-7FEC-4753-8E6B-014199AE7CBE");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefFrame, CefFrame, "95E6E3A7-B5B5-42FD-9525-70AAB54FDE0E");
