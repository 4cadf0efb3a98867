// The browser host wrapper: its two interfaces over one count, its forwarding with the records
// converted (against a host that writes down what CEF heard), and what it does beyond forwarding
// against the stand-in's real browsers: closing, the host's client behind CEF's, the report rate on
// the browser's client and the developer tools' own client.
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QStringList>

#include "browser_process.h"
#include "bridge/browser.h"
#include "bridge/dom_menu.h"
#include "core/XCefClient.h"
#include "core/XFrameport.h"
#include "core/frameport_entry.h"
#include "include/cef_drag_data.h"
#include "include/cef_parser.h"
#include "include/cef_request_context.h"
#include "recording_host_client.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/perf_clock.h"
#include "ready_service.h"
#include "suite_install.h"
#include "test_cef_objects.h"

namespace {

const char kStart[] = "http://start.test/";

QString text(const CefString& value) { return QString::fromStdString(value.ToString()); }

// A CEF browser host that writes down every call it gets, with the records it was given as it got
// them, keeps the developer tools' clients, and answers every bool question with `flag` and every
// other one with the values below.
class RecordingCefHost : public TestCefBrowserHost {
 public:
  CefRefPtr<CefBrowser> GetBrowser() override {
    note("GetBrowser()");
    return browser;
  }
  void CloseBrowser(bool force) override { note(QString("CloseBrowser(%1)").arg(int(force))); }
  bool TryCloseBrowser() override { return asked("TryCloseBrowser()"); }
  void SetFocus(bool focus) override { note(QString("SetFocus(%1)").arg(int(focus))); }
  CefWindowHandle GetWindowHandle() override {
    note("GetWindowHandle()");
    return window;
  }
  CefWindowHandle GetOpenerWindowHandle() override {
    note("GetOpenerWindowHandle()");
    return opener;
  }
  bool HasView() override { return asked("HasView()"); }
  CefRefPtr<CefRequestContext> GetRequestContext() override {
    note("GetRequestContext()");
    return context;
  }
  double GetZoomLevel() override {
    note("GetZoomLevel()");
    return zoom;
  }
  void SetZoomLevel(double level) override { note(QString("SetZoomLevel(%1)").arg(level)); }
  void StartDownload(const CefString& url) override { note(QString("StartDownload(%1)").arg(text(url))); }
  void Print() override { note("Print()"); }
  void StopFinding(bool clearSelection) override { note(QString("StopFinding(%1)").arg(int(clearSelection))); }
  void CloseDevTools() override { note("CloseDevTools()"); }
  bool HasDevTools() override { return asked("HasDevTools()"); }
  void ReplaceMisspelling(const CefString& word) override { note(QString("ReplaceMisspelling(%1)").arg(text(word))); }
  void AddWordToDictionary(const CefString& word) override {
    note(QString("AddWordToDictionary(%1)").arg(text(word)));
  }
  bool IsWindowRenderingDisabled() override { return asked("IsWindowRenderingDisabled()"); }
  void WasHidden(bool hidden) override { note(QString("WasHidden(%1)").arg(int(hidden))); }
  void NotifyScreenInfoChanged() override { note("NotifyScreenInfoChanged()"); }
  void SendExternalBeginFrame() override { note("SendExternalBeginFrame()"); }
  void SendCaptureLostEvent() override { note("SendCaptureLostEvent()"); }
  void NotifyMoveOrResizeStarted() override { note("NotifyMoveOrResizeStarted()"); }
  int GetWindowlessFrameRate() override {
    note("GetWindowlessFrameRate()");
    return frameRate;
  }
  void SetWindowlessFrameRate(int rate) override { note(QString("SetWindowlessFrameRate(%1)").arg(rate)); }
  void ImeFinishComposingText(bool keep) override { note(QString("ImeFinishComposingText(%1)").arg(int(keep))); }
  void ImeCancelComposition() override { note("ImeCancelComposition()"); }
  void DragTargetDragLeave() override { note("DragTargetDragLeave()"); }
  void DragSourceSystemDragEnded() override { note("DragSourceSystemDragEnded()"); }
  CefRefPtr<CefNavigationEntry> GetVisibleNavigationEntry() override {
    note("GetVisibleNavigationEntry()");
    return entry;
  }
  bool IsBackgroundHost() override { return asked("IsBackgroundHost()"); }
  void SetAudioMuted(bool mute) override { note(QString("SetAudioMuted(%1)").arg(int(mute))); }
  bool IsAudioMuted() override { return asked("IsAudioMuted()"); }
  void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& path,
                     const std::vector<CefString>& filters, CefRefPtr<CefRunFileDialogCallback> callback) override {
    QStringList names;
    for (const CefString& filter : filters) names << text(filter);
    note(QString("RunFileDialog(%1, %2, %3, [%4], %5)")
             .arg(mode).arg(text(title), text(path), names.join(","), callback ? "@" : "null"));
  }
  void DownloadImage(const CefString& url, bool favicon, uint32 maxSize, bool bypass,
                     CefRefPtr<CefDownloadImageCallback> callback) override {
    note(QString("DownloadImage(%1, %2, %3, %4, %5)")
             .arg(text(url)).arg(favicon).arg(maxSize).arg(bypass).arg(callback ? "@" : "null"));
  }
  void PrintToPDF(const CefString& path, const CefPdfPrintSettings& s, CefRefPtr<CefPdfPrintCallback> callback) override {
    note(QString("PrintToPDF(%1, {%2 %3x%4 margins %5 %6 %7 %8 landscape %9}, %10)")
             .arg(text(path), text(CefString(&s.header_footer_title)))
             .arg(s.page_width).arg(s.page_height).arg(s.margin_top).arg(s.margin_right).arg(s.margin_bottom)
             .arg(s.margin_left).arg(s.landscape).arg(callback ? "@" : "null"));
  }
  void Find(const CefString& searchText, bool forward, bool matchCase, bool findNext) override {
    note(QString("Find(%1, %2, %3, %4)").arg(text(searchText)).arg(forward).arg(matchCase).arg(findNext));
  }
  void ShowDevTools(const CefWindowInfo& info, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
                    const CefPoint& point) override {
    toolsClients.push_back(client);
    note(QString("ShowDevTools({%1 %2,%3 %4x%5}, %6, {font %7}, %8,%9)")
             .arg(text(CefString(&info.window_name))).arg(info.x).arg(info.y).arg(info.width).arg(info.height)
             .arg(client ? "@" : "null").arg(settings.default_font_size).arg(point.x).arg(point.y));
  }
  void GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor> visitor, bool currentOnly) override {
    note(QString("GetNavigationEntries(%1, %2)").arg(visitor ? "@" : "null").arg(currentOnly));
  }
  void WasResized() override { note("WasResized()"); }
  void Invalidate(PaintElementType type) override { note(QString("Invalidate(%1)").arg(type)); }
  void SendKeyEvent(const CefKeyEvent& e) override {
    note(QString("SendKeyEvent({%1 %2 %3 %4 %5})")
             .arg(e.type).arg(e.modifiers).arg(e.windows_key_code).arg(e.native_key_code).arg(e.character));
  }
  void SendMouseClickEvent(const CefMouseEvent& e, MouseButtonType type, bool up, int count) override {
    note(QString("SendMouseClickEvent(%1, %2, %3, %4)").arg(mouse(e)).arg(type).arg(up).arg(count));
  }
  void SendMouseMoveEvent(const CefMouseEvent& e, bool leave) override {
    note(QString("SendMouseMoveEvent(%1, %2)").arg(mouse(e)).arg(leave));
  }
  void SendMouseWheelEvent(const CefMouseEvent& e, int dx, int dy) override {
    note(QString("SendMouseWheelEvent(%1, %2, %3)").arg(mouse(e)).arg(dx).arg(dy));
  }
  void SendTouchEvent(const CefTouchEvent& e) override {
    note(QString("SendTouchEvent({%1 %2,%3 %4 %5})").arg(e.id).arg(e.x).arg(e.y).arg(e.type).arg(e.pointer_type));
  }
  void ImeSetComposition(const CefString& value, const std::vector<CefCompositionUnderline>& underlines,
                         const CefRange& replacement, const CefRange& selection) override {
    QStringList lines;
    for (const CefCompositionUnderline& u : underlines)
      lines << QString("%1-%2 %3 %4").arg(u.range.from).arg(u.range.to).arg(u.color).arg(u.thick);
    note(QString("ImeSetComposition(%1, [%2], %3, %4)")
             .arg(text(value), lines.join(","), range(replacement), range(selection)));
  }
  void ImeCommitText(const CefString& value, const CefRange& replacement, int cursor) override {
    note(QString("ImeCommitText(%1, %2, %3)").arg(text(value), range(replacement)).arg(cursor));
  }
  void DragTargetDragEnter(CefRefPtr<CefDragData> data, const CefMouseEvent& e, DragOperationsMask ops) override {
    dragged = data;
    note(QString("DragTargetDragEnter(%1, %2, %3)").arg(data ? "@" : "null", mouse(e)).arg(ops));
  }
  void DragTargetDragOver(const CefMouseEvent& e, DragOperationsMask ops) override {
    note(QString("DragTargetDragOver(%1, %2)").arg(mouse(e)).arg(ops));
  }
  void DragTargetDrop(const CefMouseEvent& e) override { note(QString("DragTargetDrop(%1)").arg(mouse(e))); }
  void DragSourceEndedAt(int x, int y, DragOperationsMask op) override {
    note(QString("DragSourceEndedAt(%1, %2, %3)").arg(x).arg(y).arg(op));
  }
  void SetAccessibilityState(cef_state_t state) override { note(QString("SetAccessibilityState(%1)").arg(state)); }
  void SetAutoResizeEnabled(bool enabled, const CefSize& min, const CefSize& max) override {
    note(QString("SetAutoResizeEnabled(%1, %2x%3, %4x%5)")
             .arg(enabled).arg(min.width).arg(min.height).arg(max.width).arg(max.height));
  }
  CefRefPtr<CefClient> GetClient() override {
    note("GetClient()");
    return client;
  }
  bool HostExtension1(int value) override {
    note(QString("HostExtension1(%1)").arg(value));
    return value > 0;
  }

  QStringList calls;
  std::vector<CefRefPtr<CefClient>> toolsClients;
  CefRefPtr<CefDragData> dragged;  // DragTargetDragEnter's latest
  CefRefPtr<CefClient> client;
  bool flag = false;
  HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234));
  HWND opener = reinterpret_cast<HWND>(uintptr_t(0x5678));
  double zoom = 2.5;
  int frameRate = 37;
  CefRefPtr<CefBrowser> browser = new NumberedCefBrowser(88);
  CefRefPtr<CefRequestContext> context = new TestCefRequestContext;
  CefRefPtr<CefNavigationEntry> entry = new TestCefNavigationEntry;

 private:
  void note(const QString& call) { calls << call; }
  bool asked(const QString& call) {
    note(call);
    return flag;
  }
  static QString mouse(const CefMouseEvent& e) { return QString("{%1,%2 %3}").arg(e.x).arg(e.y).arg(e.modifiers); }
  static QString range(const CefRange& r) { return QString("%1-%2").arg(r.from).arg(r.to); }
};

