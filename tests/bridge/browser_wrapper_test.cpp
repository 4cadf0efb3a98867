// The browser and frame wrappers against the stand-in's real browsers and frames. Browsers and frames
// are compared by IsSame and by identifier, never by pointer: CEF may hand out a new object at every
// crossing.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser_process.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"
#include "test_cef_objects.h"

namespace {

using cef_test_driver::Page;

const char kStart[] = "http://start.test/";
const char kNext[] = "http://next.test/";
const char kChild[] = "http://start.test/child";

class BrowserWrapperTest : public BrowserProcess {
 protected:
  // A browser on kStart, whose page holds a sub-frame "child" on kChild.
  CefRefPtr<CefBrowser> openWithChild() {
    Page child;
    cef_test_driver::DefinePage(kChild, child);
    Page start;
    start.sub_frames = {{"child", kChild}};
    return open(kStart, start);
  }

  int reloads() const {
    int count = 0;
    for (cef_transition_type_t start : client_->starts) count += (start & TT_SOURCE_MASK) == TT_RELOAD;
    return count;
  }
};

// Runs call on a thread that is none of CEF's and waits for it. TID_UI is the test's thread and
// runs nothing meanwhile, so a posted call cannot have run when this returns.
template <class Call>
void offTheUiThread(Call&& call) {
  std::thread worker([&] {
    EXPECT_FALSE(CefCurrentlyOn(TID_UI));
    call();
  });
  worker.join();
}

QString text(const CefString& value) { return QString::fromStdString(value.ToString()); }
QString said(bool answer) { return answer ? "true" : "false"; }
QString answered(HRESULT result) { return QString::number(result); }

// CEF objects that write down every call they get, "Name(argument, ...)", and answer every bool
// question with `flag` and every other one with the values below.
class RecordingCefFrame : public CefFrame {
 public:
  bool IsValid() override { return asked("IsValid()"); }
  void Undo() override { note("Undo()"); }
  void Redo() override { note("Redo()"); }
  void Cut() override { note("Cut()"); }
  void Copy() override { note("Copy()"); }
  void Paste() override { note("Paste()"); }
  void Delete() override { note("Delete()"); }
  void SelectAll() override { note("SelectAll()"); }
  void ViewSource() override { note("ViewSource()"); }
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override {
    note(QString("GetSource(%1)").arg(visitor ? "@" : "null"));
  }
  void GetText(CefRefPtr<CefStringVisitor> visitor) override { note(QString("GetText(%1)").arg(visitor ? "@" : "null")); }
  void LoadRequest(CefRefPtr<CefRequest> request) override {
    note(QString("LoadRequest(%1)").arg(request ? text(request->GetURL()) : "null"));
  }
  void LoadURL(const CefString& url) override { note(QString("LoadURL(%1)").arg(text(url))); }
  void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl, int startLine) override {
    note(QString("ExecuteJavaScript(%1, %2, %3)").arg(text(code), text(scriptUrl)).arg(startLine));
  }
  bool IsMain() override { return asked("IsMain()"); }
  bool IsFocused() override { return asked("IsFocused()"); }
  CefString GetName() override {
    note("GetName()");
    return name;
  }
  int64 GetIdentifier() override {
    note("GetIdentifier()");
    return identifier;
  }
  CefRefPtr<CefFrame> GetParent() override {
    note("GetParent()");
    return parent;
  }
  CefString GetURL() override {
    note("GetURL()");
    return url;
  }
  CefRefPtr<CefBrowser> GetBrowser() override {
    note("GetBrowser()");
    return browser;
  }
  CefRefPtr<CefV8Context> GetV8Context() override {
    note("GetV8Context()");
    return nullptr;
  }
  void VisitDOM(CefRefPtr<CefDOMVisitor>) override { note("VisitDOM()"); }
  CefRefPtr<CefURLRequest> CreateURLRequest(CefRefPtr<CefRequest>, CefRefPtr<CefURLRequestClient>) override {
    note("CreateURLRequest()");
    return nullptr;
  }
  void SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override {
    note(QString("SendProcessMessage(%1, %2)").arg(int(target)).arg(message ? text(message->GetName()) : "null"));
  }

  QStringList calls;
  bool flag = false;
  std::string name = "child";
  std::string url = "http://frame.test/page";
  int64 identifier = 0x123456789LL;  // wider than 32 bits
  CefRefPtr<CefFrame> parent;
  CefRefPtr<CefBrowser> browser;

 private:
  void note(const QString& call) { calls << call; }
  bool asked(const QString& call) {
    note(call);
    return flag;
  }
  IMPLEMENT_REFCOUNTING(RecordingCefFrame);
};

