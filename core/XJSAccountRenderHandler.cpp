#include "core/XJSAccountRenderHandler.h"

#include "bridge/browser_api.h"
#include "bridge/message_router_api.h"
#include "bridge/v8_api.h"
#include "bridge/values_api.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/XJSRestrictedFrames.h"
#include "core/account_module.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_values.h"
#include "core/query_interface.h"
#include "include/cef_frame.h"
#include "xrt.h"

namespace {

using CreateJsAccountObjectEntry = CefV8InterceptorEx* (*)(bool secureLoginEnabled);
using HandleProcessMessageEntry = bool (*)(const QString& first, const QString& second);
using IsSupportSecureLoginEntry = bool (*)();

constexpr char kAccountGlobal[] = "vrainternalaccountapi";

// The cloud switch, asked on every call.
bool secureLoginSwitch() { return xrt::xcmc::support(QStringLiteral("SecureLogin")); }

// An entry of the account module, which is loaded first (once per process); null when it does not
// load or has no such entry.
template <class Entry>
Entry accountEntry(const char* name) {
  QLibrary& library = accountLibrary();
  if (!library.load()) return nullptr;
  return reinterpret_cast<Entry>(library.resolve(name));
}

// Whether the service's companion allows secure login. Without a service there is no companion to
// allow it.
bool companionAllowsSecureLogin() {
  XJSServiceRef service = referenceService();
  IJSApiCefServiceEx* companion = service ? service->GetServiceEx() : nullptr;
  return companion && companion->GetSecureLoginFlag();
}

}  // namespace

CefRefPtr<CefV8Value> createAccountV8Object(bool secureLoginEnabled) {
  const auto create = accountEntry<CreateJsAccountObjectEntry>("CreateJsAccountObject");
  CefV8InterceptorEx* made = create ? create(secureLoginEnabled) : nullptr;
  if (!made) return nullptr;
  // The module hands over one reference with the object: the holder adopts it.
  CefRefPtr<CefV8InterceptorEx> interceptor(made);
  made->Release();
  return cef_v8value_create_object_ex(interceptor);
}

HRESULT STDMETHODCALLTYPE XJSAccountRenderHandler::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiCefAccountHandler*>(this), riid, ppv);
}

HRESULT XJSAccountRenderHandler::SetSecureLoginEnabled(bool enabled) {
  if (!secureLoginSwitch()) return E_FAIL;
  secureLoginEnabled_.store(enabled);
  if (enabled) accountLibrary();
  return S_OK;
}

bool XJSAccountRenderHandler::IsSupportSecureLogin() {
  if (!secureLoginSwitch()) return false;
  const auto supports = accountEntry<IsSupportSecureLoginEntry>("IsSupportSecureLogin");
  return supports && supports();
}

HRESULT XJSAccountRenderHandler::OnContextCreated(IJSApiCefBrowser* /*browser*/, IJSApiCefFrame* frame,
                                                  IJSApiCefV8Context* context) {
  if (!secureLoginSwitch() || !context) return E_FAIL;
  const bool secureLogin = secureLoginEnabled_.load();
  if (secureLogin && !companionAllowsSecureLogin()) return E_FAIL;
  CefRefPtr<CefV8Context> cefContext = unwrapCefV8Context(context);
  if (!cefContext || !cefContext->IsValid()) return E_FAIL;
  // The context's own document is judged, and the frame the host names for it too.
  CefRefPtr<XJSRestrictedFrames> restricted = renderRestrictedFrames();
  if (restricted->IsFrameRestricted(cefContext->GetFrame()) || restricted->IsFrameRestricted(unwrapCefFrame(frame)))
    return E_FAIL;
  if (!cefContext->Enter()) return E_FAIL;
  CefRefPtr<CefV8Value> object = createAccountV8Object(secureLogin);
  CefRefPtr<CefV8Value> global = object ? cefContext->GetGlobal() : nullptr;
  const bool set = global && global->SetValue(kAccountGlobal, object, V8_PROPERTY_ATTRIBUTE_NONE);
  cefContext->Exit();
  return set ? S_OK : E_FAIL;
}

bool XJSAccountRenderHandler::OnProcessMessageReceived(IJSApiCefBrowser* /*browser*/, IJSApiCefFrame* /*frame*/,
                                                       int /*sourceProcess*/, IJSApiCefProcessMessage* message) {
  if (!secureLoginSwitch() || !message) return false;
  XJSComPtr<IJSApiCefListValue> arguments;
  message->GetArgumentList(arguments.put());
  if (!arguments || arguments->GetSize() < 2) return false;
  const auto handle = accountEntry<HandleProcessMessageEntry>("HandleProcessMessage");
  return handle && handle(arguments->GetString(0), arguments->GetString(1));
}