XJSComPtr<IJSApiCefBrowserHost> wrappedHost(CefRefPtr<CefBrowserHost> host) {
  XJSComPtr<IJSApiCefBrowserHost> wrapper(makeCefWrapper<XJSCefBrowserHost>(host));
  return wrapper;
}

XJSComPtr<IJSApiCefBrowserHostEx> extensionOf(IJSApiCefBrowserHost* host) {
  XJSComPtr<IJSApiCefBrowserHostEx> extension;
  EXPECT_EQ(host->QueryInterface(jsapiIidOf<IJSApiCefBrowserHostEx>(), reinterpret_cast<void**>(extension.put())),
            S_OK);
  return extension;
}

TEST(BrowserHostWrapper, BothInterfacesShareOneObjectAndOneCount) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  XJSComPtr<IJSApiCefBrowserHostEx> extension = extensionOf(host.get());
  ASSERT_TRUE(extension);
  EXPECT_EQ(countOf(host.get()), 2u) << "the extension's reference counts on the same object";

  struct Case {
    const char* asked;
    IUnknown* through;
    IID iid;
    void* expected;
  };
  const Case cases[] = {
      {"IUnknown through the host", host.get(), IID_IUnknown, host.get()},
      {"IUnknown through the extension", extension.get(), IID_IUnknown, host.get()},
      {"the host through the extension", extension.get(), jsapiIidOf<IJSApiCefBrowserHost>(), host.get()},
      {"the extension through the host", host.get(), jsapiIidOf<IJSApiCefBrowserHostEx>(), extension.get()},
      {"the browser's interface", host.get(), jsapiIidOf<IJSApiCefBrowser>(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    void* answer = untouched<void>();
    const ULONG before = countOf(host.get());
    const HRESULT hr = c.through->QueryInterface(c.iid, &answer);
    EXPECT_EQ(answer, c.expected);
    if (!c.expected) {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(countOf(host.get()), before);
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(countOf(host.get()), before + 1);
    static_cast<IUnknown*>(answer)->Release();
  }
  extension.reset();
  EXPECT_EQ(countOf(host.get()), 1u);
}

TEST(BrowserHostWrapper, RecordsAndArgumentsReachCefConverted) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  TestHostRunFileDialogCallback fileCallback;
  TestHostDownloadImageCallback imageCallback;
  TestHostPdfPrintCallback pdfCallback;
  TestHostNavigationEntryVisitor visitor;
  TestHostDragData foreignDragData;
  CefRefPtr<CefDragData> cefDragData = CefDragData::Create();
  XJSComPtr<IJSApiCefDragData> libraryDragData(makeCefWrapper<XJSDragData>(cefDragData));

  JSApiCefKeyEvent key;
  key.type = 2;
  key.modifiers = 6;
  key.windows_key_code = 65;
  key.native_key_code = 30;
  key.character = 0x10061;  // cut to its low 16 bits
  JSApiCefMouseEvent mouse;
  mouse.x = 12;
  mouse.y = -3;
  mouse.modifiers = 4;
  JSApiCefTouchEvent touch;
  touch.id = 9;
  touch.x = 1.5f;
  touch.y = 2.5f;
  touch.type = 1;
  touch.pointer_type = 2;
  JSApiCefPdfPrintSettings pdf;
  pdf.header_footer_title = "title";
  pdf.page_width = 210000;
  pdf.page_height = 297000;
  pdf.margin_top = 10.9;
  pdf.margin_right = -2.5;
  pdf.margin_bottom = 3;
  pdf.margin_left = 0.4;
  pdf.landscape = 1;
  JSApiCefRange replacement{2, 5};
  JSApiCefRange selection{3, 3};
  JSApiCefCompositionUnderline underline;
  underline.from = 1;
  underline.to = 4;
  underline.color = 0xff0000ff;
  underline.thick = 1;
  JSApiCefSize minSize{100, 50};
  JSApiCefSize maxSize{800, 600};

  struct Case {
    const char* call;
    std::function<HRESULT(IJSApiCefBrowserHost&)> make;
    QString cefHeard;
  };
  const Case cases[] = {
      {"RunFileDialog drops the selected filter",
       [&](IJSApiCefBrowserHost& h) {
         return h.RunFileDialog(1, "Open", "/tmp/a", {".txt", ".md"}, 7, &fileCallback);
       },
       "RunFileDialog(1, Open, /tmp/a, [.txt,.md], @)"},
      {"RunFileDialog without a callback",
       [&](IJSApiCefBrowserHost& h) { return h.RunFileDialog(0, "", "", {}, 0, nullptr); },
       "RunFileDialog(0, , , [], null)"},
      {"DownloadImage", [&](IJSApiCefBrowserHost& h) { return h.DownloadImage("http://i/", true, 64, false, &imageCallback); },
       "DownloadImage(http://i/, 1, 64, 0, @)"},
      {"DownloadImage of no favicon, past the cache",
       [&](IJSApiCefBrowserHost& h) { return h.DownloadImage("http://i/", false, 0, true, nullptr); },
       "DownloadImage(http://i/, 0, 0, 1, null)"},
      {"PrintToPDF truncates the margins",
       [&](IJSApiCefBrowserHost& h) { return h.PrintToPDF("/tmp/out.pdf", &pdf, &pdfCallback); },
       "PrintToPDF(/tmp/out.pdf, {title 210000x297000 margins 10 -2 3 0 landscape 1}, @)"},
      {"Find with an identifier", [&](IJSApiCefBrowserHost& h) { return h.Find(7, "needle", true, false, true); },
       "Find(needle, 1, 0, 1)"},
      {"Find with identifier 0", [&](IJSApiCefBrowserHost& h) { return h.Find(0, "needle", true, false, true); },
       "Find(needle, 1, 0, 1)"},
      {"Find backwards, matching case, anew",
       [&](IJSApiCefBrowserHost& h) { return h.Find(1, "needle", false, true, false); }, "Find(needle, 0, 1, 0)"},
      {"GetNavigationEntries", [&](IJSApiCefBrowserHost& h) { return h.GetNavigationEntries(&visitor, true); },
       "GetNavigationEntries(@, 1)"},
      {"Invalidate", [&](IJSApiCefBrowserHost& h) { return h.Invalidate(PET_POPUP); },
       QString("Invalidate(%1)").arg(PET_POPUP)},
      {"SendKeyEvent", [&](IJSApiCefBrowserHost& h) { return h.SendKeyEvent(&key); }, "SendKeyEvent({2 6 65 30 97})"},
      {"SendMouseClickEvent", [&](IJSApiCefBrowserHost& h) { return h.SendMouseClickEvent(&mouse, MBT_RIGHT, true, 2); },
       QString("SendMouseClickEvent({12,-3 4}, %1, 1, 2)").arg(MBT_RIGHT)},
      {"SendMouseClickEvent down",
       [&](IJSApiCefBrowserHost& h) { return h.SendMouseClickEvent(&mouse, MBT_LEFT, false, 1); },
       QString("SendMouseClickEvent({12,-3 4}, %1, 0, 1)").arg(MBT_LEFT)},
      {"SendMouseMoveEvent", [&](IJSApiCefBrowserHost& h) { return h.SendMouseMoveEvent(&mouse, true); },
       "SendMouseMoveEvent({12,-3 4}, 1)"},
      {"SendMouseMoveEvent inside", [&](IJSApiCefBrowserHost& h) { return h.SendMouseMoveEvent(&mouse, false); },
       "SendMouseMoveEvent({12,-3 4}, 0)"},
      {"SendMouseWheelEvent", [&](IJSApiCefBrowserHost& h) { return h.SendMouseWheelEvent(&mouse, -120, 40); },
       "SendMouseWheelEvent({12,-3 4}, -120, 40)"},
      {"SendTouchEvent", [&](IJSApiCefBrowserHost& h) { return h.SendTouchEvent(&touch); },
       "SendTouchEvent({9 1.5,2.5 1 2})"},
      {"ImeSetComposition",
       [&](IJSApiCefBrowserHost& h) { return h.ImeSetComposition("kana", {underline}, &replacement, &selection); },
       QString("ImeSetComposition(kana, [1-4 %1 1], 2-5, 3-3)").arg(0xff0000ffu)},
      {"ImeCommitText", [&](IJSApiCefBrowserHost& h) { return h.ImeCommitText("done", &replacement, -1); },
       "ImeCommitText(done, 2-5, -1)"},
      {"DragTargetDragEnter with a foreign drag data",
       [&](IJSApiCefBrowserHost& h) { return h.DragTargetDragEnter(&foreignDragData, &mouse, DRAG_OPERATION_COPY); },
       QString("DragTargetDragEnter(null, {12,-3 4}, %1)").arg(DRAG_OPERATION_COPY)},
      {"DragTargetDragEnter with the library's drag data",
       [&](IJSApiCefBrowserHost& h) { return h.DragTargetDragEnter(libraryDragData.get(), &mouse, DRAG_OPERATION_LINK); },
       QString("DragTargetDragEnter(@, {12,-3 4}, %1)").arg(DRAG_OPERATION_LINK)},
      {"DragTargetDragEnter without drag data",
       [&](IJSApiCefBrowserHost& h) { return h.DragTargetDragEnter(nullptr, &mouse, DRAG_OPERATION_MOVE); },
       QString("DragTargetDragEnter(null, {12,-3 4}, %1)").arg(DRAG_OPERATION_MOVE)},
      {"DragTargetDragOver", [&](IJSApiCefBrowserHost& h) { return h.DragTargetDragOver(&mouse, DRAG_OPERATION_LINK); },
       QString("DragTargetDragOver({12,-3 4}, %1)").arg(DRAG_OPERATION_LINK)},
      {"DragTargetDrop", [&](IJSApiCefBrowserHost& h) { return h.DragTargetDrop(&mouse); }, "DragTargetDrop({12,-3 4})"},
      {"DragSourceEndedAt", [&](IJSApiCefBrowserHost& h) { return h.DragSourceEndedAt(5, 6, DRAG_OPERATION_MOVE); },
       QString("DragSourceEndedAt(5, 6, %1)").arg(DRAG_OPERATION_MOVE)},
      {"SetAccessibilityState", [&](IJSApiCefBrowserHost& h) { return h.SetAccessibilityState(STATE_DISABLED); },
       QString("SetAccessibilityState(%1)").arg(STATE_DISABLED)},
      {"SetAutoResizeEnabled", [&](IJSApiCefBrowserHost& h) { return h.SetAutoResizeEnabled(true, &minSize, &maxSize); },
       "SetAutoResizeEnabled(1, 100x50, 800x600)"},
      {"SetAutoResizeEnabled off",
       [&](IJSApiCefBrowserHost& h) { return h.SetAutoResizeEnabled(false, &maxSize, &minSize); },
       "SetAutoResizeEnabled(0, 800x600, 100x50)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    cefHost->calls.clear();
    EXPECT_EQ(c.make(*host.get()), S_OK);
    EXPECT_EQ(cefHost->calls, QStringList{c.cefHeard});
    if (QString(c.call).startsWith("DragTargetDragEnter with the library's")) {
      EXPECT_EQ(cefHost->dragged, cefDragData) << "the wrapper's own data, not a copy";
    }
  }
}

QString said(bool answer) { return answer ? "true" : "false"; }
QString answered(HRESULT result) { return QString::number(result); }

// The forwards without a record to convert: what reached CEF, and what the host got back, once with
// CEF answering true and once false.
TEST(BrowserHostWrapper, EveryOtherForwardReachesItsCefMethodAndAnswersWhatCefAnswers) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  const auto handle = [](HWND window) { return QString::number(reinterpret_cast<uintptr_t>(window), 16); };

  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag ? "CEF answers true" : "CEF answers false");
    cefHost->flag = flag;
    const std::vector<Forward<IJSApiCefBrowserHost>> forwards = {
        {"GetBrowser",
         [](IJSApiCefBrowserHost& h) {
           XJSComPtr<IJSApiCefBrowser> browser;
           const HRESULT result = h.GetBrowser(browser.put());
           return answered(result) + " " + (browser ? QString::number(browser->GetIdentifier()) : "none");
         },
         {"GetBrowser()"}, "0 88"},
        {"CloseBrowser", [](IJSApiCefBrowserHost& h) { return answered(h.CloseBrowser(false)); }, {"CloseBrowser(0)"},
         "0"},
        {"CloseBrowser forced", [](IJSApiCefBrowserHost& h) { return answered(h.CloseBrowser(true)); },
         {"CloseBrowser(1)"}, "0"},
        {"TryCloseBrowser", [](IJSApiCefBrowserHost& h) { return said(h.TryCloseBrowser()); }, {"TryCloseBrowser()"},
         said(flag)},
        {"SetFocus", [](IJSApiCefBrowserHost& h) { return answered(h.SetFocus(true)); }, {"SetFocus(1)"}, "0"},
        {"SetFocus off", [](IJSApiCefBrowserHost& h) { return answered(h.SetFocus(false)); }, {"SetFocus(0)"}, "0"},
        {"GetWindowHandle", [&](IJSApiCefBrowserHost& h) { return handle(h.GetWindowHandle()); },
         {"GetWindowHandle()"}, "1234"},
        {"GetOpenerWindowHandle", [&](IJSApiCefBrowserHost& h) { return handle(h.GetOpenerWindowHandle()); },
         {"GetOpenerWindowHandle()"}, "5678"},
        {"HasView", [](IJSApiCefBrowserHost& h) { return said(h.HasView()); }, {"HasView()"}, said(flag)},
        {"GetRequestContext",
         [](IJSApiCefBrowserHost& h) {
           XJSComPtr<IJSApiCefRequestContext> context;
           const HRESULT result = h.GetRequestContext(context.put());
           return answered(result) + " " + (context ? "a context" : "none");
         },
         {"GetRequestContext()"}, "0 a context"},
        {"GetZoomLevel", [](IJSApiCefBrowserHost& h) { return QString::number(h.GetZoomLevel()); },
         {"GetZoomLevel()"}, "2.5"},
        {"SetZoomLevel", [](IJSApiCefBrowserHost& h) { return answered(h.SetZoomLevel(-1.25)); },
         {"SetZoomLevel(-1.25)"}, "0"},
        {"StartDownload", [](IJSApiCefBrowserHost& h) { return answered(h.StartDownload("http://file.test/a.zip")); },
         {"StartDownload(http://file.test/a.zip)"}, "0"},
        {"Print", [](IJSApiCefBrowserHost& h) { return answered(h.Print()); }, {"Print()"}, "0"},
        {"StopFinding", [](IJSApiCefBrowserHost& h) { return answered(h.StopFinding(true)); }, {"StopFinding(1)"},
         "0"},
        {"StopFinding keeping the selection", [](IJSApiCefBrowserHost& h) { return answered(h.StopFinding(false)); },
         {"StopFinding(0)"}, "0"},
        {"CloseDevTools", [](IJSApiCefBrowserHost& h) { return answered(h.CloseDevTools()); }, {"CloseDevTools()"},
         "0"},
        {"HasDevTools", [](IJSApiCefBrowserHost& h) { return said(h.HasDevTools()); }, {"HasDevTools()"},
         said(flag)},
        {"ReplaceMisspelling", [](IJSApiCefBrowserHost& h) { return answered(h.ReplaceMisspelling("word")); },
         {"ReplaceMisspelling(word)"}, "0"},
        {"AddWordToDictionary", [](IJSApiCefBrowserHost& h) { return answered(h.AddWordToDictionary("wort")); },
         {"AddWordToDictionary(wort)"}, "0"},
        {"IsWindowRenderingDisabled", [](IJSApiCefBrowserHost& h) { return said(h.IsWindowRenderingDisabled()); },
         {"IsWindowRenderingDisabled()"}, said(flag)},
        {"WasHidden", [](IJSApiCefBrowserHost& h) { return answered(h.WasHidden(true)); }, {"WasHidden(1)"}, "0"},
        {"WasHidden shown", [](IJSApiCefBrowserHost& h) { return answered(h.WasHidden(false)); }, {"WasHidden(0)"},
         "0"},
        {"NotifyScreenInfoChanged", [](IJSApiCefBrowserHost& h) { return answered(h.NotifyScreenInfoChanged()); },
         {"NotifyScreenInfoChanged()"}, "0"},
        {"SendCaptureLostEvent", [](IJSApiCefBrowserHost& h) { return answered(h.SendCaptureLostEvent()); },
         {"SendCaptureLostEvent()"}, "0"},
        {"NotifyMoveOrResizeStarted", [](IJSApiCefBrowserHost& h) { return answered(h.NotifyMoveOrResizeStarted()); },
         {"NotifyMoveOrResizeStarted()"}, "0"},
        {"GetWindowlessFrameRate", [](IJSApiCefBrowserHost& h) { return QString::number(h.GetWindowlessFrameRate()); },
         {"GetWindowlessFrameRate()"}, "37"},
        {"SetWindowlessFrameRate", [](IJSApiCefBrowserHost& h) { return answered(h.SetWindowlessFrameRate(24)); },
         {"SetWindowlessFrameRate(24)"}, "0"},
        {"ImeFinishComposingText", [](IJSApiCefBrowserHost& h) { return answered(h.ImeFinishComposingText(true)); },
         {"ImeFinishComposingText(1)"}, "0"},
        {"ImeFinishComposingText dropping the selection",
         [](IJSApiCefBrowserHost& h) { return answered(h.ImeFinishComposingText(false)); },
         {"ImeFinishComposingText(0)"}, "0"},
        {"ImeCancelComposition", [](IJSApiCefBrowserHost& h) { return answered(h.ImeCancelComposition()); },
         {"ImeCancelComposition()"}, "0"},
        {"DragTargetDragLeave", [](IJSApiCefBrowserHost& h) { return answered(h.DragTargetDragLeave()); },
         {"DragTargetDragLeave()"}, "0"},
        {"DragSourceSystemDragEnded", [](IJSApiCefBrowserHost& h) { return answered(h.DragSourceSystemDragEnded()); },
         {"DragSourceSystemDragEnded()"}, "0"},
        {"GetVisibleNavigationEntry",
         [](IJSApiCefBrowserHost& h) {
           XJSComPtr<IJSApiCefNavigationEntry> entry;
           const HRESULT result = h.GetVisibleNavigationEntry(entry.put());
           return answered(result) + " " + (entry ? "an entry" : "none");
         },
         {"GetVisibleNavigationEntry()"}, "0 an entry"},
        {"IsBackgroundHost", [](IJSApiCefBrowserHost& h) { return said(h.IsBackgroundHost()); },
         {"IsBackgroundHost()"}, said(flag)},
    };
    expectForwards(*host.get(), &cefHost->calls, forwards);
  }

  // What CEF does not give leaves the out-pointers alone.
  cefHost->browser = nullptr;
  cefHost->context = nullptr;
  cefHost->entry = nullptr;
  IJSApiCefBrowser* browser = untouched<IJSApiCefBrowser>();
  EXPECT_EQ(host->GetBrowser(&browser), S_OK);
  EXPECT_EQ(browser, untouched<IJSApiCefBrowser>());
  IJSApiCefRequestContext* context = untouched<IJSApiCefRequestContext>();
  EXPECT_EQ(host->GetRequestContext(&context), S_OK);
  EXPECT_EQ(context, untouched<IJSApiCefRequestContext>());
  IJSApiCefNavigationEntry* entry = untouched<IJSApiCefNavigationEntry>();
  EXPECT_EQ(host->GetVisibleNavigationEntry(&entry), S_OK);
  EXPECT_EQ(entry, untouched<IJSApiCefNavigationEntry>());
}

