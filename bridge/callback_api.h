// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_callbacks.h.
#pragma once

#include "core/interfaces/jsapi_callbacks.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefAuthCallback, CefAuthCallback, "3145ED25-DA93-41DD-8328-65AF53D55EE0");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefBeforeDownloadCallback, CefBeforeDownloadCallback,
                                 "6B2DF496-F65B-44C7-B6B8-C5D2EA1FABEC");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefCallback, CefCallback, "3DF0D845-B7EF-451C-B282-96794893FD8D");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefDownloadItemCallback, CefDownloadItemCallback,
                                 "2E1DD13C-C886-4493-8555-9C3A165BE711");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefFileDialogCallback, CefFileDialogCallback,
                                 "52A9CD88-302A-4831-A9B9-F11E0517676A");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefJSDialogCallback, CefJSDialogCallback, "0F3AE6CF-3775-462E-A76F-A775CD94A699");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefMediaAccessCallback, CefMediaAccessCallback,
                                 "12AB2E01-94DB-4E08-818F-AA4ACB7F3309");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefRequestCallback, CefRequestCallback, "20F5123E-764F-4186-A20D-4AC60D6BD161");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefResourceReadCallback, CefResourceReadCallback,
                                 "FE605CED-4FD5-45B5-97AA-7D45F5F6BBA8");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefResourceSkipCallback, CefResourceSkipCallback,
                                 "D5282002-7EE7-47A7-91BA-0D70E8BEF2B8");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefRunContextMenuCallback, CefRunContextMenuCallback,
                                 "F619436D-A750-4E88-87DC-87A5817DE1FC");
