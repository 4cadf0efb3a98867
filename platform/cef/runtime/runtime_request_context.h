// What the resource path needs of request contexts: their cookie store, their scheme handler
// factories, and the schemes the runtime knows; and the lifetime of the global context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/cef_request_context.h"
#include "include/cef_scheme.h"
#include "runtime/runtime_cookies.h"

namespace fpcef {

// Contexts can be had from CefInitialize on (before the custom schemes are registered) until
// CefShutdown releases the global one (ReleaseGlobalRequestContext, runtime_browser_objects.h).
void OpenRequestContexts();

// The cookie store of a context of the runtime; null for another object.
std::shared_ptr<CookieStore> CookieStoreOf(CefRefPtr<CefRequestContext> context);
// The factory registered in the context's storage for the scheme and, for a standard scheme, the
// host (or for every host); null when none is.
CefRefPtr<CefSchemeHandlerFactory> SchemeHandlerFactoryFor(CefRefPtr<CefRequestContext> context,
                                                           const std::string& scheme, const std::string& host);

// Schemes: the built-in ones and those the application registered (CefApp::OnRegisterCustomSchemes).
void NoteCustomScheme(const std::string& scheme, int options);
bool IsCustomScheme(const std::string& scheme);
bool IsStandardScheme(const std::string& scheme);
// Served by the runtime itself (its content source): http, https, ws, wss, ftp, file, about, data.
bool IsBuiltInScheme(const std::string& scheme);

// The host of an origin or URL, lower case ("https://A.test:8443/x" -> "a.test"); empty for none.
std::string HostOf(const std::string& url);

// The host table ResolveHost answers from (the test driver's DefineHost); ClearPages empties it.
void DefineHost(const std::string& host, const std::vector<std::string>& addresses);
void ClearHosts();

}  // namespace fpcef