TEST(BrowserHostWrapper, ANullRecordThatCefCannotGoWithoutReachesNothing) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  JSApiCefRange range;
  JSApiCefSize size;

  struct Case {
    const char* call;
    std::function<HRESULT(IJSApiCefBrowserHost&)> make;
  };
  const Case cases[] = {
      {"PrintToPDF", [](IJSApiCefBrowserHost& h) { return h.PrintToPDF("/tmp/x.pdf", nullptr, nullptr); }},
      {"SendKeyEvent", [](IJSApiCefBrowserHost& h) { return h.SendKeyEvent(nullptr); }},
      {"SendMouseClickEvent", [](IJSApiCefBrowserHost& h) { return h.SendMouseClickEvent(nullptr, 0, false, 1); }},
      {"SendMouseMoveEvent", [](IJSApiCefBrowserHost& h) { return h.SendMouseMoveEvent(nullptr, false); }},
      {"SendMouseWheelEvent", [](IJSApiCefBrowserHost& h) { return h.SendMouseWheelEvent(nullptr, 0, 1); }},
      {"SendTouchEvent", [](IJSApiCefBrowserHost& h) { return h.SendTouchEvent(nullptr); }},
      {"ImeSetComposition without a replacement range",
       [&](IJSApiCefBrowserHost& h) { return h.ImeSetComposition("a", {}, nullptr, &range); }},
      {"ImeSetComposition without a selection range",
       [&](IJSApiCefBrowserHost& h) { return h.ImeSetComposition("a", {}, &range, nullptr); }},
      {"ImeCommitText", [](IJSApiCefBrowserHost& h) { return h.ImeCommitText("a", nullptr, 0); }},
      {"DragTargetDragEnter", [](IJSApiCefBrowserHost& h) { return h.DragTargetDragEnter(nullptr, nullptr, 1); }},
      {"DragTargetDragOver", [](IJSApiCefBrowserHost& h) { return h.DragTargetDragOver(nullptr, 1); }},
      {"DragTargetDrop", [](IJSApiCefBrowserHost& h) { return h.DragTargetDrop(nullptr); }},
      {"SetAutoResizeEnabled without a minimum",
       [&](IJSApiCefBrowserHost& h) { return h.SetAutoResizeEnabled(true, nullptr, &size); }},
      {"SetAutoResizeEnabled without a maximum",
       [&](IJSApiCefBrowserHost& h) { return h.SetAutoResizeEnabled(true, &size, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.make(*host.get()), E_POINTER);
  }
  EXPECT_EQ(cefHost->calls, QStringList());
}

TEST(BrowserHostWrapper, TheMethodsCefDoesNotOfferDoNothing) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  XJSComPtr<IJSApiCefBrowserHostEx> extension = extensionOf(host.get());
  ASSERT_TRUE(extension);

  EXPECT_EQ(host->SetMouseCursorChangeDisabled(true), S_OK);
  EXPECT_FALSE(host->IsMouseCursorChangeDisabled());
  EXPECT_EQ(host->SendFocusEvent(true), S_OK);
  IUnknown* extensionObject = untouched<IUnknown>();
  EXPECT_EQ(host->GetExtension(&extensionObject), S_OK);
  EXPECT_EQ(extensionObject, untouched<IUnknown>());
  EXPECT_EQ(extension->Reserved(3), S_OK);
  EXPECT_EQ(cefHost->calls, QStringList());

  // The extension's WasResized is the host's, whatever its argument.
  EXPECT_EQ(extension->WasResized(5), S_OK);
  EXPECT_EQ(host->WasResized(), S_OK);
  EXPECT_EQ(cefHost->calls, (QStringList{"WasResized()", "WasResized()"}));

  // The build's added method answers what CEF answers.
  cefHost->calls.clear();
  EXPECT_TRUE(host->HostExtension1(4));
  EXPECT_FALSE(host->HostExtension1(-4));
  EXPECT_EQ(cefHost->calls, (QStringList{"HostExtension1(4)", "HostExtension1(-4)"}));
}

