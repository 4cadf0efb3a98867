// Module loading, entry-point lookup and module paths over the dynamic loader (dlopen).
#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

HMODULE loadModule(LPCWSTR fileName) {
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
  // A bare name is looked for beside the executable first, as Windows does.
  QString path = name;
  if (!name.contains(QLatin1Char('/'))) {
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
  dlerror();
  void* handle = dlopen(encoded.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(path.contains(QLatin1Char('/')) ? errorOfLoaderMessage(dlerror()) : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HMODULE>(handle);
}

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

}  // namespace

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) { return loadModule(fileName); }

HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD /*flags*/) {
  if (file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return loadModule(fileName);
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
  if (!address) {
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
