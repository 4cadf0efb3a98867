// Callbacks both ways: the wrappers through which the host answers CEF's callbacks (against CEF
// callbacks that write down what they heard), and the adapters through which CEF reports to the
// host's one-method callbacks (against host callbacks that write down what they got).
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_factories.h"
#include "bridge/callback.h"
#include "bridge/callback_adapters.h"
#include "bridge/dom_menu_api.h"
#include "bridge/wrapper_factories.h"
#include "network_test_support.h"
#include "test_cef_objects.h"
#include "test_host_objects.h"

namespace {

using nettest::CallRecord;
using nettest::hostWrapper;
using nettest::joined;
using nettest::text;

CallRecord cefHeard;

class HeardAuth : public TestCefAuthCallback {
 public:
  void Continue(const CefString& u, const CefString& p) override {
    cefHeard.note(QString("auth continue [%1] [%2]").arg(text(u), text(p)));
  }
  void Cancel() override { cefHeard.note("auth cancel"); }
};
class HeardBeforeDownload : public TestCefBeforeDownloadCallback {
 public:
  void Continue(const CefString& path, bool dialog) override {
    cefHeard.note(QString("download continue [%1] %2").arg(text(path)).arg(dialog));
  }
};
class HeardCallback : public TestCefCallback {
 public:
  void Continue() override { cefHeard.note("callback continue"); }
  void Cancel() override { cefHeard.note("callback cancel"); }
};
class HeardDownloadItem : public TestCefDownloadItemCallback {
 public:
  void Cancel() override { cefHeard.note("item cancel"); }
  void Pause() override { cefHeard.note("item pause"); }
  void Resume() override { cefHeard.note("item resume"); }
};
class HeardFileDialog : public TestCefFileDialogCallback {
 public:
  void Continue(const std::vector<CefString>& paths) override {
    cefHeard.note(QString("file dialog continue %1 [%2]").arg(paths.size()).arg(joined(paths)));
  }
  void Cancel() override { cefHeard.note("file dialog cancel"); }
};
class HeardJSDialog : public TestCefJSDialogCallback {
 public:
  void Continue(bool success, const CefString& input) override {
    cefHeard.note(QString("js dialog continue %1 [%2]").arg(success).arg(text(input)));
  }
};
class HeardMediaAccess : public TestCefMediaAccessCallback {
 public:
  void Continue(uint32 allowed) override { cefHeard.note(QString("media continue %1").arg(allowed)); }
  void Cancel() override { cefHeard.note("media cancel"); }
};
class HeardRequest : public TestCefRequestCallback {
 public:
  void Continue(bool allow) override { cefHeard.note(QString("request continue %1").arg(allow)); }
  void Cancel() override { cefHeard.note("request cancel"); }
};
class HeardRead : public TestCefResourceReadCallback {
 public:
  void Continue(int read) override { cefHeard.note(QString("read continue %1").arg(read)); }
};
class HeardSkip : public TestCefResourceSkipCallback {
 public:
  void Continue(int64 skipped) override { cefHeard.note(QString("skip continue %1").arg(skipped)); }
};
class HeardContextMenu : public TestCefRunContextMenuCallback {
 public:
  void Continue(int command, cef_event_flags_t flags) override {
    cefHeard.note(QString("context menu continue %1 %2").arg(command).arg(flags));
  }
  void Cancel() override { cefHeard.note("context menu cancel"); }
};

// Wraps a new CEF callback of class Heard through its wrap factory and makes the host's call on it.
template <class Heard, class Host, class Cef>
std::function<HRESULT()> answer(HRESULT (*wrap)(CefRefPtr<Cef>, Host**), std::function<HRESULT(Host&)> call) {
  return [wrap, call] {
    XJSComPtr<Host> wrapper = hostWrapper(wrap, CefRefPtr<Cef>(new Heard));
    return wrapper ? call(*wrapper.get()) : E_UNEXPECTED;
  };
}

TEST(HostFacingCallbacks, EachAnswerReachesCefAsTheHostGaveIt) {
  const int64_t beyond31Bits = (int64_t(1) << 31) + 5;
  struct Case {
    std::function<HRESULT()> call;
    QString heard;
  };
  const Case cases[] = {
      {answer<HeardAuth>(wrapCefAuthCallback,
                         std::function<HRESULT(IJSApiCefAuthCallback&)>(
                             [](IJSApiCefAuthCallback& c) { return c.Continue(QString::fromUtf8("\u00fcser"), "pw"); })),
       QString::fromUtf8("auth continue [\u00fcser] [pw]")},
      {answer<HeardAuth>(wrapCefAuthCallback, std::function<HRESULT(IJSApiCefAuthCallback&)>(
                                                  [](IJSApiCefAuthCallback& c) { return c.Continue("", ""); })),
       "auth continue [] []"},
      {answer<HeardAuth>(wrapCefAuthCallback,
                         std::function<HRESULT(IJSApiCefAuthCallback&)>([](IJSApiCefAuthCallback& c) { return c.Cancel(); })),
       "auth cancel"},
      {answer<HeardBeforeDownload>(wrapCefBeforeDownloadCallback,
                                   std::function<HRESULT(IJSApiCefBeforeDownloadCallback&)>(
                                       [](IJSApiCefBeforeDownloadCallback& c) { return c.Continue("/tmp/x.bin", true); })),
       "download continue [/tmp/x.bin] 1"},
      {answer<HeardCallback>(wrapCefCallback,
                             std::function<HRESULT(IJSApiCefCallback&)>([](IJSApiCefCallback& c) { return c.Continue(); })),
       "callback continue"},
      {answer<HeardCallback>(wrapCefCallback,
                             std::function<HRESULT(IJSApiCefCallback&)>([](IJSApiCefCallback& c) { return c.Cancel(); })),
       "callback cancel"},
      {answer<HeardDownloadItem>(wrapCefDownloadItemCallback, std::function<HRESULT(IJSApiCefDownloadItemCallback&)>(
                                                                  [](IJSApiCefDownloadItemCallback& c) { return c.Cancel(); })),
       "item cancel"},
      {answer<HeardDownloadItem>(wrapCefDownloadItemCallback, std::function<HRESULT(IJSApiCefDownloadItemCallback&)>(
                                                                  [](IJSApiCefDownloadItemCallback& c) { return c.Pause(); })),
       "item pause"},
      {answer<HeardDownloadItem>(wrapCefDownloadItemCallback, std::function<HRESULT(IJSApiCefDownloadItemCallback&)>(
                                                                  [](IJSApiCefDownloadItemCallback& c) { return c.Resume(); })),
       "item resume"},
      // The selected filter has nowhere to go in CEF.
      {answer<HeardFileDialog>(wrapCefFileDialogCallback,
                               std::function<HRESULT(IJSApiCefFileDialogCallback&)>([](IJSApiCefFileDialogCallback& c) {
                                 return c.Continue(7, {"/a", QString::fromUtf8("/\u00e9")});
                               })),
       QString::fromUtf8("file dialog continue 2 [/a,/\u00e9]")},
      {answer<HeardFileDialog>(wrapCefFileDialogCallback, std::function<HRESULT(IJSApiCefFileDialogCallback&)>(
                                                              [](IJSApiCefFileDialogCallback& c) { return c.Continue(-1, {}); })),
       "file dialog continue 0 []"},
      {answer<HeardFileDialog>(wrapCefFileDialogCallback, std::function<HRESULT(IJSApiCefFileDialogCallback&)>(
                                                              [](IJSApiCefFileDialogCallback& c) { return c.Cancel(); })),
       "file dialog cancel"},
      {answer<HeardJSDialog>(wrapCefJSDialogCallback, std::function<HRESULT(IJSApiCefJSDialogCallback&)>(
                                                          [](IJSApiCefJSDialogCallback& c) { return c.Continue(false, ""); })),
       "js dialog continue 0 []"},
      {answer<HeardJSDialog>(wrapCefJSDialogCallback,
                             std::function<HRESULT(IJSApiCefJSDialogCallback&)>([](IJSApiCefJSDialogCallback& c) {
                               return c.Continue(true, QString::fromUtf8("typed \u00e9"));
                             })),
       QString::fromUtf8("js dialog continue 1 [typed \u00e9]")},
      {answer<HeardMediaAccess>(wrapCefMediaAccessCallback, std::function<HRESULT(IJSApiCefMediaAccessCallback&)>(
                                                                [](IJSApiCefMediaAccessCallback& c) { return c.Continue(0x80000003u); })),
       QString("media continue %1").arg(0x80000003u)},
      {answer<HeardRequest>(wrapCefRequestCallback, std::function<HRESULT(IJSApiCefRequestCallback&)>(
                                                        [](IJSApiCefRequestCallback& c) { return c.Continue(true); })),
       "request continue 1"},
      {answer<HeardRequest>(wrapCefRequestCallback, std::function<HRESULT(IJSApiCefRequestCallback&)>(
                                                        [](IJSApiCefRequestCallback& c) { return c.Continue(false); })),
       "request continue 0"},
      {answer<HeardRequest>(wrapCefRequestCallback, std::function<HRESULT(IJSApiCefRequestCallback&)>(
                                                        [](IJSApiCefRequestCallback& c) { return c.Cancel(); })),
       "request cancel"},
      {answer<HeardRead>(wrapCefResourceReadCallback, std::function<HRESULT(IJSApiCefResourceReadCallback&)>(
                                                          [](IJSApiCefResourceReadCallback& c) { return c.Continue(-3); })),
       "read continue -3"},
      {answer<HeardSkip>(wrapCefResourceSkipCallback,
                         std::function<HRESULT(IJSApiCefResourceSkipCallback&)>(
                             [beyond31Bits](IJSApiCefResourceSkipCallback& c) { return c.Continue(beyond31Bits); })),
       QString("skip continue %1").arg(beyond31Bits)},
      {answer<HeardContextMenu>(wrapCefRunContextMenuCallback, std::function<HRESULT(IJSApiCefRunContextMenuCallback&)>(
                                                                   [](IJSApiCefRunContextMenuCallback& c) { return c.Continue(26501, 4); })),
       "context menu continue 26501 4"},
      {answer<HeardContextMenu>(wrapCefRunContextMenuCallback, std::function<HRESULT(IJSApiCefRunContextMenuCallback&)>(
                                                                   [](IJSApiCefRunContextMenuCallback& c) { return c.Cancel(); })),
       "context menu cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heard.toStdString());
    EXPECT_EQ(c.call(), S_OK);
    EXPECT_EQ(cefHeard.take(), QStringList{c.heard});
  }
}

TEST(HostFacingCallbacks, AWrapperKeepsItsCallbackUnansweredUntilReleased) {
  CefRefPtr<CefRequestCallback> callback = new HeardRequest;
  IJSApiCefRequestCallback* wrapper = nullptr;
  ASSERT_EQ(wrapCefRequestCallback(callback, &wrapper), S_OK);
  ASSERT_TRUE(wrapper);
  EXPECT_FALSE(callback->HasOneRef()) << "the wrapper keeps CEF's callback for a later answer";
  EXPECT_EQ(wrapper->Release(), 0u);
  EXPECT_TRUE(callback->HasOneRef());
  EXPECT_TRUE(cefHeard.take().isEmpty()) << "released unanswered";
}

CallRecord hostGot;

class GotCompletion : public TestHostCompletionCallback {
 public:
  HRESULT OnComplete() override {
    hostGot.note("complete");
    return E_FAIL;  // not used
  }
};
class GotDeleteCookies : public TestHostDeleteCookiesCallback {
 public:
  HRESULT OnComplete(int32_t deleted) override {
    hostGot.note(QString("deleted %1").arg(deleted));
    return S_OK;
  }
};
class GotSetCookie : public TestHostSetCookieCallback {
 public:
  HRESULT OnComplete(bool success) override {
    hostGot.note(QString("set %1").arg(success));
    return S_OK;
  }
};
class GotDownloadImage : public TestHostDownloadImageCallback {
 public:
  HRESULT OnDownloadImageFinished(const QString& url, int32_t status, IJSApiCefImage* image) override {
    QString held = "none";
    if (image) {
      held = unwrapCefImage(image) == expected ? "the image" : "another image";
      image->AddRef();
      held += QString(" counted %1").arg(image->Release());
      kept = XJSComPtr<IJSApiCefImage>::retain(image);
    }
    hostGot.note(QString("image [%1] %2 %3").arg(url).arg(status).arg(held));
    return S_OK;
  }
  CefRefPtr<CefImage> expected;
  XJSComPtr<IJSApiCefImage> kept;
};
class GotPdfPrint : public TestHostPdfPrintCallback {
 public:
  HRESULT OnPdfPrintFinished(const QString& path, bool ok) override {
    hostGot.note(QString("pdf [%1] %2").arg(path).arg(ok));
    return S_OK;
  }
};
class GotResolve : public TestHostResolveCallback {
 public:
  HRESULT OnResolveCompleted(int32_t result, const std::vector<QString>& ips) override {
    hostGot.note(QString("resolved %1 %2 [%3]").arg(result).arg(ips.size()).arg(joined(ips)));
    return S_OK;
  }
};
class GotFileDialog : public TestHostRunFileDialogCallback {
 public:
  HRESULT OnFileDialogDismissed(int32_t filter, const std::vector<QString>& paths) override {
    hostGot.note(QString("dismissed %1 %2 [%3]").arg(filter).arg(paths.size()).arg(joined(paths)));
    return S_OK;
  }
};
class GotRelease : public TestHostV8ArrayBufferReleaseCallback {
 public:
  HRESULT ReleaseBuffer(void* buffer) override {
    hostGot.note(QString("release %1").arg(reinterpret_cast<quintptr>(buffer), 0, 16));
    return S_OK;
  }
};
class GotRead : public TestHostResourceReadCallback {
 public:
  HRESULT Continue(int32_t read) override {
    hostGot.note(QString("read %1").arg(read));
    return S_OK;
  }
};
class GotSkip : public TestHostResourceSkipCallback {
 public:
  HRESULT Continue(int64_t skipped) override {
    hostGot.note(QString("skip %1").arg(skipped));
    return S_OK;
  }
};

TEST(OneMethodCallbackAdapters, EachReportReachesTheHostInHostTypes) {
  GotCompletion completion;
  GotDeleteCookies deleteCookies;
  GotSetCookie setCookie;
  GotDownloadImage image;
  GotPdfPrint pdf;
  GotResolve resolve;
  GotFileDialog fileDialog;
  GotRelease release;
  GotRead read;
  GotSkip skip;
  CefRefPtr<CefImage> cefImage = new TestCefImage;
  image.expected = cefImage;
  static char buffer[4];
  const int64_t beyond32Bits = (int64_t(1) << 33) + 1;

  struct Case {
    std::function<void()> report;
    QString got;
  };
  const Case cases[] = {
      {[&] { wrapHostCompletionCallback(&completion)->OnComplete(); }, "complete"},
      {[&] { wrapHostDeleteCookiesCallback(&deleteCookies)->OnComplete(3); }, "deleted 3"},
      {[&] { wrapHostSetCookieCallback(&setCookie)->OnComplete(false); }, "set 0"},
      {[&] { wrapHostDownloadImageCallback(&image)->OnDownloadImageFinished("http://i.test/a.png", 200, cefImage); },
       "image [http://i.test/a.png] 200 the image counted 1"},
      {[&] { wrapHostDownloadImageCallback(&image)->OnDownloadImageFinished("", 404, nullptr); }, "image [] 404 none"},
      {[&] { wrapHostPdfPrintCallback(&pdf)->OnPdfPrintFinished(QString::fromUtf8("/t/\u00e9.pdf").toStdString(), true); },
       QString::fromUtf8("pdf [/t/\u00e9.pdf] 1")},
      {[&] { wrapHostPdfPrintCallback(&pdf)->OnPdfPrintFinished("", false); }, "pdf [] 0"},
      {[&] { wrapHostResolveCallback(&resolve)->OnResolveCompleted(ERR_NONE, {"10.0.0.1", "::1"}); },
       "resolved 0 2 [10.0.0.1,::1]"},
      {[&] { wrapHostResolveCallback(&resolve)->OnResolveCompleted(ERR_NAME_NOT_RESOLVED, {}); },
       QString("resolved %1 0 []").arg(ERR_NAME_NOT_RESOLVED)},
      {[&] { wrapHostRunFileDialogCallback(&fileDialog)->OnFileDialogDismissed({"/a", "/b"}); }, "dismissed 0 2 [/a,/b]"},
      {[&] { wrapHostRunFileDialogCallback(&fileDialog)->OnFileDialogDismissed({}); }, "dismissed 0 0 []"},
      {[&] { wrapHostV8ArrayBufferReleaseCallback(&release)->ReleaseBuffer(buffer + 1); },
       QString("release %1").arg(reinterpret_cast<quintptr>(buffer + 1), 0, 16)},
      {[&] { wrapHostResourceReadCallback(&read)->Continue(-2); }, "read -2"},
      {[&] { wrapHostResourceSkipCallback(&skip)->Continue(beyond32Bits); }, QString("skip %1").arg(beyond32Bits)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.got.toStdString());
    c.report();
    EXPECT_EQ(hostGot.take(), QStringList{c.got});
  }
  // The image the host kept is its own reference; the adapter gave its one back.
  ASSERT_TRUE(image.kept);
  EXPECT_EQ(image.kept->AddRef(), 2u);
  image.kept->Release();
  image.kept.reset();
  image.expected = nullptr;
  EXPECT_TRUE(cefImage->HasOneRef());
  for (ULONG refs : {completion.refs(), deleteCookies.refs(), setCookie.refs(), image.refs(), pdf.refs(),
                     resolve.refs(), fileDialog.refs(), release.refs(), read.refs(), skip.refs()})
    EXPECT_EQ(refs, 1u) << "every adapter gave its host object back";
}

TEST(OneMethodCallbackAdapters, AHostCallbackOfCefsKindIsAdaptedNotUnwrapped) {
  // The host hands a wrapper of CEF's read callback back as its own continuation.
  CefRefPtr<CefResourceReadCallback> cefRead = new HeardRead;
  XJSComPtr<IJSApiCefResourceReadCallback> wrapper = hostWrapper(wrapCefResourceReadCallback, cefRead);
  CefRefPtr<CefResourceReadCallback> adapted = wrapHostResourceReadCallback(wrapper.get());
  ASSERT_TRUE(adapted);
  EXPECT_NE(adapted.get(), cefRead.get());
  adapted->Continue(12);
  EXPECT_EQ(cefHeard.take(), QStringList{"read continue 12"}) << "through the adapter and the wrapper";
}

}  // namespace