TEST(BrowserHostWrapper, SetProxyWithoutARequestContextFails) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  cefHost->context = nullptr;
  XJSComPtr<IJSApiCefBrowserHostEx> extension = extensionOf(wrappedHost(cefHost.get()).get());
  ASSERT_TRUE(extension);
  EXPECT_EQ(extension->SetProxy({{"mode", "direct"}}), E_FAIL);
  EXPECT_EQ(extension->SetProxy({}), E_FAIL);
  EXPECT_EQ(cefHost->calls, (QStringList{"GetRequestContext()", "GetRequestContext()"}));
}

// A request context that writes down each preference it is asked to set, with the value's JSON.
class PreferenceRecordingContext : public TestCefRequestContext {
 public:
  bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString&) override {
    set << text(name) + "=" + (value ? text(CefWriteJSON(value, JSON_WRITER_DEFAULT)) : QString("default"));
    return true;
  }
  QStringList set;
};

// A service that is there but not ready makes no value to carry the pairs: the proxy is left as it
// was. No pairs need no value, and restore the default still.
TEST(BrowserHostWrapper, SetProxyWithAServiceNotReadySetsNothing) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid()) << install.errorString().toStdString();
  IJSApiCefService* service = nullptr;
  CreateJSApiCefService(0, install.ipcModulePath().toStdWString().c_str(), true, false, &service);
  ASSERT_NE(service, nullptr);
  EXPECT_NE(service->IsReady(), S_OK);
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  CefRefPtr<PreferenceRecordingContext> context = new PreferenceRecordingContext;
  cefHost->context = context;
  {
    XJSComPtr<IJSApiCefBrowserHostEx> extension = extensionOf(wrappedHost(cefHost.get()).get());
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->SetProxy({{"mode", "direct"}}), E_FAIL);
    EXPECT_EQ(context->set, QStringList());
    EXPECT_EQ(extension->SetProxy({}), S_FALSE);
    EXPECT_EQ(context->set, QStringList{"proxy=default"});
  }
  EXPECT_EQ(service->Release(), 0u);
}

