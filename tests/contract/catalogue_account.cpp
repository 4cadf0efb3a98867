// Catalogue of core/interfaces/jsapi_account.h.
#include "interface_catalogue.h"

#include "core/interfaces/jsapi_account.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefAccountHandler, "FC3002C1-C5EF-42D0-AB4D-53E0D7C28161",
    SLOT(IJSApiCefAccountHandler, SetSecureLoginEnabled, HRESULT(bool)),
    SLOT(IJSApiCefAccountHandler, IsSupportSecureLogin, bool()),
    SLOT(IJSApiCefAccountHandler, OnContextCreated, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)),
    SLOT(IJSApiCefAccountHandler, OnProcessMessageReceived, bool(IJSApiCefBrowser*, IJSApiCefFrame*, int, IJSApiCefProcessMessage*)),
    VIRTUAL_DESTRUCTOR(IJSApiCefAccountHandler)));
