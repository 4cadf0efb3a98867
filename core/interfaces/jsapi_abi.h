// How the interfaces between frameport and its host are laid out in memory. Both sides compile the
// same declarations; on the home platform (32-bit Windows, Microsoft's C++ ABI) this is the binary
// contract, and the rules below are what keep it there.
//
// Every interface is laid out as a COM interface: one pointer to a table of virtual functions, slots
// 0 to 2 IUnknown's QueryInterface, AddRef and Release, the interface's own methods from slot 3 in
// declaration order (the scheme registrar alone has no IUnknown part and starts at slot 0).
//
// Calling convention: IUnknown's three methods are STDMETHODCALLTYPE (__stdcall on 32-bit Windows),
// as the platform declares them, and every override repeats it. The interfaces' own methods keep the
// compiler's default member convention (__thiscall with Microsoft's 32-bit compiler: this in ECX,
// arguments on the stack, popped by the callee). That is the contract because the host is built with
// the same compiler from these declarations; only IUnknown, which any COM caller may call, has to
// follow the COM convention.
//
// Results: HRESULT is the platform's 32-bit result; AddRef and Release answer ULONG (32-bit). No
// declaration assumes anything else of HRESULT's width.
#pragma once

// Microsoft's ABI places all overloads of one virtual name at the position of the first, in reverse
// declaration order; the Itanium ABI (g++, clang elsewhere) keeps declaration order. An interface with
// an overloaded pair declares it in reverse where this is set, so that both give the contract's slots.
#if defined(_MSC_VER)
#define JSAPI_OVERLOADS_REVERSED 1
#else
#define JSAPI_OVERLOADS_REVERSED 0
#endif
