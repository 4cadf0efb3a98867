// The forwarding rule of the browser client, once over every event it forwards: the host gets the
// event in host types (wrappers, text, records, lists), a bool result preset to false, records to
// fill that start zero-filled and are converted back; what it answers reaches CEF; every wrapper made
// for the call is released when it returns, so the host's and the CEF objects' counts come back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/XCefClient.h"
#include "include/cef_drag_data.h"
#include "include/cef_menu_model.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"
#include "recording_host_client.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/bridge/test_host_objects.h"
#include "tests/cef/cef_fixture.h"

// Readable QStrings in the test's messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The CEF objects of one event; the test holds the only reference to each between calls.
struct Objects {
  CefRefPtr<CefBrowser> browser = new TestCefBrowser;
  CefRefPtr<CefFrame> frame = new TestCefFrame;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("note");
  CefRefPtr<CefDownloadItem> item = new TestCefDownloadItem;
  CefRefPtr<CefBeforeDownloadCallback> beforeDownload = new TestCefBeforeDownloadCallback;
  CefRefPtr<CefDownloadItemCallback> downloadItemCallback = new TestCefDownloadItemCallback;
  CefRefPtr<CefJSDialogCallback> dialogCallback = new TestCefJSDialogCallback;
  CefRefPtr<CefFileDialogCallback> fileDialogCallback = new TestCefFileDialogCallback;
  CefRefPtr<CefDragData> dragData = CefDragData::Create();
  CefRefPtr<CefAuthCallback> authCallback = new TestCefAuthCallback;
  CefRefPtr<CefSSLInfo> sslInfo = new TestCefSSLInfo;
  CefRefPtr<CefRequestCallback> requestCallback = new TestCefRequestCallback;
  CefRefPtr<CefContextMenuParams> params = new TestCefContextMenuParams;
  CefRefPtr<CefMenuModel> model = CefMenuModel::CreateMenuModel(new TestCefMenuModelDelegate);
  CefRefPtr<CefRunContextMenuCallback> menuCallback = new TestCefRunContextMenuCallback;
  CefRefPtr<CefMediaAccessCallback> mediaCallback = new TestCefMediaAccessCallback;

  // Each object's count is the test's one reference again.
  std::vector<std::string> stillHeld() const {
    std::vector<std::string> held;
    const std::pair<const char*, CefBaseRefCounted*> all[] = {
        {"browser", browser.get()}, {"frame", frame.get()}, {"request", request.get()}, {"message", message.get()},
        {"item", item.get()}, {"beforeDownload", beforeDownload.get()},
        {"downloadItemCallback", downloadItemCallback.get()}, {"dialogCallback", dialogCallback.get()},
        {"fileDialogCallback", fileDialogCallback.get()}, {"dragData", dragData.get()},
        {"authCallback", authCallback.get()}, {"sslInfo", sslInfo.get()}, {"requestCallback", requestCallback.get()},
        {"params", params.get()}, {"model", model.get()}, {"menuCallback", menuCallback.get()},
        {"mediaCallback", mediaCallback.get()}};
    for (const auto& [name, object] : all)
      if (!object->HasOneRef()) held.push_back(name);
    return held;
  }
};