TEST(BrowserHostWrapper, TheDeveloperToolsGetAClientOfTheirOwnAroundTheHostsClient) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  RecordingHostClient toolsHost;
  JSApiCefWindowInfo info;
  info.window_name = "tools";
  info.x = 10;
  info.y = 20;
  info.width = 640;
  info.height = 480;
  JSApiCefBrowserSettings settings;
  settings.default_font_size = 15;
  JSApiCefPoint point{30, 40};

  EXPECT_EQ(host->ShowDevTools(&info, &toolsHost, &settings, &point), S_OK);
  EXPECT_EQ(host->ShowDevTools(&info, &toolsHost, &settings, nullptr), S_OK);
  EXPECT_EQ(host->ShowDevTools(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(cefHost->calls, (QStringList{"ShowDevTools({tools 10,20 640x480}, @, {font 15}, 30,40)",
                                         "ShowDevTools({tools 10,20 640x480}, @, {font 15}, 0,0)",
                                         "ShowDevTools({ 0,0 0x0}, null, {font 0}, 0,0)"}));
  ASSERT_EQ(cefHost->toolsClients.size(), 3u);
  EXPECT_NE(cefHost->toolsClients[0].get(), cefHost->toolsClients[1].get()) << "a new client at every call";
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* client = dynamic_cast<XCefClient*>(cefHost->toolsClients[i].get());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->hostClient(), &toolsHost);
    EXPECT_NE(client->perfManager(), nullptr) << "with a performance record of its own";
  }
  EXPECT_NE(cefHost->toolsClients[0]->GetLoadHandler(), nullptr);
  cefHost->toolsClients.clear();
}

