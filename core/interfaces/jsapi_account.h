// The render-side account bridge that the host obtains from the service: installs the account
// module's object into V8 contexts and passes account process messages to the module. Everything is
// gated by the cloud switch "SecureLogin".
#pragma once

#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"

struct IJSApiCefAccountHandler : public IUnknown {
  virtual HRESULT SetSecureLoginEnabled(bool enabled) = 0;
  virtual bool IsSupportSecureLogin() = 0;
  // Installs "vrainternalaccountapi" on the context's global object.
  virtual HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) = 0;
  // Only the message is used: its first two arguments go to the account module.
  virtual bool OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int sourceProcess,
                                        IJSApiCefProcessMessage* message) = 0;

 protected:
  // Run by the last Release, never by the host.
  virtual ~IJSApiCefAccountHandler() {}
};
JSAPI_DECLARE_IID(IJSApiCefAccountHandler, "FC3002C1-C5EF-42D0-AB4D-53E0D7C28161");
