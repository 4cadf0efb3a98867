// Browser extensions (declared; this runtime loads none).
#pragma once

#include "include/cef_base.h"
#include "include/cef_values.h"

class CefRequestContext;

class CefExtension : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetIdentifier() = 0;
  virtual CefString GetPath() = 0;
  virtual CefRefPtr<CefDictionaryValue> GetManifest() = 0;
  virtual bool IsSame(CefRefPtr<CefExtension> that) = 0;
  virtual CefRefPtr<CefRequestContext> GetLoaderContext() = 0;
  virtual bool IsLoaded() = 0;
  virtual void Unload() = 0;
};

class CefExtensionHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnExtensionLoadFailed(cef_errorcode_t /*result*/) {}
  virtual void OnExtensionLoaded(CefRefPtr<CefExtension> /*extension*/) {}
  virtual void OnExtensionUnloaded(CefRefPtr<CefExtension> /*extension*/) {}
};