TEST(BrowserHostWrapper, TheHostsClientIsFoundBehindTheLibrarysClientOnly) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  RecordingHostClient hostClient;

  IJSApiCefClient* out = untouched<IJSApiCefClient>();
  EXPECT_EQ(host->GetClient(&out), S_OK);
  EXPECT_EQ(out, untouched<IJSApiCefClient>()) << "no client";

  cefHost->client = new RecordingClient;
  EXPECT_EQ(host->GetClient(&out), S_OK);
  EXPECT_EQ(out, untouched<IJSApiCefClient>()) << "a client that is not the library's";

  cefHost->client = wrapHostClient(&hostClient);
  const ULONG before = countOf(static_cast<IJSApiCefClient*>(&hostClient));
  EXPECT_EQ(host->GetClient(&out), S_OK);
  EXPECT_EQ(out, &hostClient);
  EXPECT_EQ(countOf(static_cast<IJSApiCefClient*>(&hostClient)), before + 1) << "with the receiver's reference";
  if (out == &hostClient) out->Release();
  EXPECT_EQ(host->GetClient(nullptr), E_POINTER);
  cefHost->client = nullptr;
}

TEST(BrowserHostWrapper, TheReportRateIsSetOnTheLibrarysClientOnly) {
  CefRefPtr<RecordingCefHost> cefHost = new RecordingCefHost;
  XJSComPtr<IJSApiCefBrowserHost> host = wrappedHost(cefHost.get());
  RecordingHostClient hostClient;

  EXPECT_EQ(host->SetPerfReportRate(5), S_OK) << "no client";
  cefHost->client = new RecordingClient;
  EXPECT_EQ(host->SetPerfReportRate(5), S_OK) << "a client that is not the library's";

  // Reporting on, so that switching it off shows.
  CefRefPtr<XCefClient> own =
      new XCefClient(&hostClient, std::make_unique<XJSCefPerfManager>(true, XJSPerfClock::system(), nullptr));
  cefHost->client = own.get();
  ASSERT_NE(own->perfManager(), nullptr);
  EXPECT_FALSE(own->perfManager()->isRateOverridden());
  EXPECT_EQ(host->SetPerfReportRate(37), S_OK);
  EXPECT_TRUE(own->perfManager()->isRateOverridden());
  EXPECT_EQ(own->perfManager()->rate(), 37);
  EXPECT_FALSE(own->perfManager()->isDisabled());
  EXPECT_EQ(host->SetPerfReportRate(0), S_OK);
  EXPECT_TRUE(own->perfManager()->isDisabled()) << "rate 0 switches the browser's reports off";
  cefHost->client = nullptr;
}