class RecordingCefBrowser : public CefBrowser {
 public:
  bool IsValid() override { return asked("IsValid()"); }
  CefRefPtr<CefBrowserHost> GetHost() override {
    note("GetHost()");
    return host;
  }
  bool CanGoBack() override { return asked("CanGoBack()"); }
  void GoBack() override { note("GoBack()"); }
  bool CanGoForward() override { return asked("CanGoForward()"); }
  void GoForward() override { note("GoForward()"); }
  bool IsLoading() override { return asked("IsLoading()"); }
  void Reload() override { note("Reload()"); }
  void ReloadIgnoreCache() override { note("ReloadIgnoreCache()"); }
  void StopLoad() override { note("StopLoad()"); }
  int GetIdentifier() override {
    note("GetIdentifier()");
    return identifier;
  }
  // The other browser is written by its identifier.
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    return asked(QString("IsSame(%1)").arg(that ? QString::number(that->GetIdentifier()) : "null"));
  }
  bool IsPopup() override { return asked("IsPopup()"); }
  bool HasDocument() override { return asked("HasDocument()"); }
  CefRefPtr<CefFrame> GetMainFrame() override {
    note("GetMainFrame()");
    return frame;
  }
  CefRefPtr<CefFrame> GetFocusedFrame() override {
    note("GetFocusedFrame()");
    return frame;
  }
  CefRefPtr<CefFrame> GetFrame(int64 id) override {
    note(QString("GetFrame(%1)").arg(id));
    return frame;
  }
  CefRefPtr<CefFrame> GetFrame(const CefString& frameName) override {
    note(QString("GetFrame('%1')").arg(text(frameName)));
    return frame;
  }
  size_t GetFrameCount() override {
    note("GetFrameCount()");
    return frameCount;
  }
  void GetFrameIdentifiers(std::vector<int64>& ids) override {
    note(QString("GetFrameIdentifiers(%1 before)").arg(ids.size()));
    ids.push_back(5);
    ids.push_back(0x100000006LL);
  }
  void GetFrameNames(std::vector<CefString>& names) override {
    note(QString("GetFrameNames(%1 before)").arg(names.size()));
    names.push_back("a");
    names.push_back("b");
  }
  bool BrowserExtension1(const CefString& value) override {
    return asked(QString("BrowserExtension1(%1)").arg(text(value)));
  }
  bool BrowserExtension2(const CefString& a, const CefString& b, const CefString& c, const CefString& flagText,
                         const std::vector<CefString>& list1, const std::vector<CefString>& list2) override {
    return asked(QString("BrowserExtension2(%1, %2, %3, %4, [%5], [%6])")
                     .arg(text(a), text(b), text(c), text(flagText), joined(list1), joined(list2)));
  }
  bool BrowserExtension3(const CefString& value) override {
    return asked(QString("BrowserExtension3(%1)").arg(text(value)));
  }
  void BrowserExtension4() override { note("BrowserExtension4()"); }

  QStringList calls;
  bool flag = false;
  int identifier = 41;
  size_t frameCount = 3;
  CefRefPtr<CefFrame> frame;
  CefRefPtr<CefBrowserHost> host;

 private:
  void note(const QString& call) { calls << call; }
  bool asked(const QString& call) {
    note(call);
    return flag;
  }
  static QString joined(const std::vector<CefString>& list) {
    QStringList texts;
    for (const CefString& item : list) texts << text(item);
    return texts.join(',');
  }
  IMPLEMENT_REFCOUNTING(RecordingCefBrowser);
};

// A browser host that answers its window handle only.
class WindowedCefHost : public TestCefBrowserHost {
 public:
  explicit WindowedCefHost(HWND window) : window_(window) {}
  CefWindowHandle GetWindowHandle() override { return window_; }

 private:
  const HWND window_;
};

// The identifier of a frame or browser written to an out-pointer, "untouched", or "null".
template <class I>
QString outIdentifier(I* out) {
  if (out == untouched<I>()) return "untouched";
  if (!out) return "null";
  const QString id = QString::number(out->GetIdentifier());
  out->Release();
  return id;
}

TEST_F(BrowserWrapperTest, AnswersWhatItsBrowserAnswers) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  cef_test_driver::DefinePage(kNext, Page());
  browser->GetMainFrame()->LoadURL(kNext);
  pump();
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);

  EXPECT_EQ(wrapper->GetIdentifier(), browser->GetIdentifier());
  EXPECT_NE(wrapper->GetIdentifier(), 0);
  EXPECT_TRUE(wrapper->HasDocument());
  EXPECT_FALSE(wrapper->IsPopup());
  EXPECT_FALSE(wrapper->IsLoading());
  EXPECT_EQ(wrapper->StopLoad(), S_OK);

  EXPECT_TRUE(wrapper->CanGoBack());
  EXPECT_FALSE(wrapper->CanGoForward());
  EXPECT_EQ(wrapper->GoBack(), S_OK);
  pump();
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), kStart);
  EXPECT_FALSE(wrapper->CanGoBack());
  EXPECT_TRUE(wrapper->CanGoForward());
  EXPECT_EQ(wrapper->GoForward(), S_OK);
  pump();
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), kNext);
}

TEST_F(BrowserWrapperTest, IsLoadingWhileAPageLoads) {
  std::vector<bool> loading;
  client_->onLoadStart = [&](CefRefPtr<CefBrowser> browser) { loading.push_back(wrapped(browser)->IsLoading()); };
  ASSERT_TRUE(open(kStart));
  EXPECT_EQ(loading, std::vector<bool>{true});
}

TEST_F(BrowserWrapperTest, APopupSaysSo) {
  CefRefPtr<CefBrowser> opener = open(kStart);
  ASSERT_TRUE(opener);
  cef_test_driver::DefinePage(kNext, Page());
  ASSERT_TRUE(cef_test_driver::OpenPopup(opener->GetIdentifier(), opener->GetMainFrame()->GetIdentifier(), kNext,
                                         "win", WOD_NEW_POPUP, true));
  pump();
  ASSERT_EQ(client_->created.size(), 2u);
  XJSComPtr<IJSApiCefBrowser> popup = wrapped(client_->created.back());
  EXPECT_NE(popup->GetIdentifier(), opener->GetIdentifier());
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_FALSE(wrapped(opener)->IsPopup());
}

