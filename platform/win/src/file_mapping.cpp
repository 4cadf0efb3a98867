// File mappings over memfd and mmap, the process's numbered handles, process handles and handle
// duplication, once per process (the system part of the stand-in).
//
// Handles into another process. Windows writes a duplicated handle straight into the target's handle
// table; here the target's table is a file, /dev/shm/fpwin-grants-<pid>-<start time>, its "grant
// table". The granting process appends a record naming itself (identifier and start time) and a
// descriptor of the section that it keeps open for the target; the record's position is the handle
// value, in a range of its own (kFirstGranted and up) so that it never meets a value the target hands
// out itself. On the first use of such a value the target reads the record and reopens the memory
// through /proc/<granting pid>/fd/<descriptor> (allowed between processes of one user: opening a
// descriptor link needs read access in ptrace's sense, which Yama's scope does not restrict), marks it
// claimed and holds a descriptor of its own: from then on the two handles are independent. The granting
// process closes descriptors of claimed grants at its next grant, or when it ends; a grant not claimed
// by then is lost (on Windows it would not be). A grant table is removed by its process at exit, and
// tables of processes that are gone are swept when a new one is made.
//
// Chosen over named POSIX shared memory, whose objects outlive a killed process in /dev/shm with
// their whole contents; here a killed process leaves at most a table of a few records.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include "fpwin_testing.h"
#include "kernel_handles.h"

namespace {

constexpr uintptr_t kHandleStep = 4;
constexpr uintptr_t kFirstLocal = 4;
constexpr uintptr_t kFirstGranted = 0x8000;
constexpr uintptr_t kHandleEnd = 0x10000;
constexpr DWORD kMapAccess = SECTION_MAP_READ | SECTION_MAP_WRITE;
const char kGrantTablePrefix[] = "fpwin-grants-";

struct Section {
  Section(int descriptor, uint64_t bytes, bool canWrite) : fd(descriptor), size(bytes), writable(canWrite) {}
  ~Section() { close(fd); }
  const int fd;
  const uint64_t size;
  const bool writable;
};

// A process as a process handle names it: its identifier and start time, so that a later process with
// the same identifier is not taken for it.
struct ProcessId {
  pid_t pid = 0;
  uint64_t start = 0;
};

struct HandleEntry {
  std::shared_ptr<Section> section;  // null for a process handle
  ProcessId process;
  DWORD access = 0;
};

struct View {
  size_t size;
  std::shared_ptr<Section> section;
};

// A grant record in a target's grant table; written once by the granting process, then only its
// claimed field by the target.
struct GrantRecord {
  uint32_t claimed;
  uint32_t sourcePid;
  uint64_t sourceStart;
  int32_t sourceFd;
  uint32_t access;
  uint64_t size;
  uint32_t writable;
  uint32_t reserved;
};

struct OutgoingGrant {
  std::string table;
  uint32_t index;
  int fd;
};

std::mutex tableMutex;
std::map<uintptr_t, HandleEntry> handles;  // guarded by tableMutex
std::map<uintptr_t, View> views;           // by base address; guarded by tableMutex
std::vector<OutgoingGrant> outgoing;       // guarded by tableMutex

// FlushViewOfFile calls, for the testing interface.
struct FlushRecord {
  bool on = false;
  std::vector<fpwin::ViewFlush> calls;
  size_t lost = 0;
};
FlushRecord flushRecord;  // guarded by tableMutex

// Field 22 of /proc/<pid>/stat, the process's start in clock ticks since boot; 0 when no such process.
uint64_t startTimeOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* file = std::fopen(path, "re");
  if (!file) return 0;
  char text[1024];
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  const char* field = std::strrchr(text, ')');  // the command name may hold spaces and parentheses
  if (!field) return 0;
  unsigned long long start = 0;
  // After ")": state (field 3), then fields 4 to 21, then the start time.
  const char* format =
      " %*c %*lld %*lld %*lld %*lld %*lld"       // state, parent, group, session, terminal, its group
      " %*llu %*llu %*llu %*llu %*llu %*llu %*llu"  // flags, faults, times
      " %*lld %*lld %*lld %*lld %*lld %*lld %llu";   // children's times, priority, nice, threads, timer
  if (std::sscanf(field + 1, format, &start) != 1) return 0;
  return start;
}

ProcessId currentProcess() {
  static const ProcessId self{getpid(), startTimeOf(getpid())};
  // A forked child is another process.
  if (self.pid != getpid()) return ProcessId{getpid(), startTimeOf(getpid())};
  return self;
}

