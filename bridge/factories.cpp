// The factories of both families, produced from their tables.
#include <type_traits>
#include <utility>

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"
#include "bridge/wrappers.h"

// Each row's class has the row's CEF type and interfaces.
#define XJS_CHECK_WRAPPER_ROW(Stem, Class, wrap, listWrap, unwrap)                                    \
  static_assert(std::is_same<Class::CefObject, Cef##Stem>::value, #Class " wraps Cef" #Stem);       \
  static_assert(std::is_same<Class::Host, IJSApiCef##Stem>::value, #Class " offers IJSApiCef" #Stem); \
  static_assert(std::is_same<Class::Internal, IXJSCef##Stem>::value, #Class " answers IXJSCef" #Stem);
XJS_WRAPPER_TABLE(XJS_CHECK_WRAPPER_ROW)

#define XJS_DEFINE_WRAPPER_FACTORIES(Stem, Class, wrap, listWrap, unwrap)                               \
  XJS_IF(wrap, HRESULT wrapCef##Stem(CefRefPtr<Cef##Stem> object, IJSApiCef##Stem** out) {              \
    return wrapCefWith<Class>(std::move(object), out);                                                  \
  })                                                                                                    \
  XJS_IF(listWrap, void wrapCef##Stem##List(const std::vector<CefRefPtr<Cef##Stem>>& in,                \
                                            std::vector<IJSApiCef##Stem*>* out) {                       \
    wrapCefListWith<Class>(in, out);                                                                    \
  })                                                                                                    \
  XJS_IF(unwrap, CefRefPtr<Cef##Stem> unwrapCef##Stem(IJSApiCef##Stem* wrapper) {                       \
    return unwrapCefWith<Class>(wrapper);                                                               \
  })
XJS_WRAPPER_TABLE(XJS_DEFINE_WRAPPER_FACTORIES)

#define XJS_DEFINE_ADAPTER_FACTORY(Stem, Class)                                                     \
  static_assert(std::is_base_of<XJSCefAdapter<Cef##Stem, IJSApiCef##Stem>, Class>::value,          \
                #Class " adapts IJSApiCef" #Stem " to Cef" #Stem);                                  \
  CefRefPtr<Cef##Stem> wrapHost##Stem(IJSApiCef##Stem* host) { return wrapHostWith<Class>(host); }
XJS_ADAPTER_TABLE(XJS_DEFINE_ADAPTER_FACTORY)

CefRefPtr<CefBaseRefCounted> wrapHostBase(IUnknown* host) { return wrapHostWith<XJSCefBase>(host); }
