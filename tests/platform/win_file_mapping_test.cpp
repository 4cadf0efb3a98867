// File mappings of the Windows stand-in: sections, views, handle duplication within this process and
// into another one, and the failures with Windows' codes.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/platform/probe_process.h"

namespace {

const QString kProbe = QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_file_mapping_probe");

HANDLE asHandle(uintptr_t value) { return reinterpret_cast<HANDLE>(value); }
uintptr_t valueOf(HANDLE handle) { return reinterpret_cast<uintptr_t>(handle); }

HANDLE newSection(DWORD size, DWORD protect = PAGE_READWRITE) {
  return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, protect, 0, size, nullptr);
}

struct CreateCase {
  const char* what;
  HANDLE file;
  DWORD protect;
  DWORD sizeHigh;
  DWORD sizeLow;
  const wchar_t* name;
  DWORD error;
};

TEST(WinFileMapping, CreationFailsWithWindowsCodes) {
  const CreateCase cases[] = {
      {"size 0", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 0, nullptr, ERROR_INVALID_PARAMETER},
      {"unknown protection", INVALID_HANDLE_VALUE, 0x40, 0, 4096, nullptr, ERROR_INVALID_PARAMETER},
      {"a file handle", asHandle(8), PAGE_READWRITE, 0, 4096, nullptr, ERROR_INVALID_HANDLE},
      {"no file handle", nullptr, PAGE_READWRITE, 0, 4096, nullptr, ERROR_INVALID_HANDLE},
      {"a name", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 4096, L"Local\\block", ERROR_INVALID_PARAMETER},
      {"beyond any memory", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0x7FFFFFFF, 0, nullptr, ERROR_COMMITMENT_LIMIT},
  };
  for (const CreateCase& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingW(c.file, nullptr, c.protect, c.sizeHigh, c.sizeLow, c.name), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(WinFileMapping, HandlesAreSmallNumbersAndViewsShareTheSectionsMemory) {
  HANDLE section = newSection(8192);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(valueOf(section) % 4, 0u);
  EXPECT_LT(valueOf(section), 0x10000u) << "fits a 32-bit number";
  char* writer = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 8192));
  const char* reader = static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  EXPECT_NE(writer, reader);
  EXPECT_EQ(reader[8191], 0) << "a new section is zeroed";
  std::strcpy(writer + 4000, "pixels");
  EXPECT_STREQ(reader + 4000, "pixels");
  EXPECT_TRUE(FlushViewOfFile(writer + 4000, 6));
  EXPECT_TRUE(FlushViewOfFile(writer, 0));

  // The views outlive the handle.
  ASSERT_TRUE(CloseHandle(section));
  writer[0] = 'x';
  EXPECT_EQ(reader[0], 'x');
  EXPECT_TRUE(UnmapViewOfFile(writer));
  EXPECT_TRUE(UnmapViewOfFile(reader));
}

TEST(WinFileMapping, ViewsAtAnAlignedOffsetSeeThatPartOfTheSection) {
  HANDLE section = newSection(3 * FP_ALLOCATION_GRANULARITY);
  ASSERT_NE(section, nullptr);
  char* whole = static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
  char* tail = static_cast<char*>(MapViewOfFile(section, FILE_MAP_READ, 0, FP_ALLOCATION_GRANULARITY, 0));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(tail, nullptr);
  whole[FP_ALLOCATION_GRANULARITY + 5] = 'q';
  EXPECT_EQ(tail[5], 'q');
  EXPECT_TRUE(FlushViewOfFile(tail, 2 * FP_ALLOCATION_GRANULARITY)) << "the whole tail view";
  SetLastError(0);
  EXPECT_FALSE(FlushViewOfFile(tail, 2 * FP_ALLOCATION_GRANULARITY + 1)) << "one byte past the view";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  EXPECT_TRUE(UnmapViewOfFile(tail));
  EXPECT_TRUE(UnmapViewOfFile(whole));
  EXPECT_TRUE(CloseHandle(section));
}

struct MapCase {
  const char* what;
  HANDLE handle;
  DWORD access;
  DWORD offset;
  SIZE_T bytes;
  DWORD error;
};

