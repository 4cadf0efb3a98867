// A browser's periphery through the shared library, as a host sees it: the history its visitor walks
// (with the SSL state of an https page), a context menu the host edits and runs later itself, downloads
// it follows, pauses and cancels, data the user drags in, and the focused node that the host's
// render-process handler walks in the render process. What CEF lends the host for the length of an event
// answers as detached once it is kept beyond it, and when the browsers are gone every reference and
// every CEF object is back to the start on both sides of the process boundary.
//
// This executable is also the render sub-process (its main runs the service's ExecuteProcess first).
// Its render-process handler writes what it saw of the focused node into the page ("focusWalk"), where
// the browser side reads it, and each render process writes what it still holds, when its
// ExecuteProcess returns, to a file of its own in the folder the browser side names.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <windows.h>

#include "../bridge/test_render_process_handler.h"
#include "cef_test_host_driver.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_host.h"
#include "e2e_host_client.h"
#include "e2e_render_reports.h"
#include "e2e_service.h"
#include "host_application.h"
#include "suite_install.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace driver = cef_test_host_driver;

namespace {

constexpr char kReportDirVariable[] = "FRAMEPORT_E2E_PERIPHERY_REPORTS";
constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

// CEF's numbers, which the host's header set leaves to the host.
constexpr int kMenuBack = 100, kMenuForward = 101, kMenuReload = 102;  // MENU_ID_*
constexpr int kHostCommand = 26501, kHostCheck = 26502;                // from MENU_ID_USER_FIRST
constexpr int kTypeFlagsPageLinkSelectionEditable = 1 | 4 | 16 | 32;   // CM_TYPEFLAG_*
constexpr uint32_t kDragCopyOrLink = 1 | 2;                            // DRAG_OPERATION_*

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }
QString joined(const std::vector<QString>& items) {
  QStringList list;
  for (const QString& item : items) list << item;
  return QLatin1Char('[') + list.join(QLatin1Char(';')) + QLatin1Char(']');
}
QString joined(const std::map<QString, QString>& map) {
  QStringList pairs;
  for (const auto& entry : map) pairs << entry.first + QLatin1Char('=') + entry.second;
  return QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}');
}
int liveOf(const driver::ObjectCounts& counts, const char* kind) { return driver::CountOf(counts, kind); }
// text as a script's string literal.
QString scriptString(QString text) {
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// ---- The render process's host -------------------------------------------------------------------

// Walks from the focused node: its attributes (after setting one of its own), its ancestors, its
// siblings (which of them is it, by IsSame) and the form's last child; then what CEF still holds of the
// walk. A node kept from the last focus change is read again: it answers as a node no longer lent.
class FocusWalker : public QuietRenderProcessHandler {
 public:
  HRESULT OnFocusedNodeChanged(IJSApiCefBrowser*, IJSApiCefFrame* frame, IJSApiCefDOMNode* node) override {
    QStringList walk;
    if (kept_) {
      walk << QStringLiteral("kept '%1' '%2' %3 children %4")
                  .arg(kept_->GetElementTagName(), kept_->GetElementAttribute(QStringLiteral("name")))
                  .arg(kept_->IsElement() ? QStringLiteral("element") : QStringLiteral("nothing"))
                  .arg(yesNo(kept_->HasChildren()));
      kept_.reset();
    }
    if (!node) {
      walk << QStringLiteral("no node");
    } else {
      walkFrom(node, &walk);
      const driver::ObjectCounts live = driver::LiveObjects();
      walk << QStringLiteral("live %1 document %2 node")
                  .arg(liveOf(live, "dom document"))
                  .arg(liveOf(live, "dom node"));
      kept_ = XJSComPtr<IJSApiCefDOMNode>::retain(node);
    }
    frame->ExecuteJavaScript(QStringLiteral("var focusWalk = %1;").arg(scriptString(walk.join(QStringLiteral(" | ")))),
                             frame->GetURL(), 1);
    return S_OK;
  }
  HRESULT OnBrowserDestroyed(IJSApiCefBrowser*) override {
    kept_.reset();
    return S_OK;
  }

 private:
  static QString described(IJSApiCefDOMNode* node) {
    if (!node->IsElement()) return node->GetName();
    std::map<QString, QString> attributes;
    node->GetElementAttributes(attributes);
    return node->GetElementTagName() + (attributes.empty() ? QString() : joined(attributes));
  }
  static void walkFrom(IJSApiCefDOMNode* node, QStringList* walk) {
    walk->append(QStringLiteral("%1 type %2 '%3' value '%4' editable %5 has(name) %6 has(missing) %7 name '%8'")
                     .arg(node->GetElementTagName())
                     .arg(node->GetType())
                     .arg(node->GetFormControlElementType(), node->GetValue(), yesNo(node->IsEditable()),
                          yesNo(node->HasElementAttribute(QStringLiteral("name"))),
                          yesNo(node->HasElementAttribute(QStringLiteral("missing"))),
                          node->GetElementAttribute(QStringLiteral("name"))));
    node->SetElementAttribute(QStringLiteral("data-seen"), QStringLiteral("host"));

    QStringList up;
    XJSComPtr<IJSApiCefDOMNode> at = XJSComPtr<IJSApiCefDOMNode>::retain(node);
    for (;;) {
      XJSComPtr<IJSApiCefDOMNode> parent;
      at->GetParent(parent.put());
      if (!parent) break;
      up << described(parent.get());
      at = parent;
    }
    walk->append(QStringLiteral("up ") + up.join(QLatin1Char(' ')));

    XJSComPtr<IJSApiCefDOMNode> form;
    node->GetParent(form.put());
    if (!form) return;
    QStringList children;
    XJSComPtr<IJSApiCefDOMNode> child;
    form->GetFirstChild(child.put());
    while (child) {
      QString text = described(child.get());
      if (child->IsSame(node))
        text += QStringLiteral(" (focused)");
      else if (child->IsElement())
        text += QStringLiteral(" '%1'").arg(child->GetElementInnerText());
      children << text;
      XJSComPtr<IJSApiCefDOMNode> next;
      child->GetNextSibling(next.put());
      child = next;
    }
    walk->append(QStringLiteral("children ") + children.join(QLatin1Char(' ')));
    XJSComPtr<IJSApiCefDOMNode> last;
    form->GetLastChild(last.put());
    walk->append(QStringLiteral("last ") + (last ? last->GetElementTagName() : QStringLiteral("none")));
  }

  XJSComPtr<IJSApiCefDOMNode> kept_;
};

// Runs the render process through the library and answers its exit code; the report is the library's
// references on the host's objects, then CEF's live objects left when ExecuteProcess returned.
int runRenderProcess(QString* report) {
  // Static: were the library still to hold it when ExecuteProcess returned, the report would tell.
  static RenderSideHostApp<FocusWalker> app;
  const QString libraryPath = QStringLiteral(FRAMEPORT_MODULE_DIR "/libframeport.so");
  HMODULE library = LoadLibraryW(libraryPath.toStdWString().c_str());
  if (!library) return 1;
  auto create = procAs<CreateJSApiCefServiceFunction>(GetProcAddress(library, "CreateJSApiCefService"));
  if (!create) return 1;
  IJSApiCefService* service = nullptr;
  const QString ipc = QFileInfo(libraryPath).absolutePath() + QStringLiteral("/frameportipc.dll");
  create(0, ipc.toStdWString().c_str(), false, false, &service);
  if (!service) return 1;
  JSApiCefMainArgs args;
  args.instance = GetModuleHandleW(nullptr);
  const int code = service->ExecuteProcess(&args, &app, nullptr);
  service->Release();
  IJSApiCefRenderProcessHandler* handler = nullptr;
  app.GetRenderProcessHandler(&handler);
  // Less the app's own reference and the one just taken.
  QStringList lines{
      QStringLiteral("app %1 handler %2").arg(app.refs() - 1).arg(static_cast<FocusWalker*>(handler)->refs() - 2)};
  handler->Release();
  for (const auto& kind : driver::LiveObjects())
    lines << QStringLiteral("left %1 %2").arg(QString::fromStdString(kind.first)).arg(kind.second);
  *report = lines.join(QLatin1Char('\n'));
  return code < 0 ? 1 : code;
}

// ---- The browser process's host ------------------------------------------------------------------

// The sink of a stream writer: what CEF wrote to it.
class CollectingWriter : public TestHostObject<IJSApiCefWriteHandler> {
 public:
  uint32_t Write(const void* ptr, uint32_t size, uint32_t n) override {
    bytes.append(static_cast<const char*>(ptr), int(size * n));
    return n;
  }
  int32_t Seek(int64_t, int32_t) override { return -1; }
  int64_t Tell() override { return bytes.size(); }
  int32_t Flush() override { return 0; }
  bool MayBlock() override { return false; }
  QByteArray bytes;
};

// The recording client, as a host that looks at the periphery's events: it notes what it read during
// each event among the calls, keeps what it needs later, and answers:
// - the context menu: edited before it shows, run by the host (the callback kept, to be answered later);
// - downloads: continued to a path of the host's, every item and callback kept;
// - drags: cancelled, after the host read (and tried to change) the data, its files and its image.
class PeripheryHost : public E2EHostClient {
 public:
  IJSApiCefService* service = nullptr;
  QString downloadFolder;

  XJSComPtr<IJSApiCefContextMenuParams> menuParams;  // RunContextMenu's
  XJSComPtr<IJSApiCefMenuModel> menuModel;
  XJSComPtr<IJSApiCefRunContextMenuCallback> menuCallback;
  std::vector<XJSComPtr<IJSApiCefDownloadItem>> items;                         // every update's, in order
  std::map<uint32_t, XJSComPtr<IJSApiCefDownloadItemCallback>> itemCallbacks;  // each download's latest
  std::set<uint32_t> idsSeen;

  void releaseHeld() {
    menuParams.reset();
    menuModel.reset();
    menuCallback.reset();
    items.clear();
    itemCallbacks.clear();
    releaseKept();
  }

  HRESULT OnBeforeContextMenu(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefContextMenuParams* params,
                              IJSApiCefMenuModel* model) override {
    E2EHostClient::OnBeforeContextMenu(browser, frame, params, model);
    std::vector<QString> suggestions{QStringLiteral("host's")};
    const bool suggested = params->GetDictionarySuggestions(suggestions);
    note(QStringLiteral("params %1,%2 flags %3 link '%4' selection '%5' misspelled '%6' suggestions %7 %8 editable %9")
             .arg(params->GetXCoord())
             .arg(params->GetYCoord())
             .arg(params->GetTypeFlags())
             .arg(params->GetLinkUrl(), params->GetSelectionText(), params->GetMisspelledWord(), yesNo(suggested),
                  joined(suggestions), yesNo(params->IsEditable())));
    note(QStringLiteral("page '%1' frame '%2' charset '%3' pepper %4")
             .arg(params->GetPageUrl(), params->GetFrameUrl(), params->GetFrameCharset(),
                  yesNo(params->IsPepperMenu())));
    note(QStringLiteral("menu before ") + itemsOf(model));
    model->Remove(kMenuForward);
    model->SetLabel(kMenuReload, QStringLiteral("Reload the page"));
    model->AddSeparator();
    model->AddItem(kHostCommand, QStringLiteral("Host command"));
    model->AddCheckItem(kHostCheck, QStringLiteral("Host check"));
    model->SetChecked(kHostCheck, true);
    return S_OK;
  }
  HRESULT RunContextMenu(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefContextMenuParams* params,
                         IJSApiCefMenuModel* model, IJSApiCefRunContextMenuCallback* callback, bool* result) override {
    E2EHostClient::RunContextMenu(browser, frame, params, model, callback, result);
    note(QStringLiteral("menu run ") + itemsOf(model) +
         QStringLiteral(" checked %1").arg(yesNo(model->IsChecked(kHostCheck))));
    menuParams = XJSComPtr<IJSApiCefContextMenuParams>::retain(params);
    menuModel = XJSComPtr<IJSApiCefMenuModel>::retain(model);
    menuCallback = XJSComPtr<IJSApiCefRunContextMenuCallback>::retain(callback);
    *result = true;  // the host shows the menu itself
    return S_OK;
  }
  HRESULT OnContextMenuCommand(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefContextMenuParams* params,
                               int commandId, int eventFlags, bool* result) override {
    E2EHostClient::OnContextMenuCommand(browser, frame, params, commandId, eventFlags, result);
    note(QStringLiteral("command params %1,%2 link '%3'")
             .arg(params->GetXCoord())
             .arg(params->GetYCoord())
             .arg(params->GetLinkUrl()));
    return S_OK;
  }

  HRESULT OnBeforeDownload(IJSApiCefBrowser* browser, IJSApiCefDownloadItem* item, const QString& suggestedName,
                           IJSApiCefBeforeDownloadCallback* callback) override {
    E2EHostClient::OnBeforeDownload(browser, item, suggestedName, callback);
    note(QStringLiteral("before ") + described(item));
    const JSApiCefTime start = item->GetStartTime();
    note(QStringLiteral("before url '%1' original '%2' mime '%3' disposition '%4' started %5")
             .arg(item->GetURL(), item->GetOriginalUrl(), item->GetMimeType(), item->GetContentDisposition(),
                  yesNo(start.year >= 2024 && start.month >= 1 && start.day_of_month >= 1)));
    callback->Continue(downloadFolder + QLatin1Char('/') + suggestedName, false);
    return S_OK;
  }
  HRESULT OnDownloadUpdated(IJSApiCefBrowser* browser, IJSApiCefDownloadItem* item,
                            IJSApiCefDownloadItemCallback* callback) override {
    E2EHostClient::OnDownloadUpdated(browser, item, callback);
    note(QStringLiteral("update ") + described(item));
    items.push_back(XJSComPtr<IJSApiCefDownloadItem>::retain(item));
    itemCallbacks[item->GetId()] = XJSComPtr<IJSApiCefDownloadItemCallback>::retain(callback);
    idsSeen.insert(item->GetId());
    return S_OK;
  }

  HRESULT OnDragEnter(IJSApiCefBrowser* browser, IJSApiCefDragData* data, int mask, bool* result) override {
    E2EHostClient::OnDragEnter(browser, data, mask, result);
    std::vector<QString> names;
    const bool hasNames = data->GetFileNames(names);
    note(QStringLiteral("drag read-only %1 link %2 fragment %3 file %4 names %5 %6 file name '%7' size %8")
             .arg(yesNo(data->IsReadOnly()), yesNo(data->IsLink()), yesNo(data->IsFragment()), yesNo(data->IsFile()),
                  yesNo(hasNames), joined(names), data->GetFileName())
             .arg(data->GetFileContents(nullptr)));
    CollectingWriter sink;
    XJSComPtr<IJSApiCefStreamWriter> writer;
    service->CreateStreamWriterForHandler(&sink, writer.put());
    const uint32_t written = data->GetFileContents(writer.get());
    writer.reset();
    note(QStringLiteral("contents %1 '%2' writer refs %3")
             .arg(written)
             .arg(QString::fromUtf8(sink.bytes))
             .arg(sink.refs()));
    // The data is CEF's and read-only: the host's changes do not take.
    data->SetFragmentText(QStringLiteral("host's text"));
    data->AddFile(QStringLiteral("/host/added.txt"), QStringLiteral("added.txt"));
    names.clear();
    data->GetFileNames(names);
    note(QStringLiteral("after changes fragment '%1' names %2").arg(data->GetFragmentText(), joined(names)));

    XJSComPtr<IJSApiCefImage> image;
    data->GetImage(image.put());
    const JSApiCefPoint hotspot = data->GetImageHotspot();
    note(QStringLiteral("image %1 hotspot %2,%3 ").arg(yesNo(data->HasImage())).arg(hotspot.x).arg(hotspot.y) +
         (image ? described(image.get()) : QStringLiteral("none")));
    // A clone is the host's: writable, over the same image.
    XJSComPtr<IJSApiCefDragData> clone;
    data->Clone(clone.put());
    if (clone) {
      clone->SetFragmentText(QStringLiteral("host's text"));
      XJSComPtr<IJSApiCefImage> cloneImage;
      clone->GetImage(cloneImage.put());
      note(QStringLiteral("clone read-only %1 fragment '%2' same image %3")
               .arg(yesNo(clone->IsReadOnly()), clone->GetFragmentText(),
                    yesNo(cloneImage && image && cloneImage->IsSame(image.get()))));
    }
    *result = true;  // the host takes no files: the drag is cancelled
    return S_OK;
  }

 private:
  static QString itemsOf(IJSApiCefMenuModel* model) {
    QStringList items;
    for (int32_t i = 0; i < model->GetCount(); ++i) {
      const int32_t id = model->GetCommandIdAt(i);
      items << (id == -1 ? QStringLiteral("-") : QStringLiteral("%1 '%2'").arg(id).arg(model->GetLabelAt(i)));
    }
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
  static QString described(IJSApiCefDownloadItem* item) {
    const QString state = item->IsComplete()     ? QStringLiteral("complete")
                          : item->IsCanceled()   ? QStringLiteral("canceled")
                          : item->IsInProgress() ? QStringLiteral("in progress")
                                                 : QStringLiteral("?");
    return QStringLiteral("%1 '%2' %3 %4/%5 %6% speed %7 end %8 '%9'")
        .arg(item->GetId())
        .arg(item->GetSuggestedFileName(), state)
        .arg(item->GetReceivedBytes())
        .arg(item->GetTotalBytes())
        .arg(item->GetPercentComplete())
        .arg(item->GetCurrentSpeed())
        .arg(yesNo(item->GetEndTime().year != 0))
        .arg(QFileInfo(item->GetFullPath()).fileName());
  }
  static QString described(IJSApiCefImage* image) {
    int32_t width = 0, height = 0;
    XJSComPtr<IJSApiCefBinaryValue> png;
    image->GetAsPNG(1.0f, true, &width, &height, png.put());
    float scale = 0;
    int32_t pixelWidth = 0, pixelHeight = 0;
    const bool info = image->GetRepresentationInfo(1.0f, &scale, &pixelWidth, &pixelHeight);
    return QStringLiteral("%1x%2 empty %3 representation %4 %5 %6x%7 png %8x%9 ")
               .arg(image->GetWidth())
               .arg(image->GetHeight())
               .arg(yesNo(image->IsEmpty()), yesNo(info))
               .arg(scale)
               .arg(pixelWidth)
               .arg(pixelHeight)
               .arg(width)
               .arg(height) +
           yesNo(png && png->GetSize() > 0);
  }
};

class PeripheryE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    reportDir_ = openRenderReportFolder(install_.tempDir(), kReportDirVariable);
    ASSERT_FALSE(reportDir_.isEmpty());
    hostApplication();
    // These pages are not what the URL block policy would let load; its decisions are the navigation tests'.
    ASSERT_NO_FATAL_FAILURE(loadService(install_, true, &library_, &service_));
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    ASSERT_EQ(service_->ExecuteProcess(&args, nullptr, nullptr), -1) << "the browser process runs no sub-process";
    ASSERT_NO_FATAL_FAILURE(initialiseCef(service_));
    driver::ClearPages();
    driver::ClearRecords();
    liveAtStart_ = driver::LiveObjects();
    host_.service = service_;
    host_.downloadFolder = install_.tempDir();

    driver::Page one;
    one.title = "One";
    one.source =
        "<html><head><title>One</title></head><body><h1>Sign in</h1>"
        "<form id=\"f\" action=\"/send\"><label for=\"name\">Name</label>"
        "<input id=\"name\" name=\"user\" value=\"Ann\" data-x=\"1\"><button id=\"go\">Go</button></form>"
        "</body></html>";
    driver::DefinePage("http://one.test/", one);
    driver::Page two;
    two.title = "Two";
    driver::DefinePage("http://two.test/", two);
    driver::Page three;
    three.title = "Three";
    three.has_certificate = true;
    three.certificate.subject.common_name = "three.test";
    three.certificate.subject.organization_names = {"Three Ltd"};
    three.certificate.issuer.common_name = "Test Issuing CA";
    three.certificate.issuer.organization_names = {"Test Trust"};
    driver::DefinePage("https://three.test/", three);
  }
  void TearDown() override {
    if (!service_) return;
    host_.releaseHeld();
    if (window_) DestroyWindow(window_);
    if (service_->IsReady() == S_OK) {
      EXPECT_EQ(service_->Shutdown(), S_OK);
    }
    EXPECT_EQ(service_->Release(), 0u);
    host_.releaseHeld();
    EXPECT_EQ(host_.refs(), 1u);
    qunsetenv(kReportDirVariable);
  }

  // A browser around host_ that has loaded url; its identifier (0 when none was reported).
  int open(const QString& url) {
    const int id =
        openInHostWindow(service_, &host_, url, &window_, [] { EXPECT_TRUE(driver::RunUntilIdle(kWaitMs)); });
    EXPECT_NE(window_, nullptr);
    return id;
  }
  XJSComPtr<IJSApiCefBrowserHost> browserHost(int id) {
    XJSComPtr<IJSApiCefBrowser> browser;
    XJSComPtr<IJSApiCefBrowserHost> host;
    if (SUCCEEDED(service_->GetBrowser(id, browser.put())) && browser) browser->GetHost(host.put());
    return host;
  }
  void navigate(int id, const QString& url) {
    XJSComPtr<IJSApiCefBrowser> browser;
    XJSComPtr<IJSApiCefFrame> main;
    ASSERT_EQ(service_->GetBrowser(id, browser.put()), S_OK);
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->GetMainFrame(main.put()), S_OK);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->LoadURL(url), S_OK);
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  }
  // The host's calls after the last mark, and a new mark.
  QStringList callsSince() {
    const QStringList all = host_.calls();
    const QStringList since = all.mid(mark_);
    mark_ = all.size();
    return since;
  }
  // The calls since the mark that the periphery's events made (and the host's notes among them).
  QStringList eventsSince(const QStringList& names) {
    QStringList events;
    for (const QString& call : callsSince())
      for (const QString& name : names)
        if (call.startsWith(name)) events << call;
    return events;
  }
  std::vector<std::string> answersSince() {
    const std::vector<std::string> all = driver::CallbackAnswers();
    std::vector<std::string> since(all.begin() + std::min(answerMark_, all.size()), all.end());
    answerMark_ = all.size();
    return since;
  }
  // What code gave in the main frame's document, as JSON text, or "threw <message>".
  std::string evaluate(int id, const std::string& code) {
    std::string result;
    if (!driver::EvaluateInFrame(id, 0, code, &result, kWaitMs)) return "threw " + result;
    return result;
  }
  // Every browser closed (the host's window goes, and the browser with it), CEF shut down: the host's
  // objects, CEF's objects here and in the render process are back to the start.
  void closeAndExpectNothingLeft() {
    host_.releaseHeld();
    ASSERT_TRUE(DestroyWindow(window_));
    window_ = nullptr;
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    EXPECT_EQ(driver::LiveBrowserCount(), 0);
    EXPECT_EQ(service_->Shutdown(), S_OK);
    host_.releaseHeld();
    EXPECT_EQ(host_.refs(), 1u) << "the library holds no reference to the host client";
    EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
    EXPECT_EQ(readRenderReports(reportDir_, 1, kWaitMs), QStringList{QStringLiteral("app 0 handler 0")})
        << "the render process let go of everything";
  }

  fpsuite::SuiteInstall install_;
  QString reportDir_;
  void* library_ = nullptr;
  IJSApiCefService* service_ = nullptr;
  PeripheryHost host_;
  HWND window_ = nullptr;
  driver::ObjectCounts liveAtStart_;
  int mark_ = 0;
  size_t answerMark_ = 0;
};

