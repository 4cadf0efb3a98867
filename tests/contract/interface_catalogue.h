// The interface catalogue: for every interface of the binary contract, its identifier as the host
// knows it and its methods in slot order, checked against the declarations through the table of
// virtual functions that this compiler lays out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <windows.h>

// Slot of a virtual member function in its class's table of virtual functions. On the Itanium C++
// ABI a pointer to a virtual member function holds 1 + the byte offset of its entry in its first word
// (a non-virtual one holds an address, which is even); -1 marks a function that is not virtual.
template <class PMF>
std::ptrdiff_t vtableSlot(PMF method) {
  static_assert(sizeof(PMF) == 2 * sizeof(std::uintptr_t), "Itanium member-function pointer expected");
  std::uintptr_t words[2];
  std::memcpy(words, &method, sizeof words);
  if ((words[0] & 1) == 0) return -1;
  return std::ptrdiff_t((words[0] - 1) / sizeof(void*));
}

// The number of entries of I's table of virtual functions: the slot that one further virtual method
// of a derived class gets.
template <class I>
struct VtableEnd : I {
  virtual void catalogueEnd();
};
template <class I>
std::ptrdiff_t vtableSize() {
  return vtableSlot(&VtableEnd<I>::catalogueEnd);
}

template <class C, class Signature>
using MemberFunction = Signature C::*;

struct CatalogueMethod {
  const char* name;
  std::ptrdiff_t slot;
  bool destructor;  // the virtual deleting destructor: two entries on this ABI (complete, deleting)
};

struct CatalogueInterface {
  const char* name;
  const char* iidText;  // nullptr: the interface has no identifier
  const GUID* iid;      // the identifier as declared
  std::ptrdiff_t firstSlot;  // 3 after IUnknown's; 0 for an interface without a base
  std::vector<CatalogueMethod> methods;
  std::ptrdiff_t size;  // entries of the table of virtual functions
};

// Every table of the catalogue files registers itself here.
std::vector<CatalogueInterface>& catalogue();
struct CatalogueRegistration {
  explicit CatalogueRegistration(std::vector<CatalogueInterface> tables);
};

// One method: SLOT(Interface, Method); an overloaded one names its type:
// SLOT_AS(Interface, Method, HRESULT(int64_t, IJSApiCefFrame**)).
#define SLOT(I, M) CatalogueMethod{#M, vtableSlot(&I::M), false}
#define SLOT_AS(I, M, ...) CatalogueMethod{#M, vtableSlot(static_cast<MemberFunction<I, __VA_ARGS__>>(&I::M)), false}
// The virtual destructor, always the last entry; its slot is known only by position.
#define VIRTUAL_DESTRUCTOR(I) CatalogueMethod{"~" #I, std::has_virtual_destructor<I>::value ? 0 : -1, true}

// An interface with an identifier (IUnknown-based), one without, and one without a base.
#define INTERFACE_WITH_IID(I, text, ...) \
  CatalogueInterface{#I, text, &jsapiIidOf<I>(), 3, {__VA_ARGS__}, vtableSize<I>()}
#define INTERFACE_WITHOUT_IID(I, ...) \
  CatalogueInterface{#I, nullptr, nullptr, 3, {__VA_ARGS__}, vtableSize<I>()}
#define INTERFACE_WITHOUT_BASE(I, ...) \
  CatalogueInterface{#I, nullptr, nullptr, 0, {__VA_ARGS__}, vtableSize<I>()}

// The internal interface of a wrapper: the same three entries for every CEF type.
#define INTERNAL_INTERFACE(I, CefType, text)                                                 \
  CatalogueInterface{#I, text, &jsapiIidOf<I>(), 3,                                          \
                     {SLOT(I, SetCefObject), SLOT(I, GetCefObject), VIRTUAL_DESTRUCTOR(I)}, \
                     vtableSize<I>()}

#define INTERNAL_INTERFACE_WITHOUT_IID(I, CefType)                                            \
  CatalogueInterface{#I, nullptr, nullptr, 3,                                                 \
                     {SLOT(I, SetCefObject), SLOT(I, GetCefObject), VIRTUAL_DESTRUCTOR(I)}, \
                     vtableSize<I>()}

#define CATALOGUE_CONCAT2(a, b) a##b
#define CATALOGUE_CONCAT(a, b) CATALOGUE_CONCAT2(a, b)
#define REGISTER_CATALOGUE(...) \
  static const CatalogueRegistration CATALOGUE_CONCAT(catalogueRegistration, __LINE__)({__VA_ARGS__})
