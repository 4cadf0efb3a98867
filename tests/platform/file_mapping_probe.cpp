// The other process of the file-mapping tests. It answers one line on stdout per command line read
// from stdin, then waits for the next:
//   grant <target pid> <size> <text>  makes a section of size bytes holding text, keeps a view of it,
//                                     duplicates its handle into the target process and closes its
//                                     own; answers "handle <value in the target>"
//   read <length>                     answers "read <the first length bytes of the kept view>"
//   map <handle> <size> <text>        maps size bytes of a handle granted to this process, writes text
//                                     at their start after reading them, unmaps and closes the handle;
//                                     answers "saw <what the bytes held before, up to a NUL>"
// A failing call answers "error <call> <last error>".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include <windows.h>

namespace {

void answer(const std::string& line) { std::cout << line << std::endl; }

void fail(const char* call) { answer(std::string("error ") + call + " " + std::to_string(GetLastError())); }

char* keptView = nullptr;

void grant(std::istringstream& in) {
  unsigned long target = 0;
  unsigned long size = 0;
  std::string text;
  in >> target >> size >> text;
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(size), nullptr);
  if (!section) return fail("CreateFileMappingW");
  keptView = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, size));
  if (!keptView) return fail("MapViewOfFile");
  std::memcpy(keptView, text.data(), text.size());
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, DWORD(target));
  if (!process) return fail("OpenProcess");
  HANDLE granted = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), section, process, &granted, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return fail("DuplicateHandle");
  CloseHandle(process);
  CloseHandle(section);  // the target's handle does not depend on this one
  answer("handle " + std::to_string(reinterpret_cast<uintptr_t>(granted)));
}

void read(std::istringstream& in) {
  size_t length = 0;
  in >> length;
  if (!keptView) return answer("error read no-view");
  answer("read " + std::string(keptView, strnlen(keptView, length)));
}

void map(std::istringstream& in) {
  uintptr_t value = 0;
  unsigned long size = 0;
  std::string text;
  in >> value >> size >> text;
  HANDLE handle = reinterpret_cast<HANDLE>(value);
  char* view = static_cast<char*>(MapViewOfFile(handle, FILE_MAP_WRITE, 0, 0, size));
  if (!view) return fail("MapViewOfFile");
  const std::string before(view, strnlen(view, size));
  std::memcpy(view, text.data(), text.size());
  if (!FlushViewOfFile(view, 0)) return fail("FlushViewOfFile");
  if (!UnmapViewOfFile(view)) return fail("UnmapViewOfFile");
  if (!CloseHandle(handle)) return fail("CloseHandle");
  answer("saw " + before);
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "grant") grant(in);
    else if (command == "read") read(in);
    else if (command == "map") map(in);
    else answer("error unknown " + command);
  }
  return 0;
}
