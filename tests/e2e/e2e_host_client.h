// The recording host client of the end-to-end tests: RecordingHostClient (every call as one line, in
// order) with its objects told apart the way a host can tell them, through their host interfaces at
// the time of the call:
//   a browser: "b<identifier>"; a frame: "main" or "sub '<name>'"; a request: "req '<URL>'";
//   any other object: "@".
// It cancels the navigations whose URL is in cancelled; every other answer is RecordingHostClient's.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_host.h"
#include "recording_host_client.h"

class E2EHostClient : public RecordingHostClient {
 public:
  QSet<QString> cancelled;

  HRESULT OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                         bool userGesture, bool isRedirect, bool* cancel) override {
    RecordingHostClient::OnBeforeBrowse(browser, frame, request, userGesture, isRedirect, cancel);
    if (cancel && request) *cancel = cancelled.contains(request->GetURL());
    return S_OK;
  }

 protected:
  QString describeObject(IUnknown* object) override {
    if (auto browser = queried<IJSApiCefBrowser>(object, IID_IJSApiCefBrowser))
      return QStringLiteral("b%1").arg(browser.get()->GetIdentifier());
    if (auto frame = queried<IJSApiCefFrame>(object, IID_IJSApiCefFrame))
      return frame.get()->IsMain() ? QStringLiteral("main")
                                   : QStringLiteral("sub '%1'").arg(frame.get()->GetName());
    if (auto request = queried<IJSApiCefRequest>(object, IID_IJSApiCefRequest))
      return QStringLiteral("req '%1'").arg(request.get()->GetURL());
    return QStringLiteral("@");
  }

 private:
  // An interface asked of an object, released when it goes.
  template <class Interface>
  class Queried {
   public:
    explicit Queried(Interface* object) : object_(object) {}
    Queried(const Queried&) = delete;
    Queried& operator=(const Queried&) = delete;
    ~Queried() {
      if (object_) object_->Release();
    }
    explicit operator bool() const { return object_ != nullptr; }
    Interface* get() const { return object_; }

   private:
    Interface* object_;
  };
  template <class Interface>
  static Queried<Interface> queried(IUnknown* object, REFIID iid) {
    void* out = nullptr;
    if (FAILED(object->QueryInterface(iid, &out))) out = nullptr;
    return Queried<Interface>(static_cast<Interface*>(out));
  }
};

// The identifier of the browser the client heard of last in OnAfterCreated; 0 when none.
inline int lastCreatedBrowser(const E2EHostClient& client) {
  const QStringList created = client.callsOf(QStringLiteral("OnAfterCreated"));
  if (created.isEmpty()) return 0;
  return created.last().section(QLatin1Char('b'), 1).section(QLatin1Char(')'), 0, 0).toInt();
}

// Creates a browser around client in a new window of the host's (*window, the host's to destroy,
// which ends the browser), of requestContext (null: CEF's global one), and runs CEF until it is
// idle; the identifier the client heard in OnAfterCreated, 0 when CEF reported no browser.
// runUntilIdle drives CEF's UI thread.
template <class RunUntilIdle>
int openInHostWindow(IJSApiCefService* service, E2EHostClient* client, const QString& url, HWND* window,
                     RunUntilIdle runUntilIdle, IJSApiCefRequestContext* requestContext = nullptr) {
  *window = service->CreateHiddenWindow();
  JSApiCefWindowInfo info;
  info.parent_window = *window;
  info.style = WS_CHILD | WS_VISIBLE;
  info.width = 800;
  info.height = 600;
  JSApiCefBrowserSettings settings;
  if (!service->CreateBrowser(&info, client, url, &settings, nullptr, requestContext)) return 0;
  runUntilIdle();
  return lastCreatedBrowser(*client);
}

// The frame of the browser under id: the main frame for an empty name; null when there is none.
inline XJSComPtr<IJSApiCefFrame> frameOf(IJSApiCefService* service, int id, const QString& name = QString()) {
  XJSComPtr<IJSApiCefBrowser> browser;
  XJSComPtr<IJSApiCefFrame> found;
  if (FAILED(service->GetBrowser(id, browser.put())) || !browser) return found;
  if (name.isEmpty())
    browser->GetMainFrame(found.put());
  else
    browser->GetFrame(name, found.put());
  return found;
}
