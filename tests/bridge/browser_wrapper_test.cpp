// The browser and frame wrappers against the stand-in's real browsers and frames. Browsers and frames
// are compared by IsSame and by identifier, never by pointer: CEF may hand out a new object at every
// crossing.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser_process.h"
#include "include/cef_request.h"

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
  XJSComPtr<IJSApiCefFrame> frame = wrapped(browser->GetMainFrame());
  // A host may hand over any object in the argument's place.
  IJSApiCefBrowser* notABrowser = reinterpret_cast<IJSApiCefBrowser*>(static_cast<IUnknown*>(frame.get()));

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
      {"an object that is no browser wrapper", notABrowser, false},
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

TEST_F(FrameWrapperTest, EditingCommandsReachTheFrame) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(browser->GetMainFrame());
  struct Case {
    const char* name;
    HRESULT (IJSApiCefFrame::*command)();
  };
  const Case cases[] = {
      {"Undo", &IJSApiCefFrame::Undo},   {"Redo", &IJSApiCefFrame::Redo},
      {"Cut", &IJSApiCefFrame::Cut},     {"Copy", &IJSApiCefFrame::Copy},
      {"Paste", &IJSApiCefFrame::Paste}, {"Delete", &IJSApiCefFrame::Delete},
      {"SelectAll", &IJSApiCefFrame::SelectAll}, {"ViewSource", &IJSApiCefFrame::ViewSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(((*frame.get()).*c.command)(), S_OK);
  }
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
  // In the request's place: nothing, and an object of another class.
  XJSComPtr<IJSApiCefFrame> other = wrapped(browser->GetMainFrame());
  IJSApiCefRequest* notARequest = reinterpret_cast<IJSApiCefRequest*>(static_cast<IUnknown*>(other.get()));

  struct Case {
    const char* request;
    IJSApiCefRequest* argument;
    std::vector<std::string> browsed;
  };
  const Case cases[] = {
      {"a request wrapper", wrapper.get(), {"http://requested.test/"}},
      {"null", nullptr, {}},
      {"no request wrapper", notARequest, {}},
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

// A host's string visitor.
class HostStringVisitor : public HostObject<IJSApiCefStringVisitor> {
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

// A host's own process message object.
class HostProcessMessage : public HostObject<IJSApiCefProcessMessage> {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  HRESULT Copy(IJSApiCefProcessMessage**) override { return E_NOTIMPL; }
  QString GetName() override { return "host"; }
  HRESULT GetArgumentList(IJSApiCefListValue**) override { return E_NOTIMPL; }
};

TEST_F(FrameWrapperTest, SendProcessMessageSendsTheMessageBehindTheWrapper) {
  CefRefPtr<CefBrowser> browser = openWithChild();
  ASSERT_TRUE(browser);
  CefRefPtr<CefFrame> child = browser->GetFrame(CefString("child"));
  ASSERT_TRUE(child);
  XJSComPtr<IJSApiCefFrame> frame = wrapped(child);
  HostProcessMessage hostMessage;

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