std::string flag(bool value) { return value ? "true" : "false"; }
std::string rect(const CefRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// One forwarded event: how CEF calls the client, what the host then sees (with the fake's default
// answers), and what CEF gets back with the default answers and with the answers of answer().
struct Row {
  const char* event;
  std::function<std::string(XCefClient&, Objects&)> call;
  QString host;
  std::string cefDefault;
  std::string cefAnswered;
};

// Answers that differ from every default: the flag set, numbers and records non-zero.
void answer(RecordingHostClient::Answers* a) {
  a->flag = true;
  a->number = 7;
  a->rect = {1, 2, 3, 4};
  a->screenInfo.device_scale_factor = 2;
  a->screenInfo.depth = 24;
  a->screenInfo.rect = {5, 6, 7, 8};
}

const std::vector<Row>& rows() {
  using O = Objects;
  using C = XCefClient;
  static const std::vector<Row> table = {
      {"OnProcessMessageReceived",
       [](C& c, O& o) { return flag(c.OnProcessMessageReceived(o.browser, o.frame, PID_RENDERER, o.message)); },
       "OnProcessMessageReceived(@, @, *1, @, *false)", "false", "true"},
      {"OnCustomMessage", [](C& c, O&) { return c.OnCustomMessage("hello"), std::string("-"); },
       "OnCustomMessage('hello')", "-", "-"},
      {"OnCustomEvent", [](C& c, O&) { return c.OnCustomEvent(1, -2, 3, 2147483647), std::string("-"); },
       "OnCustomEvent(1, -2, 3, 2147483647)", "-", "-"},
      {"OnAfterCreated", [](C& c, O& o) { return c.OnAfterCreated(o.browser), std::string("-"); },
       "OnAfterCreated(@)", "-", "-"},
      {"OnBeforeClose", [](C& c, O& o) { return c.OnBeforeClose(o.browser), std::string("-"); },
       "OnBeforeClose(@)", "-", "-"},
      {"DoClose", [](C& c, O& o) { return flag(c.DoClose(o.browser)); }, "DoClose(@, *false, *false)", "false",
       // The host asked for the window to go: CEF hears that the client took care of closing.
       "true"},
      {"OnBeforeDownload",
       [](C& c, O& o) { return c.OnBeforeDownload(o.browser, o.item, "file.bin", o.beforeDownload), std::string("-"); },
       "OnBeforeDownload(@, @, 'file.bin', @)", "-", "-"},
      {"OnDownloadUpdated",
       [](C& c, O& o) { return c.OnDownloadUpdated(o.browser, o.item, o.downloadItemCallback), std::string("-"); },
       "OnDownloadUpdated(@, @, @)", "-", "-"},
      {"OnJSDialog",
       [](C& c, O& o) {
         bool suppress = false;
         const bool r = c.OnJSDialog(o.browser, "http://origin/", JSDIALOGTYPE_PROMPT, "question", "default",
                                     o.dialogCallback, suppress);
         return flag(r) + " suppress " + flag(suppress);
       },
       "OnJSDialog(@, 'http://origin/', '', 2, 'question', 'default', @, *false, *false)", "false suppress false",
       "true suppress true"},
      {"OnPreKeyEvent",
       [](C& c, O& o) {
         CefKeyEvent event;
         event.type = KEYEVENT_CHAR;
         event.windows_key_code = 65;
         event.character = 0x1F600 & 0xFFFF;
         bool shortcut = false;
         MSG msg{};
         const bool r = c.OnPreKeyEvent(o.browser, event, &msg, &shortcut);
         return flag(r) + " shortcut " + flag(shortcut);
       },
       "OnPreKeyEvent(@, {3,0,65,0,0,62976,0,0}, ptr, *false, *false)", "false shortcut false",
       "true shortcut true"},
      {"OnKeyEvent",
       [](C& c, O& o) {
         CefKeyEvent event;
         event.modifiers = 4;
         return flag(c.OnKeyEvent(o.browser, event, nullptr));
       },
       "OnKeyEvent(@, {0,4,0,0,0,0,0,0}, null, *false)", "false", "true"},
      {"OnFileDialog",
       [](C& c, O& o) {
         return flag(c.OnFileDialog(o.browser, FILE_DIALOG_OPEN_MULTIPLE, "Pick", "/tmp/a", {".png", ".jpg"},
                                    o.fileDialogCallback));
       },
       "OnFileDialog(@, 1, 'Pick', '/tmp/a', ['.png';'.jpg'], @, *false)", "false", "true"},
      {"GetRootScreenRect",
       [](C& c, O& o) {
         CefRect r(9, 9, 9, 9);
         const bool result = c.GetRootScreenRect(o.browser, r);
         return flag(result) + " " + rect(r);
       },
       // The rectangle is the host's record whatever the answer: zero-filled unless it wrote one.
       "GetRootScreenRect(@, *{0,0,0,0}, *false)", "false 0,0,0,0", "true 1,2,3,4"},
      {"GetViewRect",
       [](C& c, O& o) {
         CefRect r(9, 9, 9, 9);
         c.GetViewRect(o.browser, r);
         return rect(r);
       },
       // Without the host's answer the view is 1 by 1 at the origin, never empty.
       "GetViewRect(@, *{0,0,0,0}, *false)", "0,0,1,1", "1,2,3,4"},
      {"GetScreenPoint",
       [](C& c, O& o) {
         int x = 3, y = 4;
         const bool r = c.GetScreenPoint(o.browser, 10, 20, x, y);
         return flag(r) + " " + std::to_string(x) + "," + std::to_string(y);
       },
       "GetScreenPoint(@, 10, 20, *3, *4, *false)", "false 0,0", "true 7,7"},
      {"GetScreenInfo",
       [](C& c, O& o) {
         CefScreenInfo info;
         info.depth = 99;
         const bool r = c.GetScreenInfo(o.browser, info);
         return flag(r) + " " + std::to_string(info.device_scale_factor) + " " + std::to_string(info.depth) + " " +
                rect(info.rect);
       },
       "GetScreenInfo(@, *{0,0,0,0}{0,0,0,0}{0,0,0,0}, *false)", "false 0.000000 0 0,0,0,0",
       "true 2.000000 24 5,6,7,8"},
      {"OnPopupShow", [](C& c, O& o) { return c.OnPopupShow(o.browser, true), std::string("-"); },
       "OnPopupShow(@, true)", "-", "-"},
      {"OnPopupSize", [](C& c, O& o) { return c.OnPopupSize(o.browser, CefRect(1, -2, 30, 40)), std::string("-"); },
       "OnPopupSize(@, {1,-2,30,40})", "-", "-"},
      {"OnPaint",
       [](C& c, O& o) {
         const char pixels[16] = {};
         c.OnPaint(o.browser, PET_POPUP, {CefRect(0, 0, 2, 2), CefRect(1, 1, 1, 1)}, pixels, 2, 2);
         return std::string("-");
       },
       "OnPaint(@, 1, [{0,0,2,2};{1,1,1,1}], ptr, 2, 2)", "-", "-"},
      {"OnImeCompositionRangeChanged",
       [](C& c, O& o) {
         return c.OnImeCompositionRangeChanged(o.browser, CefRange(2, 5), {CefRect(1, 2, 3, 4)}), std::string("-");
       },
       "OnImeCompositionRangeChanged(@, {2,5}, [{1,2,3,4}])", "-", "-"},
      {"OnCursorChange",
       [](C& c, O& o) {
         CefCursorInfo info;
         info.hotspot = {3, 4};
         info.image_scale_factor = 1.5f;
         info.size = {16, 32};
         return flag(c.OnCursorChange(o.browser, nullptr, CT_HAND, info));
       },
       // CEF applies the cursor itself, whatever the host did.
       "OnCursorChange(@, null, 2, {3,4,1.5,16,32}null)", "false", "false"},
      {"StartDragging",
       [](C& c, O& o) { return flag(c.StartDragging(o.browser, o.dragData, DRAG_OPERATION_COPY, 5, 6)); },
       "StartDragging(@, @, 1, 5, 6, *false)", "false", "true"},
      {"UpdateDragCursor",
       [](C& c, O& o) { return c.UpdateDragCursor(o.browser, DRAG_OPERATION_MOVE), std::string("-"); },
       "UpdateDragCursor(@, 16)", "-", "-"},
      {"OnVirtualKeyboardRequested",
       [](C& c, O& o) { return c.OnVirtualKeyboardRequested(o.browser, CEF_TEXT_INPUT_MODE_NUMERIC), std::string("-"); },
       "OnVirtualKeyboardRequested(@, 6)", "-", "-"},
      {"OnRenderViewReady", [](C& c, O& o) { return c.OnRenderViewReady(o.browser), std::string("-"); },
       "OnRenderViewReady(@)", "-", "-"},
      {"OnRenderProcessTerminated",
       [](C& c, O& o) { return c.OnRenderProcessTerminated(o.browser, TS_PROCESS_CRASHED), std::string("-"); },
       "OnRenderProcessTerminated(@, 2)", "-", "-"},
      {"OnDocumentAvailableInMainFrame",
       [](C& c, O& o) { return c.OnDocumentAvailableInMainFrame(o.browser), std::string("-"); },
       "OnDocumentAvailableInMainFrame(@)", "-", "-"},
      {"OnOpenURLFromTab",
       [](C& c, O& o) {
         return flag(c.OnOpenURLFromTab(o.browser, o.frame, "http://tab/", WOD_NEW_BACKGROUND_TAB, true));
       },
       "OnOpenURLFromTab(@, @, 'http://tab/', 4, true, *false)", "false", "true"},
      {"OnBeforeBrowse",
       [](C& c, O& o) { return flag(c.OnBeforeBrowse(o.browser, o.frame, o.request, true, false)); },
       "OnBeforeBrowse(@, @, @, true, false, *false)", "false", "true"},
      {"GetAuthCredentials",
       [](C& c, O& o) {
         return flag(c.GetAuthCredentials(o.browser, "http://origin/", true, "proxy.test", 8080, "realm", "basic",
                                          o.authCallback));
       },
       // The host gets no frame and no origin URL.
       "GetAuthCredentials(@, null, true, 'proxy.test', 8080, 'realm', 'basic', @, *false)", "false", "true"},
      {"OnCertificateError",
       [](C& c, O& o) {
         return flag(c.OnCertificateError(o.browser, ERR_CERT_DATE_INVALID, "https://bad/", o.sslInfo,
                                          o.requestCallback));
       },
       "OnCertificateError(@, -201, 'https://bad/', @, @, *false)", "false", "true"},
      {"OnDragEnter",
       [](C& c, O& o) { return flag(c.OnDragEnter(o.browser, o.dragData, DRAG_OPERATION_LINK)); },
       "OnDragEnter(@, @, 2, *false)", "false", "true"},
      {"OnDraggableRegionsChanged",
       [](C& c, O& o) {
         CefDraggableRegion region;
         region.bounds = {1, 2, 3, 4};
         region.draggable = 1;
         return c.OnDraggableRegionsChanged(o.browser, o.frame, {region}), std::string("-");
       },
       "OnDraggableRegionsChanged(@, @, [{1,2,3,4,1}])", "-", "-"},
      {"OnAddressChange",
       [](C& c, O& o) { return c.OnAddressChange(o.browser, o.frame, "http://now/"), std::string("-"); },
       "OnAddressChange(@, @, 'http://now/')", "-", "-"},
      {"OnTitleChange",
       [](C& c, O& o) { return c.OnTitleChange(o.browser, CefString(u"T\u00e9tel")), std::string("-"); },
       QString::fromUtf8("OnTitleChange(@, 'T\u00e9tel')"), "-", "-"},
      {"OnFaviconURLChange",
       [](C& c, O& o) { return c.OnFaviconURLChange(o.browser, {"http://a/i.png", ""}), std::string("-"); },
       "OnFaviconURLChange(@, ['http://a/i.png';''])", "-", "-"},
      {"OnFullscreenModeChange", [](C& c, O& o) { return c.OnFullscreenModeChange(o.browser, false), std::string("-"); },
       "OnFullscreenModeChange(@, false)", "-", "-"},
      {"OnConsoleMessage",
       [](C& c, O& o) { return flag(c.OnConsoleMessage(o.browser, LOGSEVERITY_ERROR, "boom", "http://s/", 12)); },
       "OnConsoleMessage(@, 4, 'boom', 'http://s/', 12, *false)", "false", "true"},
      {"OnLoadingProgressChange",
       [](C& c, O& o) { return c.OnLoadingProgressChange(o.browser, 0.25), std::string("-"); },
       "OnLoadingProgressChange(@, 0.25)", "-", "-"},
      {"OnBeforeContextMenu",
       [](C& c, O& o) { return c.OnBeforeContextMenu(o.browser, o.frame, o.params, o.model), std::string("-"); },
       "OnBeforeContextMenu(@, @, @, @)", "-", "-"},
      {"RunContextMenu",
       [](C& c, O& o) { return flag(c.RunContextMenu(o.browser, o.frame, o.params, o.model, o.menuCallback)); },
       "RunContextMenu(@, @, @, @, @, *false)", "false", "true"},
      {"OnContextMenuCommand",
       [](C& c, O& o) { return flag(c.OnContextMenuCommand(o.browser, o.frame, o.params, 26501, EVENTFLAG_SHIFT_DOWN)); },
       "OnContextMenuCommand(@, @, @, 26501, 2, *false)", "false", "true"},
      {"OnContextMenuDismissed",
       [](C& c, O& o) { return c.OnContextMenuDismissed(o.browser, o.frame), std::string("-"); },
       "OnContextMenuDismissed(@, @)", "-", "-"},
      {"OnFindResult",
       [](C& c, O& o) { return c.OnFindResult(o.browser, 3, 9, CefRect(4, 5, 6, 7), 2, true), std::string("-"); },
       "OnFindResult(@, 3, 9, {4,5,6,7}, 2, true)", "-", "-"},
      {"OnTakeFocus", [](C& c, O& o) { return c.OnTakeFocus(o.browser, true), std::string("-"); },
       "OnTakeFocus(@, true)", "-", "-"},
      {"OnSetFocus", [](C& c, O& o) { return flag(c.OnSetFocus(o.browser, FOCUS_SOURCE_SYSTEM)); },
       "OnSetFocus(@, 1, *false)", "false", "true"},
      {"OnGotFocus", [](C& c, O& o) { return c.OnGotFocus(o.browser), std::string("-"); }, "OnGotFocus(@)", "-", "-"},
      {"OnRequestMediaAccessPermission",
       [](C& c, O& o) {
         return flag(c.OnRequestMediaAccessPermission(o.browser, o.frame, "https://cam/", 3, o.mediaCallback));
       },
       // The request waits for the host's callback: CEF always hears true.
       "OnRequestMediaAccessPermission(@, @, 'https://cam/', 3, @)", "true", "true"},
      {"OnLoadingStateChange",
       [](C& c, O& o) { return c.OnLoadingStateChange(o.browser, true, false, true), std::string("-"); },
       "OnLoadingStateChange(@, true, false, true)", "-", "-"},
      {"OnLoadStart", [](C& c, O& o) { return c.OnLoadStart(o.browser, o.frame, TT_RELOAD), std::string("-"); },
       "OnLoadStart(@, @, 8)", "-", "-"},
      {"OnLoadEnd", [](C& c, O& o) { return c.OnLoadEnd(o.browser, o.frame, 404), std::string("-"); },
       "OnLoadEnd(@, @, 404)", "-", "-"},
      {"OnLoadError",
       [](C& c, O& o) {
         return c.OnLoadError(o.browser, o.frame, ERR_CONNECTION_REFUSED, "refused", "http://down/"), std::string("-");
       },
       "OnLoadError(@, @, -102, 'refused', 'http://down/')", "-", "-"},
  };
  return table;
}

class ClientForwarding : public CefProcessTest {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    objects_.emplace();
    client_ = new XCefClient(&host_, nullptr);
  }
  void TearDown() override {
    client_ = nullptr;
    EXPECT_EQ(host_.refs(), 1u);
    objects_.reset();
    CefProcessTest::TearDown();
  }

  // Runs one row; the host's calls other than the event's own (its questions) are left out.
  void run(const Row& row, const std::string& expectedCef) {
    SCOPED_TRACE(row.event);
    host_.clearCalls();
    EXPECT_EQ(row.call(*client_, *objects_), expectedCef);
    EXPECT_EQ(host_.callsOf(row.event), QStringList{row.host});
    // Every wrapper the host was given is the host's alone now: its release is the last.
    for (IUnknown* wrapper : host_.takeKept()) EXPECT_EQ(wrapper->Release(), 0u);
    EXPECT_EQ(objects_->stillHeld(), std::vector<std::string>{});
    EXPECT_EQ(host_.refs(), 3u) << "the client's two references";
  }

  RecordingHostClient host_;
  std::optional<Objects> objects_;
  CefRefPtr<XCefClient> client_;
};