TEST(WinFileMapping, MappingFailsWithWindowsCodes) {
  const DWORD size = 2 * FP_ALLOCATION_GRANULARITY;
  HANDLE section = newSection(size);
  HANDLE readOnly = newSection(4096, PAGE_READONLY);
  HANDLE closed = newSection(4096);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, GetCurrentProcessId());
  HANDLE readHandle = nullptr;
  ASSERT_TRUE(section && readOnly && closed && event && process);
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), section, GetCurrentProcess(), &readHandle, FILE_MAP_READ,
                              FALSE, 0));
  ASSERT_TRUE(CloseHandle(closed));
  const MapCase cases[] = {
      {"null", nullptr, FILE_MAP_ALL_ACCESS, 0, 16, ERROR_INVALID_HANDLE},
      {"not a multiple of 4", asHandle(valueOf(section) + 1), FILE_MAP_ALL_ACCESS, 0, 16, ERROR_INVALID_HANDLE},
      {"never opened", asHandle(0x7FF0), FILE_MAP_ALL_ACCESS, 0, 16, ERROR_INVALID_HANDLE},
      {"never granted", asHandle(0xFFF0), FILE_MAP_ALL_ACCESS, 0, 16, ERROR_INVALID_HANDLE},
      {"closed", closed, FILE_MAP_ALL_ACCESS, 0, 16, ERROR_INVALID_HANDLE},
      {"an event", event, FILE_MAP_ALL_ACCESS, 0, 16, ERROR_INVALID_HANDLE},
      {"a process", process, FILE_MAP_ALL_ACCESS, 0, 16, ERROR_INVALID_HANDLE},
      {"larger than the section", section, FILE_MAP_ALL_ACCESS, 0, size + 1, ERROR_ACCESS_DENIED},
      {"past the end from an offset", section, FILE_MAP_READ, FP_ALLOCATION_GRANULARITY,
       FP_ALLOCATION_GRANULARITY + 1, ERROR_ACCESS_DENIED},
      {"offset at the end", section, FILE_MAP_READ, size, 0, ERROR_ACCESS_DENIED},
      {"unaligned offset", section, FILE_MAP_READ, 4096, 16, ERROR_MAPPED_ALIGNMENT},
      {"copy-on-write access", section, 0x0001, 0, 16, ERROR_INVALID_PARAMETER},
      {"writing a read-only section", readOnly, FILE_MAP_WRITE, 0, 16, ERROR_ACCESS_DENIED},
      {"writing through a read handle", readHandle, FILE_MAP_ALL_ACCESS, 0, 16, ERROR_ACCESS_DENIED},
  };
  for (const MapCase& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(c.handle, c.access, 0, c.offset, c.bytes), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  void* view = MapViewOfFile(readHandle, FILE_MAP_READ, 0, 0, 16);
  EXPECT_NE(view, nullptr) << "reading through a read handle";
  EXPECT_TRUE(UnmapViewOfFile(view));
  for (HANDLE h : {section, readOnly, event, process, readHandle}) EXPECT_TRUE(CloseHandle(h));
}

TEST(WinFileMapping, UnmappingFlushingAndClosingWhatIsNotThereFail) {
  HANDLE section = newSection(8192);
  ASSERT_NE(section, nullptr);
  char* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 8192));
  ASSERT_NE(view, nullptr);
  int local = 0;
  const struct {
    const char* what;
    const void* address;
  } notBases[] = {{"inside the view", view + 1}, {"no view", &local}, {"null", nullptr}};
  for (const auto& c : notBases) {
    SetLastError(0);
    EXPECT_FALSE(UnmapViewOfFile(c.address)) << c.what;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS)) << c.what;
  }
  SetLastError(0);
  EXPECT_FALSE(FlushViewOfFile(&local, 4));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  ASSERT_TRUE(UnmapViewOfFile(view));
  SetLastError(0);
  EXPECT_FALSE(FlushViewOfFile(view, 0)) << "an unmapped view";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  SetLastError(0);
  EXPECT_FALSE(UnmapViewOfFile(view)) << "unmapped twice";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
  ASSERT_TRUE(CloseHandle(section));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(section)) << "closed twice";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(SetEvent(section)) << "a section value is no event";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(WinFileMapping, ADuplicateInThisProcessIsIndependentOfItsSource) {
  HANDLE section = newSection(4096);
  ASSERT_NE(section, nullptr);
  HANDLE duplicate = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), section, GetCurrentProcess(), &duplicate, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  EXPECT_NE(duplicate, section);
  char* first = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(first, nullptr);
  std::strcpy(first, "shared");
  ASSERT_TRUE(CloseHandle(section));
  char* second = static_cast<char*>(MapViewOfFile(duplicate, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(second, nullptr) << "the duplicate outlives its source";
  EXPECT_STREQ(second, "shared");

  HANDLE moved = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), duplicate, GetCurrentProcess(), &moved, 0, FALSE,
                              DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(duplicate, FILE_MAP_READ, 0, 0, 0), nullptr) << "closed by DUPLICATE_CLOSE_SOURCE";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(moved));
  EXPECT_TRUE(UnmapViewOfFile(first));
  EXPECT_TRUE(UnmapViewOfFile(second));
}