// A host visitor of the history: one line per entry, the SSL state of each (subject and issuer of a
// certificate); it keeps the first entry and stops after `stopAfter` visits (0: never).
class HistoryVisitor : public TestHostObject<IJSApiCefNavigationEntryVisitor> {
 public:
  explicit HistoryVisitor(int stopAfter = 0) : stopAfter_(stopAfter) {}
  bool Visit(IJSApiCefNavigationEntry* entry, bool current, int32_t index, int32_t total) override {
    const JSApiCefTime completed = entry->GetCompletionTime();
    QString line = QStringLiteral("%1/%2%3 %4 '%5' %6 valid %7 transition %8 completed %9")
                       .arg(index)
                       .arg(total)
                       .arg(current ? QStringLiteral(" current") : QString())
                       .arg(entry->GetURL(), entry->GetTitle())
                       .arg(entry->GetHttpStatusCode())
                       .arg(yesNo(entry->IsValid()))
                       .arg(entry->GetTransitionType() & 0xFF)  // the source, without qualifiers
                       .arg(yesNo(completed.year >= 2024 && completed.month >= 1 && completed.day_of_month >= 1));
    XJSComPtr<IJSApiCefSSLStatus> ssl;
    entry->GetSSLStatus(ssl.put());
    XJSComPtr<IJSApiCefX509Certificate> certificate;
    if (ssl) {
      line += QStringLiteral(" secure %1").arg(yesNo(ssl->IsSecureConnection()));
      ssl->GetX509Certificate(certificate.put());
    }
    if (certificate) {
      XJSComPtr<IJSApiCefX509CertPrincipal> subject, issuer;
      certificate->GetSubject(subject.put());
      certificate->GetIssuer(issuer.put());
      std::vector<QString> subjectOrganizations, issuerOrganizations;
      if (subject) subject->GetOrganizationNames(subjectOrganizations);
      if (issuer) issuer->GetOrganizationNames(issuerOrganizations);
      line += QStringLiteral(" subject '%1' %2 issuer '%3' %4")
                  .arg(subject ? subject->GetCommonName() : QStringLiteral("none"), joined(subjectOrganizations),
                       issuer ? issuer->GetCommonName() : QStringLiteral("none"), joined(issuerOrganizations));
    }
    visits << line;
    if (!kept) kept = XJSComPtr<IJSApiCefNavigationEntry>::retain(entry);
    return stopAfter_ == 0 || visits.size() < stopAfter_;
  }
  QStringList visits;
  XJSComPtr<IJSApiCefNavigationEntry> kept;