TEST_F(BrowserWrapperTest, FrameLookupsWrapWhatCefFinds) {
  CefRefPtr<CefBrowser> browser = openWithChild();
  ASSERT_TRUE(browser);
  ASSERT_TRUE(browser->GetFrame(CefString("child"))) << "the page made no sub-frame";
  const int64_t mainId = browser->GetMainFrame()->GetIdentifier();
  const int64_t childId = browser->GetFrame(CefString("child"))->GetIdentifier();
  const int64_t focusedId = browser->GetFocusedFrame()->GetIdentifier();
  const int64_t none = 0;

  struct Case {
    const char* lookup;
    std::function<HRESULT(IJSApiCefBrowser&, IJSApiCefFrame**)> call;
    int64_t expected;  // none: no frame, the out-pointer stays as it was
  };
  const Case cases[] = {
      {"main frame", [](IJSApiCefBrowser& b, IJSApiCefFrame** out) { return b.GetMainFrame(out); }, mainId},
      {"focused frame", [](IJSApiCefBrowser& b, IJSApiCefFrame** out) { return b.GetFocusedFrame(out); }, focusedId},
      {"by name", [](IJSApiCefBrowser& b, IJSApiCefFrame** out) { return b.GetFrame(QString("child"), out); },
       childId},
      {"by identifier", [&](IJSApiCefBrowser& b, IJSApiCefFrame** out) { return b.GetFrame(childId, out); },
       childId},
      {"main by identifier", [&](IJSApiCefBrowser& b, IJSApiCefFrame** out) { return b.GetFrame(mainId, out); },
       mainId},
      {"unknown name", [](IJSApiCefBrowser& b, IJSApiCefFrame** out) { return b.GetFrame(QString("nobody"), out); },
       none},
      {"unknown identifier",
       [&](IJSApiCefBrowser& b, IJSApiCefFrame** out) { return b.GetFrame(childId + mainId + 1000, out); }, none},
  };
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lookup);
    IJSApiCefFrame* frame = untouched<IJSApiCefFrame>();
    EXPECT_EQ(c.call(*wrapper.get(), &frame), S_OK);
    if (c.expected == none) {
      EXPECT_EQ(frame, untouched<IJSApiCefFrame>());
      continue;
    }
    ASSERT_NE(frame, untouched<IJSApiCefFrame>());
    ASSERT_NE(frame, nullptr);
    XJSComPtr<IJSApiCefFrame> found(frame);
    EXPECT_EQ(found->GetIdentifier(), c.expected);
    EXPECT_EQ(countOf(frame), 1u) << "the receiver's reference is the only one";
  }
}

TEST_F(BrowserWrapperTest, FrameCountIdentifiersAndNamesAppendToTheHostsLists) {
  CefRefPtr<CefBrowser> browser = openWithChild();
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  EXPECT_EQ(wrapper->GetFrameCount(), browser->GetFrameCount());
  EXPECT_EQ(wrapper->GetFrameCount(), 2u);

  std::vector<int64> cefIds;
  browser->GetFrameIdentifiers(cefIds);
  std::vector<int64_t> ids = {-7};
  EXPECT_EQ(wrapper->GetFrameIdentifiers(ids), S_OK);
  std::vector<int64_t> expectedIds = {-7};
  expectedIds.insert(expectedIds.end(), cefIds.begin(), cefIds.end());
  EXPECT_EQ(ids, expectedIds);

  std::vector<CefString> cefNames;
  browser->GetFrameNames(cefNames);
  std::vector<QString> names = {"x", "y"};
  EXPECT_EQ(wrapper->GetFrameNames(names), S_OK);
  std::vector<QString> expectedNames = {"x", "y"};
  for (const CefString& name : cefNames) expectedNames.push_back(QString::fromStdString(name.ToString()));
  EXPECT_EQ(names, expectedNames);
  EXPECT_NE(std::find(names.begin(), names.end(), QString("child")), names.end());
}

TEST_F(BrowserWrapperTest, IsSameComparesTheBrowsersBehindTheWrappers) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  CefRefPtr<CefBrowser> other = open(kNext);
  ASSERT_TRUE(browser && other);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  XJSComPtr<IJSApiCefBrowser> again = wrapped(browser);
  XJSComPtr<IJSApiCefBrowser> otherWrapper = wrapped(other);
  TestHostBrowser hostBrowser;

  struct Case {
    const char* other;
    IJSApiCefBrowser* argument;
    bool same;
  };
  const Case cases[] = {
      {"itself", wrapper.get(), true},
      {"another wrapper of the same browser", again.get(), true},
      {"a wrapper of another browser", otherWrapper.get(), false},
      {"null", nullptr, false},
      {"the host's own browser object", &hostBrowser, false},
  };
  ASSERT_NE(wrapper.get(), again.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    const ULONG before = c.argument ? countOf(c.argument) : 0;
    EXPECT_EQ(wrapper->IsSame(c.argument), c.same);
    if (c.argument) {
      EXPECT_EQ(countOf(c.argument), before) << "the argument stays borrowed";
    }
  }
}

TEST_F(BrowserWrapperTest, GetHostMakesANewHostWrapperOnEveryCall) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  XJSComPtr<IJSApiCefBrowserHost> first, second;
  EXPECT_EQ(wrapper->GetHost(first.put()), S_OK);
  EXPECT_EQ(wrapper->GetHost(second.put()), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(countOf(first.get()), 1u);
  EXPECT_EQ(countOf(second.get()), 1u);

  const HWND window = browser->GetHost()->GetWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(first->GetWindowHandle(), window);
  EXPECT_EQ(second->GetWindowHandle(), window);
  XJSComPtr<IJSApiCefBrowserHostEx> extension;
  EXPECT_EQ(first->QueryInterface(jsapiIidOf<IJSApiCefBrowserHostEx>(), reinterpret_cast<void**>(extension.put())),
            S_OK);
  EXPECT_TRUE(extension);
}

TEST_F(BrowserWrapperTest, TheWindowHandleIsTheBrowserHostsOne) {
  for (bool windowless : {false, true}) {
    SCOPED_TRACE(windowless ? "windowless" : "windowed");
    CefRefPtr<CefBrowser> browser = open(windowless ? kNext : kStart, Page(), windowless);
    ASSERT_TRUE(browser);
    const HWND window = browser->GetHost()->GetWindowHandle();
    EXPECT_EQ(window == nullptr, windowless) << "the stand-in gives a windowed browser a window, a windowless none";
    EXPECT_EQ(wrapped(browser)->GetWindowHandle(), window);
  }
}

// The calls of the UI-thread rule and the first added method, which is not one of them, with their
// answers: made at once on TID_UI (CEF's answer), posted from elsewhere, and where the post fails.
struct UiCall {
  const char* name;
  std::function<int(IJSApiCefBrowser&)> call;
  int onUi;
  int posted;
  int failed;
};

const QList<QString> kNoList;

