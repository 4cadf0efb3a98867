// Catalogue of core/interfaces/jsapi_app.h.
#include "interface_catalogue.h"

#include "core/interfaces/jsapi_app.h"

REGISTER_CATALOGUE(
  INTERFACE_WITHOUT_IID(IJSApiCefApp,
    SLOT(IJSApiCefApp, OnBeforeCommandLineProcessing),
    SLOT(IJSApiCefApp, OnRegisterCustomSchemes),
    SLOT(IJSApiCefApp, GetResourceBundleHandler),
    SLOT(IJSApiCefApp, GetBrowserProcessHandler),
    SLOT(IJSApiCefApp, GetRenderProcessHandler)),

  INTERFACE_WITHOUT_BASE(IJSApiCefSchemeRegistrar,
    SLOT(IJSApiCefSchemeRegistrar, AddCustomScheme),
    VIRTUAL_DESTRUCTOR(IJSApiCefSchemeRegistrar)),

  INTERFACE_WITHOUT_IID(IJSApiCefBrowserProcessHandler,
    SLOT(IJSApiCefBrowserProcessHandler, OnContextInitialized),
    SLOT(IJSApiCefBrowserProcessHandler, OnBeforeChildProcessLaunch),
    SLOT(IJSApiCefBrowserProcessHandler, OnScheduleMessagePumpWork)),

  INTERFACE_WITHOUT_IID(IJSApiCefRenderProcessHandler,
    SLOT(IJSApiCefRenderProcessHandler, Unused3),
    SLOT(IJSApiCefRenderProcessHandler, OnWebKitInitialized),
    SLOT(IJSApiCefRenderProcessHandler, OnBrowserCreated),
    SLOT(IJSApiCefRenderProcessHandler, OnBrowserDestroyed),
    SLOT(IJSApiCefRenderProcessHandler, GetLoadHandler),
    SLOT(IJSApiCefRenderProcessHandler, OnContextCreated),
    SLOT(IJSApiCefRenderProcessHandler, OnContextReleased),
    SLOT(IJSApiCefRenderProcessHandler, OnUncaughtException),
    SLOT(IJSApiCefRenderProcessHandler, OnFocusedNodeChanged),
    SLOT(IJSApiCefRenderProcessHandler, OnProcessMessageReceived),
    SLOT(IJSApiCefRenderProcessHandler, OnCustomFrameNotify),
    SLOT(IJSApiCefRenderProcessHandler, OnCustomFrameEvent),
    SLOT(IJSApiCefRenderProcessHandler, Unused15),
    SLOT(IJSApiCefRenderProcessHandler, OnCustomFrameMessage)));