std::string grantTablePath(const ProcessId& process) {
  return "/dev/shm/" + std::string(kGrantTablePrefix) + std::to_string(process.pid) + "-" +
         std::to_string(process.start);
}

bool isRunning(const ProcessId& process) { return process.pid > 0 && startTimeOf(process.pid) == process.start; }

// Removes the grant tables of processes that are gone.
void sweepGrantTables() {
  DIR* folder = opendir("/dev/shm");
  if (!folder) return;
  while (dirent* entry = readdir(folder)) {
    if (std::strncmp(entry->d_name, kGrantTablePrefix, sizeof kGrantTablePrefix - 1) != 0) continue;
    long long pid = 0;
    unsigned long long start = 0;
    if (std::sscanf(entry->d_name + sizeof kGrantTablePrefix - 1, "%lld-%llu", &pid, &start) != 2) continue;
    if (!isRunning(ProcessId{pid_t(pid), start})) unlink(("/dev/shm/" + std::string(entry->d_name)).c_str());
  }
  closedir(folder);
}

__attribute__((destructor)) void removeOwnGrantTable() { unlink(grantTablePath(currentProcess()).c_str()); }

// A grant table opened under its exclusive lock.
class LockedFile {
 public:
  LockedFile(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC, 0600)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~LockedFile() {
    if (fd_ >= 0) close(fd_);  // also releases the lock
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  int fd() const { return fd_; }
  bool readRecord(uint32_t index, GrantRecord& record) const {
    return pread(fd_, &record, sizeof record, off_t(index) * off_t(sizeof record)) == ssize_t(sizeof record);
  }

 private:
  int fd_;
};

// Closes the descriptors kept for grants that their target has claimed, or that it can no longer
// claim. With tableMutex held.
void dropSettledGrants() {
  for (auto grant = outgoing.begin(); grant != outgoing.end();) {
    LockedFile table(grant->table, O_RDONLY);
    GrantRecord record{};
    const bool settled = table.fd() < 0 || !table.readRecord(grant->index, record) || record.claimed;
    if (settled) {
      close(grant->fd);
      grant = outgoing.erase(grant);
    } else {
      ++grant;
    }
  }
}

// With tableMutex held: the lowest free value of the caller's own range, 0 when all are taken.
uintptr_t freeLocalValue() {
  for (uintptr_t value = kFirstLocal; value < kFirstGranted; value += kHandleStep)
    if (!handles.count(value)) return value;
  return 0;
}

HANDLE addHandle(HandleEntry entry) {
  const uintptr_t value = freeLocalValue();
  if (!value) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return nullptr;
  }
  handles[value] = std::move(entry);
  return reinterpret_cast<HANDLE>(value);
}

