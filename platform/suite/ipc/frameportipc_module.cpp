// The sample IPC module "frameportipc.dll": its export "CreateIpcBrowserServiceMgr" creates a manager
// that records every call it gets, one line each, in the record file (FRAMEPORT_IPC_RECORD_FILE, else
// ipc/recordFile of the suite configuration):
//   Create  AddRef <count>  Release <count>  Destroyed  SetStartupFlag <0|1>  Call <a>  Notify <a>
//   NotifyEx <a> <b> <c>  OnBrowserDestroyed <id>  Query <a>  CallEx <a>  Get
// Its answers, so a caller can tell them from its own: Call(a) and CallEx(a) return a as the HRESULT,
// Notify and NotifyEx return E_FAIL, Query(a) returns a + 1, Get() returns 42.
#include <QString>

#include "core/interfaces/jsapi_service.h"
#include "platform/suite/common/suite_line_file.h"

namespace {

void record(const QString& line) {
  suite_modules::appendLine(
      suite_modules::configuredFile("FRAMEPORT_IPC_RECORD_FILE", QStringLiteral("ipc/recordFile")),
      line.toUtf8() + '\n');
}

class RecordingIpcManager final : public IJSApiIpcBrowserServiceMgr {
 public:
  RecordingIpcManager() { record(QStringLiteral("Create")); }
  ~RecordingIpcManager() { record(QStringLiteral("Destroyed")); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    const ULONG count = ULONG(InterlockedIncrement(&count_));
    record(QStringLiteral("AddRef %1").arg(count));
    return count;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = ULONG(InterlockedDecrement(&count_));
    record(QStringLiteral("Release %1").arg(count));
    if (count == 0) delete this;
    return count;
  }

  HRESULT Call(int32_t a) override {
    record(QStringLiteral("Call %1").arg(a));
    return HRESULT(a);
  }
  HRESULT Notify(int32_t a) override {
    record(QStringLiteral("Notify %1").arg(a));
    return E_FAIL;
  }
  HRESULT NotifyEx(int32_t a, int32_t b, int32_t c) override {
    record(QStringLiteral("NotifyEx %1 %2 %3").arg(a).arg(b).arg(c));
    return E_FAIL;
  }
  HRESULT OnBrowserDestroyed(int browserId) override {
    record(QStringLiteral("OnBrowserDestroyed %1").arg(browserId));
    return S_OK;
  }
  int32_t Query(int32_t a) override {
    record(QStringLiteral("Query %1").arg(a));
    return a + 1;
  }
  HRESULT CallEx(int32_t a) override {
    record(QStringLiteral("CallEx %1").arg(a));
    return HRESULT(a);
  }
  int32_t Get() override {
    record(QStringLiteral("Get"));
    return 42;
  }
  HRESULT SetStartupFlag(bool startupFlag) override {
    record(QStringLiteral("SetStartupFlag %1").arg(startupFlag ? 1 : 0));
    return S_OK;
  }

 private:
  volatile LONG count_ = 1;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateIpcBrowserServiceMgr(IJSApiCefService* service,
                                                                                   IJSApiIpcBrowserServiceMgr** out) {
  if (!service || !out) return E_POINTER;
  *out = new RecordingIpcManager;
  return S_OK;
}
