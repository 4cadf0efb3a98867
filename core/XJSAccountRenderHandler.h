// The render-side account bridge the host obtains from the service (CreateAccountRenderHandler): it
// installs the account module's object as the global "vrainternalaccountapi" of a V8 context and
// passes account process messages to the module. With the cloud switch "SecureLogin" off it does
// nothing and loads nothing. It fails closed: a handler with secure login on installs the object only
// while the service's companion allows secure login (no service, no companion: refused), and a frame
// whose page the browser side restricted (XJSRestrictedFrames) gets no object, nor do its host-less
// children.
#pragma once

#include <atomic>

#include <windows.h>

#include "core/interfaces/jsapi_account.h"
#include "include/cef_v8.h"

class XJSAccountRenderHandler : public IJSApiCefAccountHandler {
 public:
  XJSAccountRenderHandler() = default;
  XJSAccountRenderHandler(const XJSAccountRenderHandler&) = delete;
  XJSAccountRenderHandler& operator=(const XJSAccountRenderHandler&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

  // Switch off: E_FAIL, the flag unchanged. Turning it on makes the library object (nothing loads).
  HRESULT SetSecureLoginEnabled(bool enabled) override;
  // The module's answer; false with the switch off, without the module or its entry.
  bool IsSupportSecureLogin() override;
  // browser is not used; the object goes into context, inside it (entered for the call).
  HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override;
  // The message's first two arguments, as strings, go to the module's "HandleProcessMessage"; its
  // answer. false with the switch off, for fewer than two arguments, without the module or its entry.
  bool OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int sourceProcess,
                                IJSApiCefProcessMessage* message) override;

 protected:
  ~XJSAccountRenderHandler() override = default;

 private:
  // Set by the host's thread, read by the render main thread.
  std::atomic<bool> secureLoginEnabled_{false};
};

// A new V8 object whose named properties are the account module's (its "CreateJsAccountObject"), in
// the current context; null without the module, its entry or its object, or outside a context.
CefRefPtr<CefV8Value> createAccountV8Object(bool secureLoginEnabled);
