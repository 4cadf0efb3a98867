// Catalogue of bridge/browser_api.h.
#include "interface_catalogue.h"

#include "bridge/browser_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefFrame, "49578001-7FEC-4753-8E6B-014199AE7CBE",
    SLOT(IJSApiCefFrame, IsValid),
    SLOT(IJSApiCefFrame, Undo),
    SLOT(IJSApiCefFrame, Redo),
    SLOT(IJSApiCefFrame, Cut),
    SLOT(IJSApiCefFrame, Copy),
    SLOT(IJSApiCefFrame, Paste),
    SLOT(IJSApiCefFrame, Delete),
    SLOT(IJSApiCefFrame, SelectAll),
    SLOT(IJSApiCefFrame, ViewSource),
    SLOT(IJSApiCefFrame, GetSource),
    SLOT(IJSApiCefFrame, GetText),
    SLOT(IJSApiCefFrame, LoadRequest),
    SLOT(IJSApiCefFrame, LoadURL),
    SLOT(IJSApiCefFrame, ExecuteJavaScript),
    SLOT(IJSApiCefFrame, IsMain),
    SLOT(IJSApiCefFrame, IsFocused),
    SLOT(IJSApiCefFrame, GetName),
    SLOT(IJSApiCefFrame, GetIdentifier),
    SLOT(IJSApiCefFrame, GetParent),
    SLOT(IJSApiCefFrame, GetURL),
    SLOT(IJSApiCefFrame, GetBrowser),
    SLOT(IJSApiCefFrame, SendProcessMessage)),
  INTERNAL_INTERFACE(IXJSCefFrame, CefFrame, "95E6E3A7-B5B5-42FD-9525-70AAB54FDE0E"));
