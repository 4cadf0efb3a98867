// The CEF methods of adapters that are not built yet, per CEF interface: each does nothing and
// answers CEF an empty value (false, 0, null) through XJS_ADAPTER_NOT_BUILT_METHODS. A method leaves
// this list when its adapter defines it. CEF methods with a default of CEF's own are not listed:
// an adapter that does not override them keeps CEF's behaviour.
//   NONE(name, (parameter types))   VAL(result type, name, (parameter types))
#pragma once


#define XJS_ADAPTER_NOT_BUILT_NONE(Name, Params) \
  void Name Params override {}
#define XJS_ADAPTER_NOT_BUILT_VALUE(Result, Name, Params) \
  Result Name Params override { return Result(); }
#define XJS_ADAPTER_NOT_BUILT_METHODS(CefInterface) \
  XJS_ADAPTER_NOT_BUILT_##CefInterface(XJS_ADAPTER_NOT_BUILT_NONE, XJS_ADAPTER_NOT_BUILT_VALUE)
