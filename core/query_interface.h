// The QueryInterface rule of the service core's classes: the first interface answers its own
// identifier and IUnknown's, a second interface its own; nothing else is answered.
#pragma once

#include <windows.h>

#include "core/interfaces/jsapi_iid.h"

template <class First>
HRESULT queryInterfaceOf(First* first, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == jsapiIidOf<First>() || riid == IID_IUnknown) {
    *ppv = first;
    first->AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

template <class First, class Second>
HRESULT queryInterfaceOf(First* first, Second* second, REFIID riid, void** ppv) {
  if (ppv && riid == jsapiIidOf<Second>()) {
    *ppv = second;
    second->AddRef();
    return S_OK;
  }
  return queryInterfaceOf(first, riid, ppv);
}