// Takes up a handle another process granted to this one. With tableMutex held.
HandleEntry* claimGrant(uintptr_t value) {
  const uint32_t index = uint32_t((value - kFirstGranted) / kHandleStep);
  LockedFile table(grantTablePath(currentProcess()), O_RDWR);
  GrantRecord record{};
  if (table.fd() < 0 || !table.readRecord(index, record) || record.claimed) return nullptr;
  const ProcessId source{pid_t(record.sourcePid), record.sourceStart};
  if (!isRunning(source)) return nullptr;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/fd/%d", int(record.sourcePid), int(record.sourceFd));
  const int fd = open(path, (record.writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return nullptr;
  record.claimed = 1;
  if (pwrite(table.fd(), &record, sizeof record, off_t(index) * off_t(sizeof record)) != ssize_t(sizeof record)) {
    close(fd);
    return nullptr;
  }
  HandleEntry& entry = handles[value];
  entry.section = std::make_shared<Section>(fd, record.size, record.writable != 0);
  entry.access = record.access;
  return &entry;
}

// The open handle of that value, claiming a granted one on its first use; null when it is not open.
// With tableMutex held.
HandleEntry* findHandle(HANDLE handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value % kHandleStep != 0 || value < kFirstLocal || value >= kHandleEnd) return nullptr;
  auto found = handles.find(value);
  if (found != handles.end()) return &found->second;
  return value >= kFirstGranted ? claimGrant(value) : nullptr;
}

HandleEntry* findSection(HANDLE handle) {
  HandleEntry* entry = findHandle(handle);
  return entry && entry->section ? entry : nullptr;
}

// The process a process handle (or the pseudo handle) names, with the handle's access; false when the
// value is no process handle. With tableMutex held.
bool processOf(HANDLE handle, ProcessId& process, DWORD& access) {
  if (handle == fpwin::currentProcessPseudoHandle()) {
    process = currentProcess();
    access = PROCESS_ALL_ACCESS;
    return true;
  }
  if (!fpwin::isTableHandleValue(handle)) return false;
  HandleEntry* entry = findHandle(handle);
  if (!entry || entry->section) return false;
  process = entry->process;
  access = entry->access;
  return true;
}

bool sameProcess(const ProcessId& a, const ProcessId& b) { return a.pid == b.pid && a.start == b.start; }

// Records a grant of section to target; the target's handle value, 0 on failure (last error set).
// With tableMutex held.
uintptr_t grantTo(const ProcessId& target, const std::shared_ptr<Section>& section, DWORD access) {
  if (!isRunning(target)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  dropSettledGrants();
  const std::string path = grantTablePath(target);
  struct stat existing;
  if (stat(path.c_str(), &existing) != 0) sweepGrantTables();
  LockedFile table(path, O_RDWR | O_CREAT);
  struct stat status;
  if (table.fd() < 0 || fstat(table.fd(), &status) != 0) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  const uint64_t index = uint64_t(status.st_size) / sizeof(GrantRecord);
  const uintptr_t value = kFirstGranted + uintptr_t(index) * kHandleStep;
  if (value >= kHandleEnd) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  const int kept = fcntl(section->fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  const ProcessId self = currentProcess();
  GrantRecord record{};
  record.sourcePid = uint32_t(self.pid);
  record.sourceStart = self.start;
  record.sourceFd = kept;
  record.access = access;
  record.size = section->size;
  record.writable = section->writable ? 1 : 0;
  if (pwrite(table.fd(), &record, sizeof record, off_t(index * sizeof record)) != ssize_t(sizeof record)) {
    close(kept);
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  outgoing.push_back(OutgoingGrant{path, uint32_t(index), kept});
  return value;
}

// The view that holds address, views.end() when none. With tableMutex held.
std::map<uintptr_t, View>::iterator viewHolding(uintptr_t address) {
  auto after = views.upper_bound(address);
  if (after == views.begin()) return views.end();
  auto view = std::prev(after);
  return address < view->first + view->second.size ? view : views.end();
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL fpwin::closeTableHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(tableMutex);
  if (!findHandle(handle)) return fail(ERROR_INVALID_HANDLE);
  handles.erase(reinterpret_cast<uintptr_t>(handle));  // views keep their section
  return TRUE;
}

HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES /*attributes*/, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const uint64_t size = (uint64_t(maximumSizeHigh) << 32) | maximumSizeLow;
  if ((protect != PAGE_READWRITE && protect != PAGE_READONLY) || size == 0 || name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Windows commits the section's memory at creation: so does fallocate, and a section larger than the
  // machine's memory fails at once instead of while it is being reserved.
  const uint64_t memory = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
  if (size > memory || size > uint64_t(INT64_MAX)) {
    SetLastError(ERROR_COMMITMENT_LIMIT);
    return nullptr;
  }
  const int fd = memfd_create("fpwin-section", MFD_CLOEXEC);
  if (fd < 0) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return nullptr;
  }
  if (fallocate(fd, 0, 0, off_t(size)) != 0) {
    close(fd);
    SetLastError(ERROR_COMMITMENT_LIMIT);
    return nullptr;
  }
  auto section = std::make_shared<Section>(fd, size, protect == PAGE_READWRITE);
  std::lock_guard<std::mutex> lock(tableMutex);
  return addHandle(HandleEntry{section, ProcessId{}, SECTION_ALL_ACCESS});
}

LPVOID WINAPI MapViewOfFile(HANDLE fileMappingObject, DWORD desiredAccess, DWORD fileOffsetHigh,
                            DWORD fileOffsetLow, SIZE_T numberOfBytesToMap) {
  std::lock_guard<std::mutex> lock(tableMutex);
  HandleEntry* entry = findSection(fileMappingObject);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The rights the handle must hold; FILE_MAP_ALL_ACCESS needs all of them, as on Windows.
  DWORD needed = 0;
  if (desiredAccess == FILE_MAP_ALL_ACCESS) needed = SECTION_ALL_ACCESS;
  else if (desiredAccess == FILE_MAP_WRITE) needed = kMapAccess;
  else if (desiredAccess == FILE_MAP_READ) needed = SECTION_MAP_READ;
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool write = (needed & SECTION_MAP_WRITE) != 0;
  const uint64_t offset = (uint64_t(fileOffsetHigh) << 32) | fileOffsetLow;
  if (offset % FP_ALLOCATION_GRANULARITY != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  const Section& section = *entry->section;
  const uint64_t size = numberOfBytesToMap ? uint64_t(numberOfBytesToMap)
                                           : (offset < section.size ? section.size - offset : 0);
  if ((entry->access & needed) != needed || (write && !section.writable) || size == 0 || offset > section.size ||
      size > section.size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  void* base = mmap(nullptr, size_t(size), write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, section.fd,
                    off_t(offset));
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  views[reinterpret_cast<uintptr_t>(base)] = View{size_t(size), entry->section};
  return base;
}

namespace {

// FlushViewOfFile with tableMutex held.
BOOL flushViewLocked(LPCVOID baseAddress, SIZE_T numberOfBytesToFlush) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(baseAddress);
  auto view = viewHolding(address);
  if (view == views.end()) return fail(ERROR_INVALID_ADDRESS);
  const uintptr_t end = view->first + view->second.size;
  if (numberOfBytesToFlush > end - address) return fail(ERROR_INVALID_ADDRESS);
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = address - (address - view->first) % page;
  const uintptr_t to = numberOfBytesToFlush ? address + numberOfBytesToFlush : end;
  if (msync(reinterpret_cast<void*>(from), to - from, MS_SYNC) != 0) return fail(ERROR_INVALID_ADDRESS);
  return TRUE;
}

}  // namespace

BOOL WINAPI FlushViewOfFile(LPCVOID baseAddress, SIZE_T numberOfBytesToFlush) {
  std::lock_guard<std::mutex> lock(tableMutex);
  const BOOL result = flushViewLocked(baseAddress, numberOfBytesToFlush);
  if (flushRecord.on) {
    if (flushRecord.calls.size() < fpwin::kMaxViewFlushes)
      flushRecord.calls.push_back(fpwin::ViewFlush{baseAddress, numberOfBytesToFlush, result});
    else
      ++flushRecord.lost;
  }
  return result;
}

void fpwin::recordViewFlushes(bool on) {
  std::lock_guard<std::mutex> lock(tableMutex);
  flushRecord = FlushRecord();
  flushRecord.on = on;
}

std::vector<fpwin::ViewFlush> fpwin::viewFlushes() {
  std::lock_guard<std::mutex> lock(tableMutex);
  return flushRecord.calls;
}

size_t fpwin::viewFlushesLost() {
  std::lock_guard<std::mutex> lock(tableMutex);
  return flushRecord.lost;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto view = views.find(reinterpret_cast<uintptr_t>(baseAddress));
  if (view == views.end()) return fail(ERROR_INVALID_ADDRESS);
  munmap(reinterpret_cast<void*>(view->first), view->second.size);
  views.erase(view);
  return TRUE;
}

DWORD WINAPI GetCurrentProcessId() { return DWORD(getpid()); }

HANDLE WINAPI OpenProcess(DWORD desiredAccess, BOOL /*inheritHandle*/, DWORD processId) {
  const ProcessId process{pid_t(processId), processId ? startTimeOf(pid_t(processId)) : 0};
  if (!process.start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(tableMutex);
  return addHandle(HandleEntry{nullptr, process, desiredAccess});
}

BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE sourceHandle, HANDLE targetProcess,
                            HANDLE* targetHandle, DWORD desiredAccess, BOOL /*inheritHandle*/, DWORD options) {
  std::lock_guard<std::mutex> lock(tableMutex);
  ProcessId source, target;
  DWORD sourceAccess = 0, targetAccess = 0;
  if (!processOf(sourceProcess, source, sourceAccess)) return fail(ERROR_INVALID_HANDLE);
  if (!sameProcess(source, currentProcess())) return fail(ERROR_NOT_SUPPORTED);
  HandleEntry* entry = findSection(sourceHandle);
  if (!entry) return fail(ERROR_INVALID_HANDLE);
  const std::shared_ptr<Section> section = entry->section;
  const DWORD access = (options & DUPLICATE_SAME_ACCESS) ? entry->access : desiredAccess;
  if (options & DUPLICATE_CLOSE_SOURCE) handles.erase(reinterpret_cast<uintptr_t>(sourceHandle));
  if (!processOf(targetProcess, target, targetAccess)) return fail(ERROR_INVALID_HANDLE);
  if (!(targetAccess & PROCESS_DUP_HANDLE)) return fail(ERROR_ACCESS_DENIED);
  if (!targetHandle) return fail(ERROR_INVALID_PARAMETER);
  if (sameProcess(target, currentProcess())) {
    HANDLE duplicate = addHandle(HandleEntry{section, ProcessId{}, access});
    if (!duplicate) return FALSE;
    *targetHandle = duplicate;
    return TRUE;
  }
  const uintptr_t value = grantTo(target, section, access);
  if (!value) return FALSE;
  *targetHandle = reinterpret_cast<HANDLE>(value);
  return TRUE;
}