// Against the stand-in's browsers, with a client that also writes down DoClose and OnBeforeClose.
class ClosingClient : public RecordingClient {
 public:
  bool DoClose(CefRefPtr<CefBrowser> browser) override {
    closing.push_back("DoClose " + std::to_string(browser->GetIdentifier()) +
                      (IsWindow(browser->GetHost()->GetWindowHandle()) ? " window" : " no window"));
    return keepOpen;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    closing.push_back("OnBeforeClose " + std::to_string(browser->GetIdentifier()));
    RecordingClient::OnBeforeClose(browser);
  }
  std::vector<std::string> closing;  // TID_UI, the test's thread
  bool keepOpen = false;
};

class BrowserHostOfABrowser : public BrowserProcess {
 protected:
  void SetUp() override {
    BrowserProcess::SetUp();
    closing_ = new ClosingClient;
    client_ = closing_;
  }
  XJSComPtr<IJSApiCefBrowserHost> hostOf(CefRefPtr<CefBrowser> browser) {
    XJSComPtr<IJSApiCefBrowserHost> host;
    EXPECT_EQ(wrapped(browser)->GetHost(host.put()), S_OK);
    return host;
  }
  CefRefPtr<ClosingClient> closing_;
};

TEST_F(BrowserHostOfABrowser, AnswersWhatItsBrowserHostAnswers) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowserHost> host = hostOf(browser);
  ASSERT_TRUE(host);
  CefRefPtr<CefBrowserHost> cefHost = browser->GetHost();

  IJSApiCefBrowser* out = nullptr;
  EXPECT_EQ(host->GetBrowser(&out), S_OK);
  ASSERT_NE(out, nullptr);
  XJSComPtr<IJSApiCefBrowser> again(out);
  EXPECT_EQ(again->GetIdentifier(), browser->GetIdentifier());

  IJSApiCefRequestContext* context = nullptr;
  EXPECT_EQ(host->GetRequestContext(&context), S_OK);
  EXPECT_NE(context, nullptr) << "every stand-in browser has a request context";
  XJSComPtr<IJSApiCefRequestContext> keptContext(context);

  EXPECT_EQ(host->GetWindowHandle(), cefHost->GetWindowHandle());
  EXPECT_NE(host->GetWindowHandle(), nullptr);
  EXPECT_EQ(host->GetOpenerWindowHandle(), cefHost->GetOpenerWindowHandle());
  EXPECT_EQ(host->HasView(), cefHost->HasView());
  EXPECT_EQ(host->IsWindowRenderingDisabled(), cefHost->IsWindowRenderingDisabled());
  EXPECT_EQ(host->HasDevTools(), cefHost->HasDevTools());
  EXPECT_EQ(host->IsBackgroundHost(), cefHost->IsBackgroundHost());
  EXPECT_EQ(host->HostExtension1(1), cefHost->HostExtension1(1));

  EXPECT_EQ(host->SetZoomLevel(1.5), S_OK);
  EXPECT_EQ(cefHost->GetZoomLevel(), 1.5);
  EXPECT_EQ(host->GetZoomLevel(), 1.5);
  EXPECT_EQ(host->SetWindowlessFrameRate(24), S_OK);
  EXPECT_EQ(cefHost->GetWindowlessFrameRate(), 24);
  EXPECT_EQ(host->GetWindowlessFrameRate(), 24);

  IJSApiCefNavigationEntry* entry = untouched<IJSApiCefNavigationEntry>();
  EXPECT_EQ(host->GetVisibleNavigationEntry(&entry), S_OK);
  ASSERT_NE(entry, untouched<IJSApiCefNavigationEntry>()) << "the committed page's entry";
  ASSERT_NE(entry, nullptr);
  entry->Release();
}

TEST_F(BrowserHostOfABrowser, AWindowlessBrowserSaysSo) {
  CefRefPtr<CefBrowser> browser = open(kStart, cef_test_driver::Page(), true);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowserHost> host = hostOf(browser);
  EXPECT_TRUE(host->IsWindowRenderingDisabled());
  EXPECT_EQ(host->GetWindowHandle(), nullptr);
}

TEST_F(BrowserHostOfABrowser, CloseBrowserAsksDoCloseThenTheWindowGoesThenTheBrowserEnds) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  const std::string id = std::to_string(browser->GetIdentifier());
  const HWND window = browser->GetHost()->GetWindowHandle();
  ASSERT_TRUE(IsWindow(window));
  XJSComPtr<IJSApiCefBrowserHost> host = hostOf(browser);

  EXPECT_EQ(host->CloseBrowser(false), S_OK);
  pump();
  EXPECT_EQ(closing_->closing, (std::vector<std::string>{"DoClose " + id + " window", "OnBeforeClose " + id}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(browser->IsValid());
  EXPECT_TRUE(closing_->created.empty());
}

TEST_F(BrowserHostOfABrowser, ABrowserWhoseClientKeepsItOpenStaysUntilItsWindowGoes) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  const std::string id = std::to_string(browser->GetIdentifier());
  const HWND window = browser->GetHost()->GetWindowHandle();
  XJSComPtr<IJSApiCefBrowserHost> host = hostOf(browser);

  closing_->keepOpen = true;
  EXPECT_EQ(host->CloseBrowser(false), S_OK);
  pump();
  EXPECT_EQ(closing_->closing, std::vector<std::string>{"DoClose " + id + " window"});
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(browser->IsValid());

  DestroyWindow(window);
  pump();
  EXPECT_EQ(closing_->closing, (std::vector<std::string>{"DoClose " + id + " window", "OnBeforeClose " + id}));
  EXPECT_FALSE(browser->IsValid());
}