 private:
  const int stopAfter_;
};

TEST_F(PeripheryE2E, TheHistoryIsWalkedInOrderWithTheSSLStateOfItsHttpsPage) {
  const int id = open(QStringLiteral("http://one.test/"));
  ASSERT_GT(id, 0);
  ASSERT_NO_FATAL_FAILURE(navigate(id, QStringLiteral("http://two.test/")));
  ASSERT_NO_FATAL_FAILURE(navigate(id, QStringLiteral("https://three.test/")));
  XJSComPtr<IJSApiCefBrowserHost> host = browserHost(id);
  ASSERT_TRUE(host);

  const QStringList entries{
      "0/3 http://one.test/ 'One' 200 valid yes transition 1 completed yes secure no",
      "1/3 http://two.test/ 'Two' 200 valid yes transition 1 completed yes secure no",
      "2/3 current https://three.test/ 'Three' 200 valid yes transition 1 completed yes secure yes "
      "subject 'three.test' [Three Ltd] issuer 'Test Issuing CA' [Test Trust]"};
  HistoryVisitor all;
  EXPECT_EQ(host->GetNavigationEntries(&all, false), S_OK);
  EXPECT_EQ(all.visits, entries);
  ASSERT_TRUE(all.kept);
  // Kept beyond its visit, the entry is CEF's no longer.
  EXPECT_FALSE(all.kept->IsValid());
  EXPECT_EQ(all.kept->GetURL(), QString());
  EXPECT_EQ(all.kept->GetHttpStatusCode(), 0);
  IJSApiCefSSLStatus* none = nullptr;
  EXPECT_EQ(all.kept->GetSSLStatus(&none), S_OK);
  EXPECT_EQ(none, nullptr);

  HistoryVisitor current;
  EXPECT_EQ(host->GetNavigationEntries(&current, true), S_OK);
  EXPECT_EQ(current.visits, QStringList{entries[2]});
  HistoryVisitor two(2);
  EXPECT_EQ(host->GetNavigationEntries(&two, false), S_OK);
  EXPECT_EQ(two.visits, entries.mid(0, 2)) << "the host's false ends the walk";

  // The visible entry is the host's to keep.
  XJSComPtr<IJSApiCefNavigationEntry> visible;
  EXPECT_EQ(host->GetVisibleNavigationEntry(visible.put()), S_OK);
  ASSERT_TRUE(visible);
  EXPECT_EQ(visible->GetURL(), "https://three.test/");
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(visible->IsValid());

  for (HistoryVisitor* visitor : {&all, &current, &two}) {
    visitor->kept.reset();
    EXPECT_EQ(visitor->refs(), 1u) << "CEF let go of the host's visitor";
  }
  visible.reset();
  host.reset();
  closeAndExpectNothingLeft();
}