std::vector<UiCall> uiCalls() {
  const int ok = S_OK, fail = E_FAIL;
  return {
      {"Reload", [](IJSApiCefBrowser& b) { return int(b.Reload()); }, ok, ok, fail},
      {"ReloadIgnoreCache", [](IJSApiCefBrowser& b) { return int(b.ReloadIgnoreCache()); }, ok, ok, fail},
      {"BrowserExtension2",
       [](IJSApiCefBrowser& b) { return int(b.BrowserExtension2("key", "var a = 1;", "top", false, kNoList, kNoList)); },
       true, true, false},
      {"BrowserExtension2 that CEF refuses",
       [](IJSApiCefBrowser& b) { return int(b.BrowserExtension2("", "var a = 1;", "top", true, {"x"}, kNoList)); },
       false, true, false},
      {"BrowserExtension3", [](IJSApiCefBrowser& b) { return int(b.BrowserExtension3("text")); }, true, true, false},
      {"BrowserExtension3 that CEF refuses", [](IJSApiCefBrowser& b) { return int(b.BrowserExtension3("")); }, false,
       true, false},
      {"BrowserExtension4", [](IJSApiCefBrowser& b) { return int(b.BrowserExtension4()); }, ok, ok, fail},
  };
}

TEST_F(BrowserWrapperTest, OnTheUiThreadTheCallIsMadeAtOnceAndAnswersWhatCefAnswers) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  for (const UiCall& c : uiCalls()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(*wrapper.get()), c.onUi);
  }
}

TEST_F(BrowserWrapperTest, OffTheUiThreadTheCallIsPostedAndAnswersAtOnce) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  for (const UiCall& c : uiCalls()) {
    SCOPED_TRACE(c.name);
    int answer = -1;
    offTheUiThread([&] { answer = c.call(*wrapper.get()); });
    EXPECT_EQ(answer, c.posted);
    pump();
  }
}

TEST_F(BrowserWrapperTest, WithoutAUiThreadThePostFailsAndTheCallSaysSo) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  shutDown();
  ASSERT_FALSE(CefCurrentlyOn(TID_UI));
  for (const UiCall& c : uiCalls()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(*wrapper.get()), c.failed);
  }
}

TEST_F(BrowserWrapperTest, APostedCallRunsWhenTheUiThreadGetsToIt) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  const int64_t mainId = browser->GetMainFrame()->GetIdentifier();

  // The stand-in's second added method runs its script in the main frame, where the driver sees it.
  offTheUiThread([&] { EXPECT_TRUE(wrapper->BrowserExtension2("key", "posted();", "top", true, kNoList, kNoList)); });
  EXPECT_TRUE(cef_test_driver::ExecutedScripts().empty()) << "the call ran before TID_UI ran anything";
  pump();
  const auto scripts = cef_test_driver::ExecutedScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].code, "posted();");
  EXPECT_EQ(scripts[0].frame_id, mainId);

  // One that CEF refuses still answers true off the UI thread, and does nothing when it runs.
  cef_test_driver::ClearRecords();
  offTheUiThread([&] { EXPECT_TRUE(wrapper->BrowserExtension2("", "refused();", "top", true, kNoList, kNoList)); });
  pump();
  EXPECT_TRUE(cef_test_driver::ExecutedScripts().empty());

  // On the UI thread the call is made before it answers.
  EXPECT_TRUE(wrapper->BrowserExtension2("key", "atonce();", "top", false, kNoList, kNoList));
  ASSERT_EQ(cef_test_driver::ExecutedScripts().size(), 1u);
  EXPECT_EQ(cef_test_driver::ExecutedScripts()[0].code, "atonce();");
}

TEST_F(BrowserWrapperTest, APostedReloadReloadsOnceTheUiThreadRunsIt) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  struct Case {
    const char* name;
    HRESULT (IJSApiCefBrowser::*reload)();
  };
  for (const Case& c : {Case{"Reload", &IJSApiCefBrowser::Reload},
                        Case{"ReloadIgnoreCache", &IJSApiCefBrowser::ReloadIgnoreCache}}) {
    SCOPED_TRACE(c.name);
    const int before = reloads();
    offTheUiThread([&] { EXPECT_EQ(((*wrapper.get()).*c.reload)(), S_OK); });
    pump();
    EXPECT_EQ(reloads(), before + 1);
    EXPECT_EQ(((*wrapper.get()).*c.reload)(), S_OK);
    pump();
    EXPECT_EQ(reloads(), before + 2);
  }
  EXPECT_EQ(client_->browsed.back(), kStart);
}

TEST_F(BrowserWrapperTest, TheFirstAddedMethodIsCalledOnTheCallersThread) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  for (const QString& text : {QString(), QString("text")}) {
    SCOPED_TRACE(text.toStdString());
    const bool cefAnswer = browser->BrowserExtension1(text.toStdWString());
    EXPECT_EQ(wrapper->BrowserExtension1(text), cefAnswer);
    bool answer = !cefAnswer;
    offTheUiThread([&] { answer = wrapper->BrowserExtension1(text); });
    EXPECT_EQ(answer, cefAnswer) << "not posted: CEF's own answer";
  }
}

