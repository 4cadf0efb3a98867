// Module loading, entry-point lookup and module paths over the dynamic loader (dlopen).
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include "win_text.h"

namespace {

QString executablePath() {
  return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

void* executableHandle() {
  static void* const handle = dlopen(nullptr, RTLD_LAZY);
  return handle;
}

// Windows appends ".dll" to a base name without any extension.
QString withDefaultExtension(const QString& name) {
  const QString base = name.section(QLatin1Char('/'), -1);
  return base.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".dll");
}

// The injected failure for a module file name (FRAMEPORT_WIN_FAIL_LOAD), 0 when none.
DWORD injectedLoadFailure(const QString& fileName) {
  const QByteArray spec = qgetenv("FRAMEPORT_WIN_FAIL_LOAD");
  if (spec.isEmpty()) return 0;
  for (const QString& entry : QString::fromLocal8Bit(spec).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int colon = entry.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) continue;
    if (entry.left(colon).trimmed().compare(fileName, Qt::CaseInsensitive) == 0)
      return DWORD(entry.mid(colon + 1).trimmed().toULong());
  }
  return 0;
}

DWORD errorOfLoaderMessage(const char* message) {
  const QByteArray text(message ? message : "");
  if (text.contains("Permission denied")) return ERROR_ACCESS_DENIED;
  if (text.contains("Cannot allocate memory")) return ERROR_COMMITMENT_LIMIT;
  if (text.contains("failed to map segment")) return ERROR_NO_SYSTEM_RESOURCES;
  // A dependency that cannot be found or resolved fails like a missing module on Windows.
  if (text.contains("cannot open shared object file") || text.contains("undefined symbol"))
    return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

// The names a module file asks the loader for (its DT_NEEDED entries); empty when the file is not an ELF
// object of this process's class or cannot be read.
QStringList neededNames(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  if (size < qint64(sizeof(ElfW(Ehdr)))) return {};
  const uchar* data = file.map(0, size);
  if (!data) return {};
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(data);
  const unsigned char nativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != nativeClass ||
      header->e_phentsize != sizeof(ElfW(Phdr)) || header->e_phoff % alignof(ElfW(Phdr)) != 0 ||
      header->e_phoff > quint64(size) || header->e_phnum > (quint64(size) - header->e_phoff) / sizeof(ElfW(Phdr)))
    return {};
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(data + header->e_phoff);
  const ElfW(Phdr)* dynamic = nullptr;
  for (int i = 0; i < header->e_phnum; ++i)
    if (segments[i].p_type == PT_DYNAMIC) dynamic = &segments[i];
  if (!dynamic || dynamic->p_offset % alignof(ElfW(Dyn)) != 0 || dynamic->p_offset > quint64(size) ||
      dynamic->p_filesz > quint64(size) - dynamic->p_offset)
    return {};
  // The string table is given by its address; the loadable segment holding it gives its file offset.
  auto fileOffset = [&](ElfW(Addr) address, quint64* offset) {
    for (int i = 0; i < header->e_phnum; ++i) {
      const ElfW(Phdr)& s = segments[i];
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz) {
        *offset = s.p_offset + (address - s.p_vaddr);
        return *offset < quint64(size);
      }
    }
    return false;
  };
  const auto* entries = reinterpret_cast<const ElfW(Dyn)*>(data + dynamic->p_offset);
  const size_t count = dynamic->p_filesz / sizeof(ElfW(Dyn));
  std::vector<quint64> needed;
  ElfW(Addr) stringsAddress = 0;
  quint64 stringsSize = 0;
  for (size_t i = 0; i < count && entries[i].d_tag != DT_NULL; ++i) {
    if (entries[i].d_tag == DT_NEEDED) needed.push_back(entries[i].d_un.d_val);
    if (entries[i].d_tag == DT_STRTAB) stringsAddress = entries[i].d_un.d_ptr;
    if (entries[i].d_tag == DT_STRSZ) stringsSize = entries[i].d_un.d_val;
  }
  quint64 strings = 0;
  if (needed.empty() || !fileOffset(stringsAddress, &strings)) return {};
  stringsSize = std::min<quint64>(stringsSize, quint64(size) - strings);
  QStringList names;
  for (const quint64 at : needed) {
    if (at >= stringsSize) continue;
    const char* name = reinterpret_cast<const char*>(data + strings + at);
    const void* end = std::memchr(name, '\0', stringsSize - at);
    if (end) names << QFile::decodeName(QByteArray(name, int(static_cast<const char*>(end) - name)));
  }
  return names;
}

// Whether the loader already has a module it would hand out for this name (by its soname or file).
bool alreadyLoaded(const QString& name) {
  void* handle = dlopen(QFile::encodeName(name).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// The altered search: the dependencies of a module, and theirs, that lie in the module's own folder
// and are not loaded yet are loaded from there before the module, so that the loader, which matches a
// needed name to a loaded module by its soname, binds the module to them. Holds them until the module
// is loaded (which then keeps them) or has failed (which then drops them).
class FolderDependencies {
 public:
  explicit FolderDependencies(const QString& folder) : folder_(folder) {}
  ~FolderDependencies() {
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) dlclose(*it);
  }
  FolderDependencies(const FolderDependencies&) = delete;
  FolderDependencies& operator=(const FolderDependencies&) = delete;

  void loadFor(const QString& modulePath) {
    for (const QString& name : neededNames(modulePath)) {
      if (name.contains(QLatin1Char('/')) || seen_.contains(name)) continue;
      seen_.insert(name);
      const QString candidate = folder_ + QLatin1Char('/') + name;
      if (alreadyLoaded(name) || !QFileInfo(candidate).isFile()) continue;
      loadFor(candidate);
      // A dependency that fails here fails again, and is reported, when the module itself loads.
      if (void* handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL))
        handles_.push_back(handle);
    }
  }

 private:
  const QString folder_;
  QSet<QString> seen_;
  std::vector<void*> handles_;
};