TEST_F(ClientForwarding, EveryEventReachesTheHostInHostTypesAndItsWrappersAreReleased) {
  for (const Row& row : rows()) run(row, row.cefDefault);
}

TEST_F(ClientForwarding, TheHostsAnswersReachCef) {
  answer(&host_.answers);
  for (const Row& row : rows()) run(row, row.cefAnswered);
}

TEST_F(ClientForwarding, AResourceRequestHandlerOfTheHostReachesCefThroughAnAdapter) {
  TestHostResourceRequestHandler handler;
  Objects& o = *objects_;
  bool disableDefault = false;
  const std::string row = "GetResourceRequestHandler(@, @, @, true, false, 'http://init/', *false, *null)";
  EXPECT_FALSE(client_->GetResourceRequestHandler(o.browser, o.frame, o.request, true, false, "http://init/",
                                                  disableDefault));
  EXPECT_EQ(host_.callsOf("GetResourceRequestHandler"), QStringList{QString::fromStdString(row)});
  host_.releaseKept();

  host_.answers.resourceRequestHandler = &handler;
  host_.answers.flag = true;
  CefRefPtr<CefResourceRequestHandler> adapter = client_->GetResourceRequestHandler(o.browser, o.frame, o.request, true,
                                                                                false, "http://init/", disableDefault);
  ASSERT_TRUE(adapter);
  EXPECT_TRUE(disableDefault) << "the flag is CEF's own";
  EXPECT_TRUE(adapter->HasOneRef());
  EXPECT_EQ(handler.refs(), 2u) << "the host's out reference is released; the adapter holds one";
  adapter = nullptr;
  EXPECT_EQ(handler.refs(), 1u);
  host_.releaseKept();
  EXPECT_EQ(o.stillHeld(), std::vector<std::string>{});
}

}  // namespace