// Every method of the browser wrapper against a recording CEF browser, on CEF's UI thread (so the
// calls of the UI-thread rule are made at once): what reached CEF, and what the host got back, once
// with CEF answering true and once false.
TEST_F(BrowserWrapperTest, EachMethodReachesItsCefMethodAndAnswersWhatCefAnswers) {
  ASSERT_TRUE(CefCurrentlyOn(TID_UI));
  CefRefPtr<RecordingCefBrowser> cef = new RecordingCefBrowser;
  cef->frame = new NumberedCefFrame(77);
  const HWND window = reinterpret_cast<HWND>(uintptr_t(0x4242));
  cef->host = new WindowedCefHost(window);
  XJSComPtr<IJSApiCefBrowser> browser = wrapped(CefRefPtr<CefBrowser>(cef.get()));
  XJSComPtr<IJSApiCefBrowser> other = wrapped(CefRefPtr<CefBrowser>(new NumberedCefBrowser(9)));
  TestHostBrowser hostBrowser;
  const auto frameBy = [](std::function<HRESULT(IJSApiCefBrowser&, IJSApiCefFrame**)> get) {
    return [get](IJSApiCefBrowser& b) {
      IJSApiCefFrame* found = untouched<IJSApiCefFrame>();
      const HRESULT result = get(b, &found);
      return answered(result) + " " + outIdentifier(found);
    };
  };

  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag ? "CEF answers true" : "CEF answers false");
    cef->flag = flag;
    const std::vector<Forward<IJSApiCefBrowser>> forwards = {
        {"GetHost",
         [&](IJSApiCefBrowser& b) {
           XJSComPtr<IJSApiCefBrowserHost> host;
           const HRESULT result = b.GetHost(host.put());
           return answered(result) + " " + (host && host->GetWindowHandle() == window ? "the host" : "no host");
         },
         {"GetHost()"}, "0 the host"},
        {"CanGoBack", [](IJSApiCefBrowser& b) { return said(b.CanGoBack()); }, {"CanGoBack()"}, said(flag)},
        {"GoBack", [](IJSApiCefBrowser& b) { return answered(b.GoBack()); }, {"GoBack()"}, "0"},
        {"CanGoForward", [](IJSApiCefBrowser& b) { return said(b.CanGoForward()); }, {"CanGoForward()"}, said(flag)},
        {"GoForward", [](IJSApiCefBrowser& b) { return answered(b.GoForward()); }, {"GoForward()"}, "0"},
        {"IsLoading", [](IJSApiCefBrowser& b) { return said(b.IsLoading()); }, {"IsLoading()"}, said(flag)},
        {"Reload", [](IJSApiCefBrowser& b) { return answered(b.Reload()); }, {"Reload()"}, "0"},
        {"ReloadIgnoreCache", [](IJSApiCefBrowser& b) { return answered(b.ReloadIgnoreCache()); },
         {"ReloadIgnoreCache()"}, "0"},
        {"StopLoad", [](IJSApiCefBrowser& b) { return answered(b.StopLoad()); }, {"StopLoad()"}, "0"},
        {"GetIdentifier", [](IJSApiCefBrowser& b) { return QString::number(b.GetIdentifier()); },
         {"GetIdentifier()"}, "41"},
        {"IsSame", [&](IJSApiCefBrowser& b) { return said(b.IsSame(other.get())); }, {"IsSame(9)"}, said(flag)},
        {"IsSame with the host's own browser", [&](IJSApiCefBrowser& b) { return said(b.IsSame(&hostBrowser)); },
         {}, "false"},
        {"IsPopup", [](IJSApiCefBrowser& b) { return said(b.IsPopup()); }, {"IsPopup()"}, said(flag)},
        {"HasDocument", [](IJSApiCefBrowser& b) { return said(b.HasDocument()); }, {"HasDocument()"}, said(flag)},
        {"GetMainFrame", frameBy([](IJSApiCefBrowser& b, IJSApiCefFrame** f) { return b.GetMainFrame(f); }),
         {"GetMainFrame()"}, "0 77"},
        {"GetFocusedFrame", frameBy([](IJSApiCefBrowser& b, IJSApiCefFrame** f) { return b.GetFocusedFrame(f); }),
         {"GetFocusedFrame()"}, "0 77"},
        {"GetFrame by name",
         frameBy([](IJSApiCefBrowser& b, IJSApiCefFrame** f) { return b.GetFrame(QString("child"), f); }),
         {"GetFrame('child')"}, "0 77"},
        {"GetFrame by identifier",
         frameBy([](IJSApiCefBrowser& b, IJSApiCefFrame** f) { return b.GetFrame(int64_t(0x200000001LL), f); }),
         {QString("GetFrame(%1)").arg(0x200000001LL)}, "0 77"},
        {"GetFrameCount", [](IJSApiCefBrowser& b) { return QString::number(b.GetFrameCount()); },
         {"GetFrameCount()"}, "3"},
        {"GetFrameIdentifiers",
         [](IJSApiCefBrowser& b) {
           std::vector<int64_t> ids = {-7};
           const HRESULT result = b.GetFrameIdentifiers(ids);
           QStringList texts;
           for (int64_t id : ids) texts << QString::number(id);
           return answered(result) + " " + texts.join(',');
         },
         {"GetFrameIdentifiers(1 before)"}, QString("0 -7,5,%1").arg(0x100000006LL)},
        {"GetFrameNames",
         [](IJSApiCefBrowser& b) {
           std::vector<QString> names = {"x", "y"};
           const HRESULT result = b.GetFrameNames(names);
           return answered(result) + " " + QStringList(names.begin(), names.end()).join(',');
         },
         {"GetFrameNames(0 before)"}, "0 x,y,a,b"},
        {"BrowserExtension1", [](IJSApiCefBrowser& b) { return said(b.BrowserExtension1("one")); },
         {"BrowserExtension1(one)"}, said(flag)},
        {"BrowserExtension2",
         [](IJSApiCefBrowser& b) { return said(b.BrowserExtension2("a", "b", "c", false, {"x", "y"}, {"z"})); },
         {"BrowserExtension2(a, b, c, false, [x,y], [z])"}, said(flag)},
        {"BrowserExtension2 with the flag set",
         [](IJSApiCefBrowser& b) { return said(b.BrowserExtension2("a", "", "top", true, {}, {})); },
         {"BrowserExtension2(a, , top, true, [], [])"}, said(flag)},
        {"BrowserExtension3", [](IJSApiCefBrowser& b) { return said(b.BrowserExtension3("three")); },
         {"BrowserExtension3(three)"}, said(flag)},
        {"BrowserExtension4", [](IJSApiCefBrowser& b) { return answered(b.BrowserExtension4()); },
         {"BrowserExtension4()"}, "0"},
        {"GetWindowHandle",
         [&](IJSApiCefBrowser& b) { return said(b.GetWindowHandle() == window); }, {"GetHost()"}, "true"},
    };
    expectForwards(*browser.get(), &cef->calls, forwards);
  }

  // What CEF does not give leaves the out-pointers alone, and a browser without a host has no window.
  cef->frame = nullptr;
  cef->host = nullptr;
  IJSApiCefFrame* frame = untouched<IJSApiCefFrame>();
  EXPECT_EQ(browser->GetMainFrame(&frame), S_OK);
  EXPECT_EQ(frame, untouched<IJSApiCefFrame>());
  IJSApiCefBrowserHost* host = untouched<IJSApiCefBrowserHost>();
  EXPECT_EQ(browser->GetHost(&host), S_OK);
  EXPECT_EQ(host, untouched<IJSApiCefBrowserHost>());
  EXPECT_EQ(browser->GetWindowHandle(), nullptr);
  EXPECT_EQ(hostBrowser.refs(), 1u);
}