struct ModuleSearch {
  QString wanted;      // a file name, or an absolute path when byPath
  bool byPath = false;
  QByteArray found;    // the loader's name of the match
};

int matchLoadedModule(struct dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  const QString loaded = QFile::decodeName(info->dlpi_name);
  const bool match =
      search->byPath ? QFileInfo(loaded).absoluteFilePath() == search->wanted
                     : QFileInfo(loaded).fileName().compare(search->wanted, Qt::CaseInsensitive) == 0;
  if (!match) return 0;
  search->found = info->dlpi_name;
  return 1;
}

HMODULE loadModule(LPCWSTR fileName, bool alteredSearch) {
  QString name = fpwin::fromWide(fileName);
  if (name.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  name = withDefaultExtension(name);
  if (const DWORD injected = injectedLoadFailure(name.section(QLatin1Char('/'), -1))) {
    SetLastError(injected);
    return nullptr;
  }
  // A module loaded under a bare name's file name is handed out again, wherever it was loaded from;
  // the load counts as a reference. Otherwise the name is looked for beside the executable first.
  QString path = name;
  if (!name.contains(QLatin1Char('/'))) {
    ModuleSearch search;
    search.wanted = name;
    if (dl_iterate_phdr(matchLoadedModule, &search)) {
      if (void* loaded = dlopen(search.found.constData(), RTLD_NOW | RTLD_NOLOAD)) {
        SetLastError(ERROR_SUCCESS);
        return reinterpret_cast<HMODULE>(loaded);
      }
    }
    const QString besideExe = QFileInfo(executablePath()).absolutePath() + QLatin1Char('/') + name;
    if (QFileInfo::exists(besideExe)) path = besideExe;
  }
  const QByteArray encoded = QFile::encodeName(path);
  if (path.contains(QLatin1Char('/'))) {
    struct stat info;
    if (::stat(encoded.constData(), &info) != 0) {
      SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  std::unique_ptr<FolderDependencies> dependencies;
  if (alteredSearch && name.contains(QLatin1Char('/'))) {
    dependencies = std::make_unique<FolderDependencies>(QFileInfo(path).absolutePath());
    dependencies->loadFor(path);
  }
  dlerror();
  void* handle = dlopen(encoded.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(path.contains(QLatin1Char('/')) ? errorOfLoaderMessage(dlerror()) : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HMODULE>(handle);
}

// Whether an address lies in the module itself rather than in one of the objects it depends on.
bool definedIn(HMODULE module, void* address) {
  struct link_map* own = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 || !own) return false;
  Dl_info info;
  struct link_map* definer = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&definer), RTLD_DL_LINKMAP)) return false;
  return definer == own;
}

}  // namespace

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) { return loadModule(fileName, false); }

HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
  constexpr DWORD kImplementedFlags = LOAD_WITH_ALTERED_SEARCH_PATH;
  if (file || (flags & ~kImplementedFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return loadModule(fileName, (flags & LOAD_WITH_ALTERED_SEARCH_PATH) != 0);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!procName) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  dlerror();
  void* address = dlsym(module, procName);
  // dlsym also finds what the module's dependencies export; Windows answers the module's own exports.
  if (!address || !definedIn(module, address)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  if (!module || dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return reinterpret_cast<HMODULE>(executableHandle());
  ModuleSearch search;
  const QString given = fpwin::fromWide(moduleName);
  const QString name = withDefaultExtension(given);
  search.byPath = name.contains(QLatin1Char('/'));
  search.wanted = search.byPath ? QFileInfo(name).absoluteFilePath() : name;
  // The executable, by its own name (which has no ".dll" to imply).
  const QString exe = executablePath();
  if (!given.isEmpty() && (search.byPath ? QFileInfo(given).absoluteFilePath() == exe
                                         : QFileInfo(exe).fileName().compare(given, Qt::CaseInsensitive) == 0))
    return reinterpret_cast<HMODULE>(executableHandle());
  if (name.isEmpty() || !dl_iterate_phdr(matchLoadedModule, &search)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The loader's own handle for the module, without keeping the reference RTLD_NOLOAD adds: the module
  // stays loaded by whoever loaded it.
  void* handle = dlopen(search.found.constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);
  return reinterpret_cast<HMODULE>(handle);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  QString path;
  if (!module || module == reinterpret_cast<HMODULE>(executableHandle())) {
    path = executablePath();
  } else {
    struct link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // The path the module was loaded by, made absolute but with symbolic links kept, as Windows
    // reports the path a module was loaded from.
    path = map->l_name && *map->l_name ? QFileInfo(QFile::decodeName(map->l_name)).absoluteFilePath()
                                       : executablePath();
  }
  if (path.isEmpty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return fpwin::copyToWideBuffer(QDir::cleanPath(path), fileName, size);
}
