// A host's query handler of the browser-side message router, written on the host header set alone (the
// end-to-end tests use it too). Its answer is chosen by the request text:
//   "echo:<x>"  Success("<x>") inside OnQuery
//   "fail:<x>"  Failure(7, "<x>") inside OnQuery
//   "keep..."   takes it and keeps the callback (kept[query id], with a reference) to answer later
//   "drop..."   takes it and lets the callback go unanswered
//   anything else: declined
// Every call is logged: "query <id> <request>[ persistent] <frame>" (frame: "main", "sub '<name>'" or
// "no frame"; a callback not alone in its count adds " callback shared"), "canceled <id> <frame>".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QString>

#include "core/interfaces/jsapi_host.h"
#include "test_host_object.h"

class TestRouterHandler : public TestHostObject<IJSApiCefMessageRouterBrowserSideHandler> {
 public:
  ~TestRouterHandler() { releaseKept(); }

  bool OnQuery(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int64_t queryId, const QString& request,
               bool persistent, IJSApiCefMessageRouterBrowserSideCallback* callback) override {
    std::string line = "query " + std::to_string(queryId) + " " + request.toStdString() +
                       (persistent ? " persistent " : " ") + describe(frame);
    // The callback is made for the call, with the count 1.
    if (callback) {
      callback->AddRef();
      if (callback->Release() != 1) line += " callback shared";
    } else {
      line += " no callback";
    }
    log.push_back(line);
    if (browser) browsers.push_back(browser->GetIdentifier());
    if (!callback) return false;
    if (request.startsWith(QLatin1String("echo:"))) {
      callback->Success(request.mid(5));
    } else if (request.startsWith(QLatin1String("fail:"))) {
      callback->Failure(7, request.mid(5));
    } else if (request.startsWith(QLatin1String("keep"))) {
      callback->AddRef();
      kept[queryId] = callback;
    } else if (!request.startsWith(QLatin1String("drop"))) {
      return false;
    }
    return true;
  }
  HRESULT OnQueryCanceled(IJSApiCefBrowser*, IJSApiCefFrame* frame, int64_t queryId) override {
    log.push_back("canceled " + std::to_string(queryId) + " " + describe(frame));
    // The callback of a cancelled query is of no use any more.
    auto found = kept.find(queryId);
    if (found != kept.end()) {
      found->second->Release();
      kept.erase(found);
    }
    return S_OK;
  }

  // The kept callback of a query; null when none.
  IJSApiCefMessageRouterBrowserSideCallback* callbackOf(int64_t queryId) const {
    auto found = kept.find(queryId);
    return found == kept.end() ? nullptr : found->second;
  }
  // Lets one kept callback go, answered or not.
  void release(int64_t queryId) {
    auto found = kept.find(queryId);
    if (found == kept.end()) return;
    found->second->Release();
    kept.erase(found);
  }
  void releaseKept() {
    for (auto& entry : kept) entry.second->Release();
    kept.clear();
  }
  std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  std::vector<std::string> log;
  std::vector<int> browsers;  // the browser of every query it was asked
  std::map<int64_t, IJSApiCefMessageRouterBrowserSideCallback*> kept;

 private:
  static std::string describe(IJSApiCefFrame* frame) {
    if (!frame) return "no frame";
    return frame->IsMain() ? "main" : "sub '" + frame->GetName().toStdString() + "'";
  }
};