class FrameWrapperTest : public BrowserWrapperTest {};

TEST_F(FrameWrapperTest, AnswersWhatItsFrameAnswers) {
  CefRefPtr<CefBrowser> browser = openWithChild();
  ASSERT_TRUE(browser);
  CefRefPtr<CefFrame> main = browser->GetMainFrame();
  CefRefPtr<CefFrame> child = browser->GetFrame(CefString("child"));
  ASSERT_TRUE(main && child);
  XJSComPtr<IJSApiCefBrowser> browserWrapper = wrapped(browser);

  for (CefRefPtr<CefFrame> frame : {main, child}) {
    SCOPED_TRACE(frame->IsMain() ? "main frame" : "sub-frame");
    XJSComPtr<IJSApiCefFrame> wrapper = wrapped(frame);
    EXPECT_TRUE(wrapper->IsValid());
    EXPECT_EQ(wrapper->IsMain(), frame->IsMain());
    EXPECT_EQ(wrapper->IsFocused(), frame->IsFocused());
    EXPECT_EQ(wrapper->GetName(), QString::fromStdString(frame->GetName().ToString()));
    EXPECT_EQ(wrapper->GetIdentifier(), frame->GetIdentifier());
    EXPECT_EQ(wrapper->GetURL(), QString::fromStdString(frame->GetURL().ToString()));
    EXPECT_FALSE(wrapper->GetURL().isEmpty());

    XJSComPtr<IJSApiCefBrowser> owner;
    EXPECT_EQ(wrapper->GetBrowser(owner.put()), S_OK);
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->IsSame(browserWrapper.get()));
    EXPECT_EQ(owner->GetIdentifier(), browser->GetIdentifier());

    IJSApiCefFrame* parent = untouched<IJSApiCefFrame>();
    EXPECT_EQ(wrapper->GetParent(&parent), S_OK);
    if (frame->IsMain()) {
      EXPECT_EQ(parent, untouched<IJSApiCefFrame>()) << "a main frame has no parent";
    } else {
      ASSERT_NE(parent, untouched<IJSApiCefFrame>());
      XJSComPtr<IJSApiCefFrame> held(parent);
      EXPECT_EQ(held->GetIdentifier(), main->GetIdentifier());
    }
  }
  XJSComPtr<IJSApiCefFrame> named = wrapped(child);
  EXPECT_EQ(named->GetName(), QString("child"));
  EXPECT_TRUE(wrapped(main)->GetName().isEmpty());
}

TEST_F(FrameWrapperTest, TwoWrappersOfOneFrameReportOneIdentifier) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapper = wrapped(browser);
  XJSComPtr<IJSApiCefFrame> first, second;
  wrapper->GetMainFrame(first.put());
  wrapper->GetMainFrame(second.put());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetIdentifier(), second->GetIdentifier());
}

TEST_F(FrameWrapperTest, AFrameKeptAfterItsBrowserClosedIsDetached) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(browser->GetMainFrame());
  browser = nullptr;
  closeBrowsers();
  EXPECT_FALSE(frame->IsValid());
  IJSApiCefBrowser* owner = untouched<IJSApiCefBrowser>();
  EXPECT_EQ(frame->GetBrowser(&owner), S_OK);
  EXPECT_EQ(owner, untouched<IJSApiCefBrowser>());
}

TEST_F(FrameWrapperTest, ExecuteJavaScriptRunsInItsFrame) {
  CefRefPtr<CefBrowser> browser = openWithChild();
  ASSERT_TRUE(browser);
  for (CefRefPtr<CefFrame> frame : {browser->GetMainFrame(), browser->GetFrame(CefString("child"))}) {
    ASSERT_TRUE(frame);
    cef_test_driver::ClearRecords();
    EXPECT_EQ(wrapped(frame)->ExecuteJavaScript("run(\u00e9);", "http://script.test/s.js", 12), S_OK);
    const auto scripts = cef_test_driver::ExecutedScripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].browser_id, browser->GetIdentifier());
    EXPECT_EQ(scripts[0].frame_id, frame->GetIdentifier());
    EXPECT_EQ(scripts[0].code, "run(\u00e9);");
    EXPECT_EQ(scripts[0].script_url, "http://script.test/s.js");
    EXPECT_EQ(scripts[0].start_line, 12);
  }
}

TEST_F(FrameWrapperTest, LoadUrlEscapesTheHashesOfALocalPagesPath) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(browser->GetMainFrame());
  struct Case {
    const char* url;
    const char* reachesCef;
  };
  const Case cases[] = {
      {"file:///C:/add#ins/page.html", "file:///C:/add%23ins/page.html"},
      {"file:///C:/a#b/c#d.html#part", "file:///C:/a%23b/c%23d.html#part"},
      {"file:///C:/addins/page.html#part", "file:///C:/addins/page.html#part"},
      {"file:///C:/a.html/b#c.html", "file:///C:/a.html/b%23c.html"},
      {"file:///C:/add#ins/page.htm", "file:///C:/add#ins/page.htm"},
      {"http://host.test/a#b.html", "http://host.test/a#b.html"},
      {"https://host.test/a#b/page.html", "https://host.test/a#b/page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    client_->browsed.clear();
    client_->cancel.insert(c.reachesCef);
    EXPECT_EQ(frame->LoadURL(QString(c.url)), S_OK);
    pump();
    EXPECT_EQ(client_->browsed, std::vector<std::string>{c.reachesCef});
  }
}

