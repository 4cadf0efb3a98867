// The catalogue of the binary contract, its one statement of truth: for every interface, its
// identifier as the host knows it and its methods in slot order with their signatures; for every host
// record, the offset of each field on this platform and on the home platform (32-bit Windows,
// Microsoft's ABI). The tables are checked against this compiler's layout (interface_catalogue_test,
// record_layout_test) and against clang's layout for the home platform (home_abi_test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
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
  const char* signature;  // as the table writes it: result(parameters) [const]
  std::ptrdiff_t slot;
  bool destructor;  // the virtual deleting destructor: two entries on Itanium (complete, deleting), one on Microsoft's
};

struct CatalogueInterface {
  const char* name;
  const char* iidText;  // nullptr: the interface has no identifier
  const GUID* iid;      // the identifier as declared
  std::ptrdiff_t firstSlot;  // 3 after IUnknown's; 0 for an interface without a base
  std::vector<CatalogueMethod> methods;
  std::ptrdiff_t size;  // entries of the table of virtual functions
  bool hostFacing;      // declared in the host's header set (the internal wrapper interfaces are not)
};

// Every table of the catalogue files registers itself here.
std::vector<CatalogueInterface>& catalogue();
struct CatalogueRegistration {
  explicit CatalogueRegistration(std::vector<CatalogueInterface> tables);
};

// One method with its exact signature: SLOT(Interface, Method, HRESULT(int64_t, IJSApiCefFrame**)).
// The cast compiles only when the interface declares Method with that result, those parameters and
// that qualification; for an overloaded name it picks the one the line means.
#define SLOT(I, M, ...) \
  CatalogueMethod{#M, #__VA_ARGS__, vtableSlot(static_cast<MemberFunction<I, __VA_ARGS__>>(&I::M)), false}
// The virtual destructor, always the last entry; its slot is known only by position.
#define VIRTUAL_DESTRUCTOR(I) CatalogueMethod{"~" #I, "", std::has_virtual_destructor<I>::value ? 0 : -1, true}

// An interface with an identifier (IUnknown-based), one without, and one without a base.
#define INTERFACE_WITH_IID(I, text, ...) \
  CatalogueInterface{#I, text, &jsapiIidOf<I>(), 3, {__VA_ARGS__}, vtableSize<I>(), true}
#define INTERFACE_WITHOUT_IID(I, ...) \
  CatalogueInterface{#I, nullptr, nullptr, 3, {__VA_ARGS__}, vtableSize<I>(), true}
#define INTERFACE_WITHOUT_BASE(I, ...) \
  CatalogueInterface{#I, nullptr, nullptr, 0, {__VA_ARGS__}, vtableSize<I>(), true}

// The internal interface of a wrapper: the same three entries for every CEF type.
#define INTERNAL_INTERFACE(I, CefType, text)                                                             \
  CatalogueInterface{#I, text, &jsapiIidOf<I>(), 3,                                                      \
                     {SLOT(I, SetCefObject, HRESULT(CefRefPtr<CefType>)),                                \
                      SLOT(I, GetCefObject, CefRefPtr<CefType>()), VIRTUAL_DESTRUCTOR(I)},               \
                     vtableSize<I>(), false}
#define INTERNAL_INTERFACE_WITHOUT_IID(I, CefType)                                                       \
  CatalogueInterface{#I, nullptr, nullptr, 3,                                                            \
                     {SLOT(I, SetCefObject, HRESULT(CefRefPtr<CefType>)),                                \
                      SLOT(I, GetCefObject, CefRefPtr<CefType>()), VIRTUAL_DESTRUCTOR(I)},               \
                     vtableSize<I>(), false}

#define CATALOGUE_CONCAT2(a, b) a##b
#define CATALOGUE_CONCAT(a, b) CATALOGUE_CONCAT2(a, b)
#define REGISTER_CATALOGUE(...) \
  static const CatalogueRegistration CATALOGUE_CONCAT(catalogueRegistration, __LINE__)({__VA_ARGS__})

// Byte offset of a data member from the start of its record, for any record (offsetof is only
// guaranteed for standard-layout ones). Only an address is formed; no object is built.
template <class R, class F>
std::ptrdiff_t memberOffset(F R::*member) {
  alignas(R) static unsigned char storage[sizeof(R)];
  const R* record = reinterpret_cast<const R*>(storage);
  return reinterpret_cast<const unsigned char*>(&(record->*member)) - storage;
}

struct CatalogueField {
  const char* name;
  std::ptrdiff_t offset;      // as this compiler lays the record out
  std::ptrdiff_t here;        // the table's offset on this platform (LP64: pointers and QString 8 bytes)
  std::ptrdiff_t home;        // the table's offset on the home platform (pointers and QString 4 bytes)
};

struct CatalogueRecord {
  const char* name;
  std::ptrdiff_t size;
  std::ptrdiff_t sizeHere;
  std::ptrdiff_t sizeHome;
  std::vector<CatalogueField> fields;  // every field, in declaration order
};

std::vector<CatalogueRecord>& recordCatalogue();

// Test names and messages show a table by its name.
void PrintTo(const CatalogueInterface& table, std::ostream* os);
void PrintTo(const CatalogueRecord& table, std::ostream* os);
struct RecordRegistration {
  explicit RecordRegistration(std::vector<CatalogueRecord> tables);
};

// RECORD(JSApiCefRect, 16, 16, FIELD(JSApiCefRect, x, 0, 0), ...): the size here and at home, then
// each field's offset here and at home.
#define FIELD(R, f, here, home) CatalogueField{#f, memberOffset(&R::f), here, home}
#define RECORD(R, sizeHere, sizeHome, ...) CatalogueRecord{#R, sizeof(R), sizeHere, sizeHome, {__VA_ARGS__}}
#define REGISTER_RECORDS(...) \
  static const RecordRegistration CATALOGUE_CONCAT(recordRegistration, __LINE__)({__VA_ARGS__})
