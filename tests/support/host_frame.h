// A frame object of the host's own, for code that takes the host-facing frame interface: it answers
// its identifier, main-frame flag and URL; every other call does nothing. It lives on the stack, so
// its count is only observed.
#pragma once

#include <atomic>

#include "bridge/browser_api.h"

class HostFrame final : public IJSApiCefFrame {
 public:
  explicit HostFrame(int64_t id, bool isMain = true, const QString& url = QString())
      : id_(id), isMain_(isMain), url_(url) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  bool IsValid() override { return true; }
  HRESULT Undo() override { return S_OK; }
  HRESULT Redo() override { return S_OK; }
  HRESULT Cut() override { return S_OK; }
  HRESULT Copy() override { return S_OK; }
  HRESULT Paste() override { return S_OK; }
  HRESULT Delete() override { return S_OK; }
  HRESULT SelectAll() override { return S_OK; }
  HRESULT ViewSource() override { return S_OK; }
  HRESULT GetSource(IJSApiCefStringVisitor*) override { return E_NOTIMPL; }
  HRESULT GetText(IJSApiCefStringVisitor*) override { return E_NOTIMPL; }
  HRESULT LoadRequest(IJSApiCefRequest*) override { return E_NOTIMPL; }
  HRESULT LoadURL(const QString&) override { return E_NOTIMPL; }
  HRESULT ExecuteJavaScript(const QString&, const QString&, int32_t) override { return E_NOTIMPL; }
  bool IsMain() override { return isMain_; }
  bool IsFocused() override { return false; }
  QString GetName() override { return QString(); }
  int64_t GetIdentifier() override { return id_; }
  HRESULT GetParent(IJSApiCefFrame**) override { return E_NOTIMPL; }
  QString GetURL() override { return url_; }
  HRESULT GetBrowser(IJSApiCefBrowser**) override { return E_NOTIMPL; }
  HRESULT SendProcessMessage(int32_t, IJSApiCefProcessMessage*) override { return E_NOTIMPL; }

  ULONG refs() const { return refs_; }

 private:
  int64_t id_;
  bool isMain_;
  QString url_;
  std::atomic<ULONG> refs_{1};
};