TEST_F(FrameWrapperTest, LoadRequestLoadsTheRequestBehindTheWrapper) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(browser->GetMainFrame());
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://requested.test/");
  client_->cancel.insert("http://requested.test/");
  XJSComPtr<IJSApiCefRequest> wrapper = wrapped(request);
  TestHostRequest hostRequest;

  struct Case {
    const char* request;
    IJSApiCefRequest* argument;
    std::vector<std::string> browsed;
  };
  const Case cases[] = {
      {"a request wrapper", wrapper.get(), {"http://requested.test/"}},
      {"null", nullptr, {}},
      {"the host's own request object", &hostRequest, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    client_->browsed.clear();
    EXPECT_EQ(frame->LoadRequest(c.argument), S_OK);
    pump();
    EXPECT_EQ(client_->browsed, c.browsed);
  }
  EXPECT_EQ(countOf(wrapper.get()), 1u) << "the request stays borrowed";
}

// A host's string visitor that keeps what it is given.
class HostStringVisitor : public TestHostObject<IJSApiCefStringVisitor> {
 public:
  HRESULT Visit(const QString& text) override {
    texts.push_back(text);
    return S_OK;
  }
  std::vector<QString> texts;
};

TEST_F(FrameWrapperTest, SourceAndTextGoToTheHostsVisitor) {
  Page page;
  page.source = "<html>source</html>";
  page.text = "text";
  CefRefPtr<CefBrowser> browser = open(kStart, page);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(browser->GetMainFrame());
  struct Case {
    const char* name;
    HRESULT (IJSApiCefFrame::*get)(IJSApiCefStringVisitor*);
  };
  for (const Case& c : {Case{"GetSource", &IJSApiCefFrame::GetSource}, Case{"GetText", &IJSApiCefFrame::GetText}}) {
    SCOPED_TRACE(c.name);
    HostStringVisitor visitor;
    EXPECT_EQ(((*frame.get()).*c.get)(&visitor), S_OK);
    EXPECT_GT(visitor.refs(), 1u) << "CEF holds the visitor until it has visited";
    pump();
    EXPECT_EQ(visitor.refs(), 1u) << "and lets it go afterwards";
    EXPECT_EQ(((*frame.get()).*c.get)(nullptr), S_OK);
    pump();
  }
}

TEST_F(FrameWrapperTest, TheSourceAndTheTextReachTheHostsVisitor) {
  Page page;
  page.source = "<html>source</html>";
  page.text = "text";
  CefRefPtr<CefBrowser> browser = open(kStart, page);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(browser->GetMainFrame());
  struct Case {
    const char* name;
    HRESULT (IJSApiCefFrame::*get)(IJSApiCefStringVisitor*);
    QString visited;
  };
  for (const Case& c : {Case{"GetSource", &IJSApiCefFrame::GetSource, "<html>source</html>"},
                        Case{"GetText", &IJSApiCefFrame::GetText, "text"}}) {
    SCOPED_TRACE(c.name);
    HostStringVisitor visitor;
    EXPECT_EQ(((*frame.get()).*c.get)(&visitor), S_OK);
    pump();
    EXPECT_EQ(visitor.texts, std::vector<QString>{c.visited});
  }
}

