// Catalogue of core/interfaces/jsapi_app.h.
#include "interface_catalogue.h"

#include "core/interfaces/jsapi_app.h"

REGISTER_CATALOGUE(
  INTERFACE_WITHOUT_IID(IJSApiCefApp,
    SLOT(IJSApiCefApp, OnBeforeCommandLineProcessing, HRESULT(const QString&, IJSApiCefCommandLine*)),
    SLOT(IJSApiCefApp, OnRegisterCustomSchemes, HRESULT(IJSApiCefSchemeRegistrar*)),
    SLOT(IJSApiCefApp, GetResourceBundleHandler, HRESULT(IUnknown**)),
    SLOT(IJSApiCefApp, GetBrowserProcessHandler, HRESULT(IJSApiCefBrowserProcessHandler**)),
    SLOT(IJSApiCefApp, GetRenderProcessHandler, HRESULT(IJSApiCefRenderProcessHandler**))),

  INTERFACE_WITHOUT_BASE(IJSApiCefSchemeRegistrar,
    SLOT(IJSApiCefSchemeRegistrar, AddCustomScheme, bool(const QString&, int)),
    VIRTUAL_DESTRUCTOR(IJSApiCefSchemeRegistrar)),

  INTERFACE_WITHOUT_IID(IJSApiCefBrowserProcessHandler,
    SLOT(IJSApiCefBrowserProcessHandler, OnContextInitialized, HRESULT()),
    SLOT(IJSApiCefBrowserProcessHandler, OnBeforeChildProcessLaunch, HRESULT(IJSApiCefCommandLine*)),
    SLOT(IJSApiCefBrowserProcessHandler, OnScheduleMessagePumpWork, HRESULT(int64_t))),

  INTERFACE_WITHOUT_IID(IJSApiCefRenderProcessHandler,
    SLOT(IJSApiCefRenderProcessHandler, Unused3, HRESULT()),
    SLOT(IJSApiCefRenderProcessHandler, OnWebKitInitialized, HRESULT()),
    SLOT(IJSApiCefRenderProcessHandler, OnBrowserCreated, HRESULT(IJSApiCefBrowser*, IJSApiCefDictionaryValue*)),
    SLOT(IJSApiCefRenderProcessHandler, OnBrowserDestroyed, HRESULT(IJSApiCefBrowser*)),
    SLOT(IJSApiCefRenderProcessHandler, GetLoadHandler, HRESULT(IJSApiCefLoadHandler**)),
    SLOT(IJSApiCefRenderProcessHandler, OnContextCreated, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)),
    SLOT(IJSApiCefRenderProcessHandler, OnContextReleased, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)),
    SLOT(IJSApiCefRenderProcessHandler, OnUncaughtException, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*, IJSApiCefV8Exception*, IJSApiCefV8StackTrace*)),
    SLOT(IJSApiCefRenderProcessHandler, OnFocusedNodeChanged, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefDOMNode*)),
    SLOT(IJSApiCefRenderProcessHandler, OnProcessMessageReceived, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, int, IJSApiCefProcessMessage*, bool*)),
    SLOT(IJSApiCefRenderProcessHandler, OnCustomFrameNotify, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*)),
    SLOT(IJSApiCefRenderProcessHandler, OnCustomFrameEvent, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*)),
    SLOT(IJSApiCefRenderProcessHandler, Unused15, HRESULT()),
    SLOT(IJSApiCefRenderProcessHandler, OnCustomFrameMessage, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, const QString&))));