TEST_F(PeripheryE2E, AContextMenuTheHostEditsAndRunsLaterItself) {
  const int id = open(QStringLiteral("http://one.test/"));
  ASSERT_GT(id, 0);
  callsSince();
  driver::ContextMenu menu;
  menu.x = 12;
  menu.y = 34;
  menu.link_url = "http://two.test/";
  menu.selection_text = "picked words";
  menu.misspelled_word = "wrod";
  menu.dictionary_suggestions = {"word", "wood"};
  menu.is_editable = true;
  ASSERT_TRUE(driver::OpenContextMenu(id, 0, menu));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  const QStringList events{
      "OnBeforeContextMenu", "RunContextMenu", "OnContextMenu", "params", "page", "menu", "command"};
  EXPECT_EQ(
      eventsSince(events),
      (QStringList{
          "OnBeforeContextMenu(b1, main, @, @)",
          QStringLiteral("params 12,34 flags %1 link 'http://two.test/' selection 'picked words' misspelled 'wrod' "
                         "suggestions yes [host's;word;wood] editable yes")
              .arg(kTypeFlagsPageLinkSelectionEditable),
          "page 'http://one.test/' frame '' charset 'UTF-8' pepper no",
          "menu before [100 '&Back', 101 '&Forward', -, 102 'Re&load']", "RunContextMenu(b1, main, @, @, @, *false)",
          "menu run [100 '&Back', -, 102 'Reload the page', -, 26501 'Host command', 26502 'Host check'] "
          "checked yes"}));
  EXPECT_EQ(answersSince(), std::vector<std::string>{}) << "the host has not answered yet";
  ASSERT_TRUE(host_.menuCallback);

  // Later, the user picks the host's command in the host's menu.
  EXPECT_EQ(host_.menuCallback->Continue(kHostCommand, 0), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(eventsSince(events),
            (QStringList{"OnContextMenuCommand(b1, main, @, 26501, 0, *false)",
                         "command params 12,34 link 'http://two.test/'", "OnContextMenuDismissed(b1, main)"}));
  EXPECT_EQ(answersSince(), (std::vector<std::string>{"contextmenu run 26501", "contextmenu default command 26501"}));
  EXPECT_EQ(host_.menuCallback->Continue(kMenuBack, 0), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(answersSince(), std::vector<std::string>{}) << "a menu is answered once";

  // What the host kept of the event answers as CEF's no longer.
  std::vector<QString> suggestions;
  EXPECT_EQ(std::make_tuple(host_.menuParams->GetXCoord(), host_.menuParams->GetTypeFlags(),
                            host_.menuParams->GetLinkUrl(), host_.menuParams->GetSelectionText(),
                            host_.menuParams->GetDictionarySuggestions(suggestions), host_.menuParams->IsEditable()),
            std::make_tuple(0, 0, QString(), QString(), false, false));
  EXPECT_EQ(host_.menuModel->GetCount(), 0);
  EXPECT_FALSE(host_.menuModel->AddItem(kHostCommand + 10, QStringLiteral("late")));

  // A second menu whose callback the host lets go of unanswered: the menu is dismissed.
  host_.releaseHeld();
  ASSERT_TRUE(driver::OpenContextMenu(id, 0, menu));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  ASSERT_TRUE(host_.menuCallback);
  callsSince();
  host_.releaseHeld();
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(eventsSince(events), QStringList{"OnContextMenuDismissed(b1, main)"});
  EXPECT_EQ(answersSince(), std::vector<std::string>{"contextmenu cancel"});

  // A third, which the host answers from a thread of its own (its own menu's), and lets go of there.
  ASSERT_TRUE(driver::OpenContextMenu(id, 0, menu));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  XJSComPtr<IJSApiCefRunContextMenuCallback> callback = host_.menuCallback;
  host_.releaseHeld();
  callsSince();
  ASSERT_TRUE(callback);
  std::thread([&callback] {
    EXPECT_EQ(callback->Continue(kHostCheck, 0), S_OK);
    callback.reset();
  }).join();
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(eventsSince(events),
            (QStringList{"OnContextMenuCommand(b1, main, @, 26502, 0, *false)",
                         "command params 12,34 link 'http://two.test/'", "OnContextMenuDismissed(b1, main)"}));
  EXPECT_EQ(answersSince(), (std::vector<std::string>{"contextmenu run 26502", "contextmenu default command 26502"}));
  closeAndExpectNothingLeft();
}

TEST_F(PeripheryE2E, DownloadUpdatesGiveItemsOfTheirOwnAndTheHostPausesAndCancels) {
  const int id = open(QStringLiteral("http://one.test/"));
  ASSERT_GT(id, 0);
  callsSince();
  const QStringList events{"OnBeforeDownload", "OnDownloadUpdated", "before", "update"};

  driver::Download file;
  file.url = "http://one.test/files/report.bin";
  file.total_bytes = 300;
  const uint32_t first = driver::BeginDownload(id, file);
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  const QString n = QString::number(first);
  EXPECT_EQ(eventsSince(events),
            (QStringList{"OnDownloadUpdated(b1, @, @)",
                         "update " + n + " 'report.bin' in progress 0/300 0% speed 0 end no ''",
                         "OnBeforeDownload(b1, @, 'report.bin', @)",
                         "before " + n + " 'report.bin' in progress 0/300 0% speed 0 end no ''",
                         "before url 'http://one.test/files/report.bin' original "
                         "'http://one.test/files/report.bin' mime 'application/octet-stream' "
                         "disposition '' started yes",
                         "OnDownloadUpdated(b1, @, @)",
                         "update " + n + " 'report.bin' in progress 0/300 0% speed 0 end no 'report.bin'"}));
  EXPECT_TRUE(driver::StepDownload(first, 100));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  ASSERT_TRUE(host_.itemCallbacks[first]);
  EXPECT_EQ(host_.itemCallbacks[first]->Pause(), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_FALSE(driver::StepDownload(first, 100)) << "nothing arrives while paused";
  EXPECT_EQ(host_.itemCallbacks[first]->Resume(), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(driver::StepDownload(first, 200));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  const QString at = " 'report.bin' in progress 100/300 33% ";
  EXPECT_EQ(eventsSince(events),
            (QStringList{"OnDownloadUpdated(b1, @, @)", "update " + n + at + "speed 100 end no 'report.bin'",
                         "OnDownloadUpdated(b1, @, @)", "update " + n + at + "speed 0 end no 'report.bin'",
                         "OnDownloadUpdated(b1, @, @)", "update " + n + at + "speed 0 end no 'report.bin'",
                         "OnDownloadUpdated(b1, @, @)",
                         "update " + n + " 'report.bin' complete 300/300 100% speed 0 end yes 'report.bin'"}));
  EXPECT_FALSE(driver::StepDownload(first, 1)) << "a finished download";

  // One of unknown size, which the host cancels once some of it is there.
  driver::Download unsized;
  unsized.url = "http://one.test/stream";
  unsized.content_disposition = "attachment; filename=\"live.dat\"";
  const uint32_t second = driver::BeginDownload(id, unsized);
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(driver::StepDownload(second, 50));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  ASSERT_TRUE(host_.itemCallbacks[second]);
  // From a thread of the host's: CEF takes the answer to its UI thread.
  std::thread([callback = host_.itemCallbacks[second]] { EXPECT_EQ(callback->Cancel(), S_OK); }).join();
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_FALSE(driver::StepDownload(second, 10)) << "a cancelled download";
  const QString m = QString::number(second);
  const QStringList secondEvents = eventsSince(events);
  ASSERT_EQ(secondEvents.size(), 11);
  EXPECT_EQ(secondEvents.mid(3, 2),
            (QStringList{"before " + m + " 'live.dat' in progress 0/0 -1% speed 0 end no ''",
                         "before url 'http://one.test/stream' original 'http://one.test/stream' mime "
                         "'application/octet-stream' disposition 'attachment; filename=\"live.dat\"' started yes"}));
  EXPECT_EQ(
      secondEvents.mid(7),
      (QStringList{
          "OnDownloadUpdated(b1, @, @)", "update " + m + " 'live.dat' in progress 50/0 -1% speed 50 end no 'live.dat'",
          "OnDownloadUpdated(b1, @, @)", "update " + m + " 'live.dat' canceled 50/0 -1% speed 0 end yes 'live.dat'"}));
  EXPECT_EQ(answersSince(),
            (std::vector<std::string>{
                "download path " + QDir(install_.tempDir()).filePath("report.bin").toStdString() + " dialog 0",
                "download pause", "download resume",
                "download path " + QDir(install_.tempDir()).filePath("live.dat").toStdString() + " dialog 0",
                "download cancel"}));

  // Every update gave an item of its own, which answered for its download while the update lasted
  // and is CEF's no longer now that the host keeps it.
  EXPECT_EQ(host_.items.size(), 10u);
  EXPECT_EQ(host_.idsSeen, (std::set<uint32_t>{first, second}));
  std::set<IJSApiCefDownloadItem*> distinct;
  for (const auto& item : host_.items) {
    distinct.insert(item.get());
    EXPECT_FALSE(item->IsValid());
    EXPECT_EQ(item->GetId(), 0u);
    EXPECT_EQ(item->GetURL(), QString());
  }
  EXPECT_EQ(distinct.size(), host_.items.size());
  EXPECT_EQ(host_.itemCallbacks[second]->Resume(), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(answersSince(), std::vector<std::string>{}) << "the download is gone";
  closeAndExpectNothingLeft();
}

// PNG data of a 3x2 image.
std::string pngOf3x2() {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST_F(PeripheryE2E, AReadOnlyDragOfFilesReachesTheHostWithTheirNamesAndContents) {
  const int id = open(QStringLiteral("http://one.test/"));
  ASSERT_GT(id, 0);
  callsSince();
  driver::DragData drag;
  drag.files = {{"/home/user/a.txt", "a.txt"}, {"/home/user/notes/b.txt", ""}};
  drag.file_name = "dragged.txt";
  drag.file_contents = "what the file holds";
  drag.image_png = pngOf3x2();
  drag.image_hotspot_x = 5;
  drag.image_hotspot_y = 6;
  ASSERT_TRUE(driver::DragEnter(id, drag, kDragCopyOrLink));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(
      eventsSince({"OnDragEnter", "drag", "contents", "after", "image", "clone"}),
      (QStringList{"OnDragEnter(b1, @, 3, *false)",
                   "drag read-only yes link no fragment no file yes names yes [a.txt;b.txt] file name 'dragged.txt' "
                   "size 19",
                   "contents 19 'what the file holds' writer refs 1", "after changes fragment '' names [a.txt;b.txt]",
                   "image yes hotspot 5,6 3x2 empty no representation yes 1 3x2 png 3x2 yes",
                   "clone read-only no fragment 'host's text' same image yes"}));
  EXPECT_EQ(answersSince(), std::vector<std::string>{"drag cancel"});
  closeAndExpectNothingLeft();
}

TEST_F(PeripheryE2E, TheFocusedNodeIsWalkedInTheRenderProcess) {
  const int id = open(QStringLiteral("http://one.test/"));
  ASSERT_GT(id, 0);
  ASSERT_TRUE(driver::FocusElement(id, 0, "name"));
  EXPECT_EQ(evaluate(id, "focusWalk"),
            "\"INPUT type 1 'text' value 'Ann' editable yes has(name) yes has(missing) no name 'user' | "
            "up FORM{action=/send,id=f} BODY HTML #document | "
            "children LABEL{for=name} 'Name' INPUT{data-seen=host,data-x=1,id=name,name=user,value=Ann} (focused) "
            "BUTTON{id=go} 'Go' | "
            "last BUTTON | live 1 document 1 node\"");
  // Focus leaves every node: the node the host kept reads as one no longer lent.
  ASSERT_TRUE(driver::FocusElement(id, 0, ""));
  EXPECT_EQ(evaluate(id, "focusWalk"), "\"kept '' '' nothing children no | no node\"");
  ASSERT_TRUE(driver::FocusElement(id, 0, "go"));
  EXPECT_EQ(evaluate(id, "focusWalk.split(' | ')[1]"), "\"up FORM{action=/send,id=f} BODY HTML #document\"");
  closeAndExpectNothingLeft();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--type=", 7) != 0) continue;
    QString report;
    const int code = runRenderProcess(&report);
    writeRenderReport(kReportDirVariable, report);
    return code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
