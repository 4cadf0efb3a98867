// Controls of the Windows stand-in for tests and the sample host. Product code never includes this.
//
// Registry file: a UTF-8 text file, located by fpwin::setRegistryFile or, when none is set, by the
// environment variable FRAMEPORT_REGISTRY_FILE; without either the registry is empty. It is read when a
// key is opened. Format:
//   ; comment
//   [HKEY_CURRENT_USER\Software\Corvane\Ordala\6.0\Common]     (HKCU / HKLM abbreviations accepted)
//   InstallRoot=sz:/opt/suite                 REG_SZ, stored UTF-16LE with its terminator
//   Path=expand_sz:%HOME%/suite               REG_EXPAND_SZ, the same bytes
//   EnableCefAsync=dword:1                    REG_DWORD (decimal or 0x hex)
//   Raw=hex(1):41,00,42,00                    raw bytes of the given type (here a REG_SZ "AB" without
//                                             terminator)
//   @=sz:...                                  the key's default value
// Key paths compare case-insensitively; a key exists when it or a key below it has a section.
//
// Load failure injection: the environment variable FRAMEPORT_WIN_FAIL_LOAD, "name:code[,name:code...]",
// makes LoadLibrary(Ex)W of a module whose file name is name (case-insensitive) fail with that last
// error without loading it, e.g. "libcef.dll:1455".
//
// File mappings: fpwin::recordViewFlushes makes the process's FlushViewOfFile calls (of every module)
// visible, so that a test can see that a view was flushed, and which part of it.
//
// Windows: fpwin::windowCreation answers the arguments a live window was created with;
// fpwin::setDestroyCallback tells whoever made a window (the CEF stand-in's browser windows) when it
// goes, as its window procedure would learn from WM_NCDESTROY.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace fpwin {
// Overrides FRAMEPORT_REGISTRY_FILE for this module's copy of the stand-in; empty restores it.
void setRegistryFile(const std::wstring& path);
// Writes text as the registry file at path and points this module's stand-in at it; false when the
// file cannot be written.
bool useRegistryText(const std::wstring& path, const std::string& text);

// One FlushViewOfFile call: its arguments as given and its result.
struct ViewFlush {
  const void* address = nullptr;
  SIZE_T length = 0;
  BOOL result = FALSE;
};
// Starts recording the process's FlushViewOfFile calls afresh (on; what was recorded before goes) or
// stops and forgets them (off). Off at the start. At most kMaxViewFlushes calls are kept; later ones
// are counted by viewFlushesLost.
void recordViewFlushes(bool on);
constexpr size_t kMaxViewFlushes = 4096;
// The calls recorded so far, in order.
std::vector<ViewFlush> viewFlushes();
size_t viewFlushesLost();

// The arguments of CreateWindowExW, as given (the strings copied).
struct WindowCreation {
  DWORD exStyle = 0;
  std::wstring className;
  std::wstring windowName;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LPVOID param = nullptr;
};
// What a window (of any module of the process) was created with; none once it is destroyed or for a
// handle that is no window.
std::optional<WindowCreation> windowCreation(HWND window);

// Called once for a window that was destroyed, by DestroyWindow of it or of a window above it (its
// children and owned windows go first, and so are told first) or by the end of its thread; on the
// destroying thread, once the window and those below it are gone (IsWindow answers FALSE), with no
// lock of the stand-in held, so the callback may call any window function.
typedef void (*DestroyCallback)(HWND window, void* context);
// Sets the window's one callback (a later call replaces it; null removes it); false for a handle that
// is no window.
bool setDestroyCallback(HWND window, DestroyCallback onDestroy, void* context);
}  // namespace fpwin