// Every method of the frame wrapper against a recording CEF frame: what reached CEF, and what the
// host got back, once with CEF answering true and once false.
TEST_F(FrameWrapperTest, EachMethodReachesItsCefMethodAndAnswersWhatCefAnswers) {
  CefRefPtr<RecordingCefFrame> cef = new RecordingCefFrame;
  XJSComPtr<IJSApiCefFrame> frame = wrapped(CefRefPtr<CefFrame>(cef.get()));
  HostStringVisitor visitor;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://requested.test/");
  XJSComPtr<IJSApiCefRequest> requestWrapper = wrapped(request);
  TestHostRequest hostRequest;
  XJSComPtr<IJSApiCefProcessMessage> message = wrapped(CefProcessMessage::Create("ping"));
  TestHostProcessMessage hostMessage;

  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag ? "CEF answers true" : "CEF answers false");
    cef->flag = flag;
    cef->parent = new NumberedCefFrame(77);
    cef->browser = new NumberedCefBrowser(88);
    const std::vector<Forward<IJSApiCefFrame>> forwards = {
        {"IsValid", [](IJSApiCefFrame& f) { return said(f.IsValid()); }, {"IsValid()"}, said(flag)},
        {"Undo", [&](IJSApiCefFrame& f) { return answered(f.Undo()); }, {"Undo()"}, "0"},
        {"Redo", [&](IJSApiCefFrame& f) { return answered(f.Redo()); }, {"Redo()"}, "0"},
        {"Cut", [&](IJSApiCefFrame& f) { return answered(f.Cut()); }, {"Cut()"}, "0"},
        {"Copy", [&](IJSApiCefFrame& f) { return answered(f.Copy()); }, {"Copy()"}, "0"},
        {"Paste", [&](IJSApiCefFrame& f) { return answered(f.Paste()); }, {"Paste()"}, "0"},
        {"Delete", [&](IJSApiCefFrame& f) { return answered(f.Delete()); }, {"Delete()"}, "0"},
        {"SelectAll", [&](IJSApiCefFrame& f) { return answered(f.SelectAll()); }, {"SelectAll()"}, "0"},
        {"ViewSource", [&](IJSApiCefFrame& f) { return answered(f.ViewSource()); }, {"ViewSource()"}, "0"},
        {"GetSource", [&](IJSApiCefFrame& f) { return answered(f.GetSource(&visitor)); }, {"GetSource(@)"}, "0"},
        {"GetSource without a visitor", [&](IJSApiCefFrame& f) { return answered(f.GetSource(nullptr)); },
         {"GetSource(null)"}, "0"},
        {"GetText", [&](IJSApiCefFrame& f) { return answered(f.GetText(&visitor)); }, {"GetText(@)"}, "0"},
        {"GetText without a visitor", [&](IJSApiCefFrame& f) { return answered(f.GetText(nullptr)); }, {"GetText(null)"},
         "0"},
        {"LoadRequest", [&](IJSApiCefFrame& f) { return answered(f.LoadRequest(requestWrapper.get())); },
         {"LoadRequest(http://requested.test/)"}, "0"},
        {"LoadRequest of the host's own request", [&](IJSApiCefFrame& f) { return answered(f.LoadRequest(&hostRequest)); },
         {"LoadRequest(null)"}, "0"},
        {"LoadURL", [&](IJSApiCefFrame& f) { return answered(f.LoadURL("file:///C:/a#b/page.html")); },
         {"LoadURL(file:///C:/a%23b/page.html)"}, "0"},
        {"ExecuteJavaScript",
         [&](IJSApiCefFrame& f) { return answered(f.ExecuteJavaScript("run();", "http://script.test/s.js", -12)); },
         {"ExecuteJavaScript(run();, http://script.test/s.js, -12)"}, "0"},
        {"IsMain", [](IJSApiCefFrame& f) { return said(f.IsMain()); }, {"IsMain()"}, said(flag)},
        {"IsFocused", [](IJSApiCefFrame& f) { return said(f.IsFocused()); }, {"IsFocused()"}, said(flag)},
        {"GetName", [](IJSApiCefFrame& f) { return f.GetName(); }, {"GetName()"}, "child"},
        {"GetIdentifier", [](IJSApiCefFrame& f) { return QString::number(f.GetIdentifier()); }, {"GetIdentifier()"},
         QString::number(0x123456789LL)},
        {"GetParent",
         [](IJSApiCefFrame& f) {
           IJSApiCefFrame* parent = untouched<IJSApiCefFrame>();
           const HRESULT result = f.GetParent(&parent);
           return answered(result) + " " + outIdentifier(parent);
         },
         {"GetParent()"}, "0 77"},
        {"GetURL", [](IJSApiCefFrame& f) { return f.GetURL(); }, {"GetURL()"}, "http://frame.test/page"},
        {"GetBrowser",
         [&](IJSApiCefFrame& f) {
           IJSApiCefBrowser* owner = untouched<IJSApiCefBrowser>();
           const HRESULT result = f.GetBrowser(&owner);
           return answered(result) + " " + outIdentifier(owner);
         },
         {"GetBrowser()"}, "0 88"},
        {"SendProcessMessage to the render process",
         [&](IJSApiCefFrame& f) { return answered(f.SendProcessMessage(PID_RENDERER, message.get())); },
         {QString("SendProcessMessage(%1, ping)").arg(PID_RENDERER)}, "0"},
        {"SendProcessMessage to the browser process",
         [&](IJSApiCefFrame& f) { return answered(f.SendProcessMessage(PID_BROWSER, message.get())); },
         {QString("SendProcessMessage(%1, ping)").arg(PID_BROWSER)}, "0"},
        {"SendProcessMessage of the host's own message",
         [&](IJSApiCefFrame& f) { return answered(f.SendProcessMessage(PID_RENDERER, &hostMessage)); },
         {QString("SendProcessMessage(%1, null)").arg(PID_RENDERER)}, "0"},
    };
    expectForwards(*frame.get(), &cef->calls, forwards);
  }

  // What CEF does not give leaves the out-pointers alone.
  cef->parent = nullptr;
  cef->browser = nullptr;
  IJSApiCefFrame* parent = untouched<IJSApiCefFrame>();
  EXPECT_EQ(frame->GetParent(&parent), S_OK);
  EXPECT_EQ(parent, untouched<IJSApiCefFrame>());
  IJSApiCefBrowser* owner = untouched<IJSApiCefBrowser>();
  EXPECT_EQ(frame->GetBrowser(&owner), S_OK);
  EXPECT_EQ(owner, untouched<IJSApiCefBrowser>());
  EXPECT_EQ(countOf(requestWrapper.get()), 1u) << "the request stays borrowed";
  EXPECT_EQ(hostRequest.refs(), 1u);
  EXPECT_EQ(hostMessage.refs(), 1u);
}

TEST_F(FrameWrapperTest, SendProcessMessageSendsTheMessageBehindTheWrapper) {
  CefRefPtr<CefBrowser> browser = openWithChild();
  ASSERT_TRUE(browser);
  CefRefPtr<CefFrame> child = browser->GetFrame(CefString("child"));
  ASSERT_TRUE(child);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(child);
  TestHostProcessMessage hostMessage;

  struct Case {
    const char* message;
    int32_t target;
    bool ofTheLibrary;  // a wrapper of a new message; else hostMessage, or null with host false
    bool host;
    bool sent;
  };
  const Case cases[] = {
      {"to the render process", PID_RENDERER, true, false, true},
      {"to the browser process, which CEF refuses here", PID_BROWSER, true, false, false},
      {"null", PID_RENDERER, false, false, false},
      {"the host's own object", PID_RENDERER, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    cef_test_driver::ClearRecords();
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("ping");
    message->GetArgumentList()->SetString(0, "argument");
    XJSComPtr<IJSApiCefProcessMessage> wrapper = wrapped(message);
    IJSApiCefProcessMessage* argument = c.ofTheLibrary ? wrapper.get() : c.host ? &hostMessage : nullptr;
    EXPECT_EQ(frame->SendProcessMessage(c.target, argument), S_OK);
    const auto sent = cef_test_driver::MessagesToRenderer();
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    EXPECT_EQ(sent[0].browser_id, browser->GetIdentifier());
    EXPECT_EQ(sent[0].frame_id, child->GetIdentifier());
    EXPECT_EQ(sent[0].message->GetName().ToString(), "ping");
    EXPECT_EQ(sent[0].message->GetArgumentList()->GetString(0).ToString(), "argument");
  }
  EXPECT_EQ(hostMessage.refs(), 1u);
}

}  // namespace