TEST(WinFileMapping, DuplicationAndProcessHandlesFailWithWindowsCodes) {
  SetLastError(0);
  EXPECT_EQ(OpenProcess(PROCESS_DUP_HANDLE, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(OpenProcess(PROCESS_DUP_HANDLE, FALSE, 0x7FFFFFF0), nullptr) << "no such process";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  HANDLE section = newSection(4096);
  HANDLE queryOnly = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(section && queryOnly && event);
  HANDLE self = GetCurrentProcess();
  HANDLE out = nullptr;
  const struct {
    const char* what;
    HANDLE sourceProcess;
    HANDLE source;
    HANDLE targetProcess;
    HANDLE* target;
    DWORD error;
  } cases[] = {
      {"an event as the source", self, event, self, &out, ERROR_INVALID_HANDLE},
      {"no source", self, nullptr, self, &out, ERROR_INVALID_HANDLE},
      {"a section as the target process", self, section, section, &out, ERROR_INVALID_HANDLE},
      {"target process without PROCESS_DUP_HANDLE", self, section, queryOnly, &out, ERROR_ACCESS_DENIED},
      {"no target handle", self, section, self, nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(DuplicateHandle(c.sourceProcess, c.source, c.targetProcess, c.target, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS))
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(out, nullptr);
  for (HANDLE h : {section, queryOnly, event}) EXPECT_TRUE(CloseHandle(h));
}

TEST(WinFileMapping, AHandleGrantedByAnotherProcessOutlivesItsSourceHandle) {
  ProbeProcess probe(kProbe);
  ASSERT_TRUE(probe.started());
  const std::string granted =
      probe.ask("grant " + std::to_string(GetCurrentProcessId()) + " 4096 from-the-probe");
  ASSERT_EQ(granted.rfind("handle ", 0), 0u) << granted;
  HANDLE handle = asHandle(std::stoul(granted.substr(7)));

  char* view = static_cast<char*>(MapViewOfFile(handle, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
  ASSERT_NE(view, nullptr) << GetLastError();
  EXPECT_STREQ(view, "from-the-probe");
  std::strcpy(view, "from-the-test");
  ASSERT_TRUE(FlushViewOfFile(view, 0));
  EXPECT_EQ(probe.ask("read 64"), "read from-the-test");
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(handle));
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(handle, FILE_MAP_READ, 0, 0, 0), nullptr) << "a closed grant is not taken up again";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(WinFileMapping, AHandleGrantedToAnotherProcessWorksThereAfterTheSourceClosesIt) {
  ProbeProcess probe(kProbe);
  ASSERT_TRUE(probe.started());
  HANDLE section = newSection(4096);
  ASSERT_NE(section, nullptr);
  char* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "question");
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, probe.pid());
  ASSERT_NE(process, nullptr);
  HANDLE there = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), section, process, &there, 0, FALSE, DUPLICATE_SAME_ACCESS));
  ASSERT_TRUE(CloseHandle(section));
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(there, FILE_MAP_READ, 0, 0, 0), nullptr) << "the value is the probe's, not ours";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

  EXPECT_EQ(probe.ask("map " + std::to_string(valueOf(there)) + " 4096 answer"), "saw question");
  EXPECT_STREQ(view, "answeron") << "the probe wrote over the start";
  EXPECT_EQ(probe.ask("map " + std::to_string(valueOf(there)) + " 4096 again"),
            "error MapViewOfFile " + std::to_string(ERROR_INVALID_HANDLE))
      << "the probe closed it";
  EXPECT_TRUE(CloseHandle(process));
  EXPECT_TRUE(UnmapViewOfFile(view));
}

}  // namespace