TEST_F(BrowserHostOfABrowser, TryCloseBrowserSaysYesOnceDoCloseLetTheCloseGoAhead) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  const std::string id = std::to_string(browser->GetIdentifier());
  XJSComPtr<IJSApiCefBrowserHost> host = hostOf(browser);

  EXPECT_FALSE(host->TryCloseBrowser()) << "the first call starts the close";
  ASSERT_FALSE(closing_->closing.empty());
  EXPECT_EQ(closing_->closing.front(), "DoClose " + id + " window");
  EXPECT_TRUE(host->TryCloseBrowser());
  pump();
  EXPECT_EQ(closing_->closing.back(), "OnBeforeClose " + id);
  EXPECT_TRUE(host->TryCloseBrowser()) << "an ended browser may close";
}

TEST_F(BrowserHostOfABrowser, TheHostsClientAndTheReportRateOfAStandInBrowser) {
  RecordingHostClient hostClient;
  CefRefPtr<CefClient> client = wrapHostClient(&hostClient);
  auto* own = dynamic_cast<XCefClient*>(client.get());
  ASSERT_NE(own, nullptr);
  cef_test_driver::DefinePage(kStart, cef_test_driver::Page());
  CefWindowInfo info;
  CefBrowserSettings settings;
  CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(info, client, kStart, settings, nullptr, nullptr);
  ASSERT_TRUE(browser);
  browsers_.push_back(browser);
  pump();
  XJSComPtr<IJSApiCefBrowserHost> host = hostOf(browser);

  IJSApiCefClient* out = nullptr;
  EXPECT_EQ(host->GetClient(&out), S_OK);
  EXPECT_EQ(out, &hostClient);
  if (out) out->Release();

  ASSERT_NE(own->perfManager(), nullptr);
  EXPECT_EQ(host->SetPerfReportRate(250), S_OK);
  EXPECT_EQ(own->perfManager()->rate(), 250);
  EXPECT_TRUE(own->perfManager()->isRateOverridden());

  // The stand-in's own client is not the library's.
  CefRefPtr<CefBrowser> other = open(kStart);
  ASSERT_TRUE(other);
  out = untouched<IJSApiCefClient>();
  EXPECT_EQ(hostOf(other)->GetClient(&out), S_OK);
  EXPECT_EQ(out, untouched<IJSApiCefClient>());
  EXPECT_EQ(hostOf(other)->SetPerfReportRate(0), S_OK);
  // The browsers go while their host client is still there.
  shutDown();
}

// Without a service there is no value to carry the pairs: the proxy is left as it was, and the
// host hears that nothing was set.
TEST_F(BrowserHostOfABrowser, SetProxyAnswersByTheMapAndFailsWithoutAValueToSet) {
  CefRefPtr<CefBrowser> browser = open(kStart);
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowserHostEx> extension = extensionOf(hostOf(browser).get());
  ASSERT_TRUE(extension);
  ASSERT_EQ(serviceInstance(), nullptr) << "these tests run without a service";
  CefRefPtr<CefRequestContext> context = browser->GetHost()->GetRequestContext();
  ASSERT_TRUE(context);
  auto proxyMode = [&] {
    CefRefPtr<CefValue> proxy = context->GetPreference("proxy");
    return proxy && proxy->GetType() == VTYPE_DICTIONARY ? proxy->GetDictionary()->GetString("mode").ToString()
                                                          : std::string("none");
  };
  CefRefPtr<CefValue> direct = CefValue::Create();
  CefRefPtr<CefDictionaryValue> mode = CefDictionaryValue::Create();
  mode->SetString("mode", "direct");
  direct->SetDictionary(mode);
  CefString error;
  ASSERT_TRUE(context->SetPreference("proxy", direct, error)) << error.ToString();

  EXPECT_EQ(extension->SetProxy({{"mode", "fixed_servers"}, {"server", "proxy.test:8080"}}), E_FAIL);
  EXPECT_EQ(proxyMode(), "direct");
  EXPECT_EQ(extension->SetProxy({}), S_FALSE);
}

// With a ready service the pairs are carried in a value of the service's, and no pairs restore the
// preference's default. What CEF says of the preference is not the host's to hear: the answer follows
// the map alone.
class BrowserHostWithService : public ReadyServiceTest {
 protected:
  void TearDown() override {
    if (service_) {
      if (browser_) browser_->GetHost()->CloseBrowser(true);
      EXPECT_TRUE(cef_test_driver::RunUntilIdle());
      browser_ = nullptr;
    }
    ReadyServiceTest::TearDown();
  }

  CefRefPtr<CefBrowser> browser_;
};

TEST_F(BrowserHostWithService, SetProxyCarriesThePairsAndAnswersByTheMapAlone) {
  cef_test_driver::DefinePage(kStart, cef_test_driver::Page());
  CefWindowInfo info;
  CefBrowserSettings settings;
  browser_ = CefBrowserHost::CreateBrowserSync(info, new RecordingClient, kStart, settings, nullptr, nullptr);
  ASSERT_TRUE(browser_);
  XJSComPtr<IJSApiCefBrowserHost> host;
  EXPECT_EQ(wrapped(browser_)->GetHost(host.put()), S_OK);
  ASSERT_TRUE(host);
  XJSComPtr<IJSApiCefBrowserHostEx> extension = extensionOf(host.get());
  ASSERT_TRUE(extension);

  CefRefPtr<CefRequestContext> context = browser_->GetHost()->GetRequestContext();
  ASSERT_TRUE(context);
  const auto proxy = [&] { return CefWriteJSON(context->GetPreference("proxy"), JSON_WRITER_DEFAULT).ToString(); };
  ASSERT_EQ(proxy(), "{\"mode\":\"system\"}") << "CEF's default";

  // Each case follows the one before: the preference holds the pairs given, or its default again.
  struct Case {
    const char* settings;
    std::map<QString, QString> pairs;
    HRESULT answer;
    std::string preference;
  };
  const Case cases[] = {
      {"a proxy server",
       {{"server", "proxy.test:8080"}, {"mode", "fixed_servers"}},
       S_OK,
       "{\"mode\":\"fixed_servers\",\"server\":\"proxy.test:8080\"}"},
      {"a key CEF does not know", {{"no such key", "x"}}, S_OK, "{\"no such key\":\"x\"}"},
      {"nothing", {}, S_FALSE, "{\"mode\":\"system\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    EXPECT_EQ(extension->SetProxy(c.pairs), c.answer);
    EXPECT_EQ(proxy(), c.preference);
  }

  // Off CEF's UI thread CEF refuses the preference; the host hears the map's answer all the same.
  HRESULT offThread = E_UNEXPECTED;
  std::thread([&] { offThread = extension->SetProxy({{"mode", "direct"}}); }).join();
  EXPECT_EQ(offThread, S_OK);
  EXPECT_EQ(proxy(), "{\"mode\":\"system\"}") << "CEF refused it";
}

}  // namespace
