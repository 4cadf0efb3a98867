// Render processes through the shared library, as a host sees them: this executable is also the render
// sub-process (its main runs the service's ExecuteProcess first), whose host application sets a host
// function on every new context's global. Page script calls it, maps a section this process made and
// duplicated into the render process, writes it and commits it; the library's globals come after the
// host's OnContextCreated in every frame and popup; a page that the URL block policy restricts, and its
// host-less children, map and commit nothing, while the frame's next unrestricted page can; and every
// reference and CEF object on both sides is back to the start once the browsers are gone. Each render process writes what it still holds, when
// its ExecuteProcess returns, to a file of its own in the folder the browser side names.
#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <fstream>

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "cef_test_host_driver.h"
#include "core/interfaces/jsapi_host.h"
#include "e2e_host_client.h"
#include "e2e_service.h"
#include "e2e_render_host.h"
#include "e2e_render_reports.h"
#include "suite_install.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace driver = cef_test_host_driver;

namespace {

constexpr char kReportDirVariable[] = "FRAMEPORT_E2E_RENDER_REPORTS";
constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

// A render process's report: the library's references on the host's objects, CEF's live objects
// as its last browser went (which shows the driver reaches the runtime the library loaded), then
// CEF's live objects left when ExecuteProcess returned.
QString reportOf(const RenderSide& side, const driver::ObjectCounts& whileDestroyed) {
  QStringList lines{QStringLiteral("app %1 handler %2 hostCall %3")
                        .arg(side.appRefs())
                        .arg(side.handlerRefs())
                        .arg(side.callRefs())};
  const auto browsers = whileDestroyed.find("browser");
  lines << QStringLiteral("browsers in OnBrowserDestroyed %1").arg(browsers == whileDestroyed.end() ? 0 : browsers->second);
  for (const auto& kind : driver::LiveObjects())
    lines << QStringLiteral("left %1 %2").arg(QString::fromStdString(kind.first)).arg(kind.second);
  return lines.join(QLatin1Char('\n'));
}

// A section of this process shared with a render process: made here, its handle duplicated into the
// render process (where it is independent of this process's handle).
class SharedSection {
 public:
  SharedSection(DWORD size, HANDLE renderProcess)
      : size_(size), section_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr)) {
    if (section_ && renderProcess &&
        !DuplicateHandle(GetCurrentProcess(), section_, renderProcess, &remote_, 0, FALSE, DUPLICATE_SAME_ACCESS))
      remote_ = nullptr;
  }
  SharedSection(const SharedSection&) = delete;
  SharedSection& operator=(const SharedSection&) = delete;
  ~SharedSection() {
    if (section_) CloseHandle(section_);
  }
  bool valid() const { return section_ && remote_; }
  // The handle's value in the render process, as page script writes it.
  std::string remoteHandle() const { return std::to_string(uint32_t(reinterpret_cast<uintptr_t>(remote_))); }
  // What the section holds now, read through a view of this process; empty when it cannot be mapped.
  std::vector<int> bytes() const {
    const auto* view = static_cast<const uint8_t*>(MapViewOfFile(section_, FILE_MAP_READ, 0, 0, size_));
    if (!view) return {};
    std::vector<int> bytes(view, view + size_);
    UnmapViewOfFile(view);
    return bytes;
  }

 private:
  const DWORD size_;
  HANDLE const section_;
  HANDLE remote_ = nullptr;
};

class RenderE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    reportDir_ = openRenderReportFolder(install_.tempDir(), kReportDirVariable);
    ASSERT_FALSE(reportDir_.isEmpty());
    // The URL block policy's decisions are the navigation tests', except where a test is about the
    // pages it restricts.
    if (policyOn_) install_.setConfig(QStringLiteral("addins/free.e2e"), QStringList{QStringLiteral("*")});
    ASSERT_NO_FATAL_FAILURE(loadService(install_, !policyOn_, &library_, &service_));
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    ASSERT_EQ(service_->ExecuteProcess(&args, nullptr, nullptr), -1);
    ASSERT_NO_FATAL_FAILURE(initialiseCef(service_));
    driver::ClearPages();
    driver::ClearRecords();
    liveAtStart_ = driver::LiveObjects();

    driver::Page page;
    page.sub_frames = {{"child", "http://render.test/child"}};
    page.script = "var fromPage = hostCall('page', 7);";
    driver::DefinePage("http://render.test/", page);
    driver::DefinePage("http://render.test/child", page_without_frames());
    driver::DefinePage("http://render.test/popup", page_without_frames());
  }
  void TearDown() override {
    if (!service_) return;
    host_.releaseKept();
    if (window_) DestroyWindow(window_);
    if (service_->IsReady() == S_OK) EXPECT_EQ(service_->Shutdown(), S_OK);
    EXPECT_EQ(service_->Release(), 0u);
    host_.releaseKept();
    EXPECT_EQ(host_.refs(), 1u);
    // What the render processes that have ended reported: no V8 call on an invalid object there.
    for (const QString& report : reports(0))
      EXPECT_FALSE(report.contains(QLatin1String(driver::kInvalidV8Calls))) << report.toStdString();
    qunsetenv(kReportDirVariable);
  }
  static driver::Page page_without_frames() {
    driver::Page page;
    page.script = "var fromPage = hostCall('page', 7);";
    return page;
  }

  int open(const QString& url) {
    const int id = openInHostWindow(service_, &host_, url, &window_, [] { EXPECT_TRUE(driver::RunUntilIdle(kWaitMs)); });
    EXPECT_NE(window_, nullptr);
    return id;
  }
  XJSComPtr<IJSApiCefFrame> frame(int id, const QString& name = QString()) { return frameOf(service_, id, name); }
  // The main frame of the browser under id opens the popup page; the popup's identifier, 0 when the
  // host heard of no new browser. Its events reach this browser's host client.
  int openPopup(int id) {
    XJSComPtr<IJSApiCefFrame> main = frame(id);
    constexpr int kNewPopup = 5;  // WOD_NEW_POPUP
    if (!main || !driver::OpenPopup(id, main->GetIdentifier(), "http://render.test/popup", "popup", kNewPopup, true))
      return 0;
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    const int popup = lastCreatedBrowser(host_);
    return popup == id ? 0 : popup;
  }
  // What code gave in the frame's document, as JSON text, or "threw <message>".
  std::string evaluate(int id, int64_t frameId, const std::string& code) {
    std::string result;
    if (!driver::EvaluateInFrame(id, frameId, code, &result, kWaitMs)) return "threw " + result;
    return result;
  }
  // The render process of the browser's page (its "processId"), opened to duplicate handles into; null
  // when that is this process or cannot be opened. The caller closes it.
  HANDLE openRenderProcess(int id) {
    const std::string pid = evaluate(id, 0, "processId");
    const DWORD value = DWORD(std::strtoul(pid.c_str(), nullptr, 10));
    if (value == 0 || value == GetCurrentProcessId()) return nullptr;
    return OpenProcess(PROCESS_DUP_HANDLE, FALSE, value);
  }
  // What the host saw in OnContextCreated, then the type and openness of each of the library's globals.
  std::string globalsOf(int id, int64_t frameId) {
    return evaluate(id, frameId,
                    "hostSaw + ['processId', 'map2ArrayBuffer', 'commitArrayBuffer', 'cefPagePerf', 'hostCall']"
                    ".map(function (n) {"
                    "  var d = Object.getOwnPropertyDescriptor(this, n);"
                    "  return d ? ' ' + n + ':' + typeof d.value + (d.writable || d.enumerable || d.configurable ? "
                    "'+open' : '') : ' ' + n + ' missing';"
                    "}, this).join('')");
  }
  // The render processes' reports, once as many as expected were written (each is written when its
  // process's ExecuteProcess returns, after the browser is gone).
  QStringList reports(int expected) { return readRenderReports(reportDir_, expected, kWaitMs); }

  bool policyOn_ = false;  // set by a fixture before SetUp
  fpsuite::SuiteInstall install_;
  QString reportDir_;
  void* library_ = nullptr;
  IJSApiCefService* service_ = nullptr;
  E2EHostClient host_;
  HWND window_ = nullptr;
  driver::ObjectCounts liveAtStart_;
};

// The host's function (hostCall:function, open: the host set it plainly) after the library's four,
// which the host did not see yet in its OnContextCreated, and which are read-only, hidden and fixed.
const char kGlobals[] =
    "\"none processId:number map2ArrayBuffer:function commitArrayBuffer:function cefPagePerf:function "
    "hostCall:function+open\"";

TEST_F(RenderE2E, EveryContextGetsTheHostsFunctionAndThenTheLibrarysGlobals) {
  const int id = open("http://render.test/");
  ASSERT_GT(id, 0);
  XJSComPtr<IJSApiCefFrame> child = frame(id, QStringLiteral("child"));
  ASSERT_TRUE(child);
  EXPECT_EQ(globalsOf(id, 0), kGlobals);
  EXPECT_EQ(globalsOf(id, child->GetIdentifier()), kGlobals);

  const int popup = openPopup(id);
  ASSERT_GT(popup, id);
  EXPECT_EQ(globalsOf(popup, 0), kGlobals);
  EXPECT_EQ(evaluate(popup, 0, "fromPage"), "\"hostCall('page', int 7)\"") << "the popup's own page script";
}

TEST_F(RenderE2E, PageScriptCallsTheHostAndWhatCrossesComesBack) {
  const int id = open("http://render.test/");
  ASSERT_GT(id, 0);
  XJSComPtr<IJSApiCefFrame> child = frame(id, QStringLiteral("child"));
  ASSERT_TRUE(child);
  struct Case {
    int64_t frameId;  // 0: the main frame; -1: the child
    const char* code;
    const char* result;
  };
  const Case cases[] = {
      {0, "fromPage", "\"hostCall('page', int 7)\""},
      {-1, "fromPage", "\"hostCall('page', int 7)\""},
      {0, "hostCall()", "\"hostCall()\""},
      {0, "hostCall(1, -2, 2.5, 'two', true, false, null, undefined)",
       "\"hostCall(int 1, int -2, double 2.5, 'two', true, false, null, undefined)\""},
      {0, "hostCall([1, 'a', [true]], {k: 'v', n: 3})", "\"hostCall([int 1 'a' [true]], {k:'v' n:int 3})\""},
      {0, "hostCall(function () {})", "\"hostCall(function)\""},
      {0, "var s = hostCall('x'); typeof s + ' ' + s.length", "\"string 13\""},
      // The host's exception is thrown into the page.
      {0, "try { hostCall('throw'); 'no throw' } catch (e) { 'caught ' + e.message }", "\"caught host refuses\""},
      {-1, "hostCall('throw')", "threw Uncaught Error: host refuses"},
      // A getter that throws fails the host's read of it, and the page goes on.
      {0, "hostCall({get x() { throw new Error('page refuses'); }})", "\"hostCall({x:?})\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(evaluate(id, c.frameId < 0 ? child->GetIdentifier() : c.frameId, c.code), c.result) << c.code;
}

// A section of this process, duplicated into the render process: the page maps it, writes it, commits
// it (closing its handle) and still reads the committed buffer; the bytes are here in this process.
TEST_F(RenderE2E, PageScriptWritesASectionOfTheBrowserProcess) {
  const int id = open("http://render.test/");
  ASSERT_GT(id, 0);
  HANDLE renderProcess = openRenderProcess(id);
  ASSERT_NE(renderProcess, nullptr) << "the page runs in a process of its own";
  constexpr DWORD kSize = 64;
  SharedSection section(kSize, renderProcess);
  ASSERT_TRUE(section.valid());
  const std::string handle = section.remoteHandle();

  XJSComPtr<IJSApiCefFrame> main = frame(id);
  ASSERT_TRUE(main);
  const QString script = QStringLiteral(
                             "var shared = map2ArrayBuffer(%1, %2, false);"
                             "var bytes = new Uint8Array(shared);"
                             "for (var i = 0; i < bytes.length; ++i) bytes[i] = (i * 7 + 1) & 255;"
                             "var committed = commitArrayBuffer(shared, true);")
                             .arg(QString::fromStdString(handle))
                             .arg(kSize);
  EXPECT_EQ(main->ExecuteJavaScript(script, QStringLiteral("http://render.test/"), 1), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  // After the commit the buffer is still the page's, over memory that is still mapped.
  EXPECT_EQ(evaluate(id, 0, "committed + ' ' + shared.byteLength + ' ' + new Uint8Array(shared)[9]"), "\"true 64 64\"");
  EXPECT_EQ(evaluate(id, 0, "new Uint8Array(shared)[3] = 200; new Uint8Array(shared)[3]"), "200");
  // A second map of the handle the commit closed gives nothing.
  EXPECT_EQ(evaluate(id, 0, "typeof map2ArrayBuffer(" + handle + ", 64, false)"), "\"undefined\"");

  std::vector<int> expected;
  for (DWORD i = 0; i < kSize; ++i) expected.push_back(int((i * 7 + 1) & 255));
  expected[3] = 200;
  EXPECT_EQ(section.bytes(), expected) << "what the page wrote, also after the commit: the view stays mapped";
  EXPECT_TRUE(CloseHandle(renderProcess));
}

// Mapped and written but never committed: the bytes are in the section all the same, and when the
// document goes (and the engine frees its buffer) the handle is closed only when the page asked for it.
TEST_F(RenderE2E, ABufferReleasedWithoutCommitClosesItsHandleOnlyWhenAsked) {
  const int id = open("http://render.test/");
  ASSERT_GT(id, 0);
  HANDLE renderProcess = openRenderProcess(id);
  ASSERT_NE(renderProcess, nullptr);
  for (const bool closeOnRelease : {false, true}) {
    SCOPED_TRACE(closeOnRelease ? "closed on release" : "kept on release");
    SharedSection section(16, renderProcess);
    ASSERT_TRUE(section.valid());
    const std::string handle = section.remoteHandle();
    EXPECT_EQ(evaluate(id, 0,
                       "var b = map2ArrayBuffer(" + handle + ", 16, " + (closeOnRelease ? "true" : "false") +
                           "); new Uint8Array(b).fill(9); b.byteLength"),
              "16");
    XJSComPtr<IJSApiCefFrame> main = frame(id);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->LoadURL(QString::fromLatin1(closeOnRelease ? "http://render.test/child" : "http://render.test/popup")),
              S_OK);
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    EXPECT_EQ(evaluate(id, 0, "typeof b"), "\"undefined\"") << "a new document";
    EXPECT_EQ(evaluate(id, 0, "typeof map2ArrayBuffer(" + handle + ", 16, true)"),
              closeOnRelease ? "\"undefined\"" : "\"object\"");
    EXPECT_EQ(section.bytes(), std::vector<int>(16, 9));
  }
  EXPECT_TRUE(CloseHandle(renderProcess));
}

// The URL block policy on, at the host's level 3: every web page is restricted (the host lets it
// load, and the browser side tells the render process before it commits) except those of free.e2e,
// which the suite's add-in settings trust.
class RestrictedRenderE2E : public RenderE2E {
 protected:
  RestrictedRenderE2E() { policyOn_ = true; }
  void SetUp() override {
    RenderE2E::SetUp();
    if (HasFatalFailure()) return;
    host_.answers.number = 3;
    driver::Page restricted;
    restricted.sub_frames = {{"blank", "about:blank"}, {"data", "data:text/html,inner"}, {"free", "https://free.e2e/framed"}};
    driver::DefinePage("https://restricted.e2e/", restricted);
    driver::DefinePage("https://restricted.e2e/again", driver::Page());
    driver::DefinePage("https://restricted.e2e/framed", driver::Page());
    driver::DefinePage("data:text/html,inner", driver::Page());
    driver::Page free;
    free.sub_frames = {{"child", "https://free.e2e/framed"}};
    driver::DefinePage("https://free.e2e/", free);
    driver::DefinePage("https://free.e2e/framed", driver::Page());
    driver::Page framing;
    framing.sub_frames = {{"child", "https://restricted.e2e/framed"}};
    driver::DefinePage("https://free.e2e/framing", framing);
  }
  // What map2ArrayBuffer and commitArrayBuffer give in the frame's document: "mapped committed" for a
  // page that may use them, "undefined" for one that may not.
  std::string buffersIn(int id, int64_t frameId, const std::string& handle) {
    return evaluate(id, frameId,
                    "(function () { var b = map2ArrayBuffer(" + handle + ", 16, false);"
                    "  return b === undefined ? 'undefined' : 'mapped ' + (commitArrayBuffer(b, false) ? "
                    "'committed' : 'not committed'); })()");
  }
  void navigate(int id, const QString& url) {
    XJSComPtr<IJSApiCefFrame> main = frame(id);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->LoadURL(url), S_OK);
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  }
  // A 16-byte section of this process's, duplicated into the render process of the browser's page:
  // its handle value there, as page script writes it; empty when that failed. The section is the
  // fixture's until the test ends.
  std::string sectionInRenderProcess(int id) {
    HANDLE renderProcess = openRenderProcess(id);
    if (!renderProcess) return std::string();
    section_ = std::make_unique<SharedSection>(16, renderProcess);
    CloseHandle(renderProcess);
    return section_->valid() ? section_->remoteHandle() : std::string();
  }
  int browserBlocks() const {
    int count = 0;
    for (const driver::RenderMessage& message : driver::MessagesToRenderer())
      if (message.name == "CefProcessMessage_BrowserBlock") ++count;
    return count;
  }

  std::unique_ptr<SharedSection> section_;
};

// The restricted page and its host-less children map nothing; a child with a web host of its own,
// which the policy lets be, may. The main frame's next page, free, may again; a restricted page after
// it is cut off again, whether it comes in the same frame or in a new one (another site).
TEST_F(RestrictedRenderE2E, ARestrictedPageAndItsHostlessChildrenGetNoBuffersAndTheNextFreePageDoes) {
  const int id = open("https://restricted.e2e/");
  ASSERT_GT(id, 0);
  ASSERT_GE(browserBlocks(), 1) << "the browser side restricted the page";
  const std::string h = sectionInRenderProcess(id);
  ASSERT_FALSE(h.empty());
  XJSComPtr<IJSApiCefFrame> blank = frame(id, QStringLiteral("blank"));
  XJSComPtr<IJSApiCefFrame> data = frame(id, QStringLiteral("data"));
  XJSComPtr<IJSApiCefFrame> free = frame(id, QStringLiteral("free"));
  ASSERT_TRUE(blank && data && free);
  EXPECT_EQ(buffersIn(id, 0, h), "\"undefined\"") << "the restricted page";
  EXPECT_EQ(buffersIn(id, blank->GetIdentifier(), h), "\"undefined\"") << "about:blank in it";
  EXPECT_EQ(buffersIn(id, data->GetIdentifier(), h), "\"undefined\"") << "data: in it";
  EXPECT_EQ(buffersIn(id, free->GetIdentifier(), h), "\"mapped committed\"") << "a free child with a host";

  struct Step {
    const char* url;
    const char* buffers;
  };
  const Step steps[] = {
      {"https://free.e2e/", "\"mapped committed\""},          // another site: a new main frame
      {"https://restricted.e2e/again", "\"undefined\""},     // and again, marked while the old one showed
      {"https://restricted.e2e/", "\"undefined\""},          // the same site: the same frame
      {"https://free.e2e/", "\"mapped committed\""},
  };
  for (const Step& step : steps) {
    const int before = browserBlocks();
    navigate(id, QString::fromLatin1(step.url));
    EXPECT_EQ(buffersIn(id, 0, h), step.buffers) << step.url;
    EXPECT_EQ(browserBlocks() > before, std::string(step.buffers) == "\"undefined\"") << step.url;
  }
  blank.reset();
  data.reset();
  free.reset();
}

// A sub-frame of a free page navigates to a restricted page and back: cut off there, free again after.
TEST_F(RestrictedRenderE2E, ASubFrameIsCutOffForItsRestrictedPageOnly) {
  const int id = open("https://free.e2e/");
  ASSERT_GT(id, 0);
  const std::string h = sectionInRenderProcess(id);
  ASSERT_FALSE(h.empty());
  XJSComPtr<IJSApiCefFrame> child = frame(id, QStringLiteral("child"));
  ASSERT_TRUE(child);
  const int64_t childId = child->GetIdentifier();
  EXPECT_EQ(buffersIn(id, childId, h), "\"mapped committed\"");
  for (const char* url : {"https://restricted.e2e/framed", "https://free.e2e/framed"}) {
    ASSERT_TRUE(driver::NavigateFrame(id, childId, url, true));
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    const bool restricted = std::string(url).find("restricted") != std::string::npos;
    EXPECT_EQ(buffersIn(id, childId, h), restricted ? "\"undefined\"" : "\"mapped committed\"") << url;
    EXPECT_EQ(buffersIn(id, 0, h), "\"mapped committed\"") << url << ": the free parent keeps its own";
  }
  child.reset();
}

// A sub-frame whose very first page is restricted is cut off from its first document on (the mark
// reaches its render frame before that document commits); its free parent is not.
TEST_F(RestrictedRenderE2E, ASubFrameRestrictedOnItsFirstLoadIsCutOffFromItsFirstDocument) {
  const int id = open("https://free.e2e/framing");
  ASSERT_GT(id, 0);
  ASSERT_EQ(browserBlocks(), 1) << "the browser side restricted the child's navigation";
  const std::string h = sectionInRenderProcess(id);
  ASSERT_FALSE(h.empty());
  XJSComPtr<IJSApiCefFrame> child = frame(id, QStringLiteral("child"));
  ASSERT_TRUE(child);
  EXPECT_EQ(buffersIn(id, child->GetIdentifier(), h), "\"undefined\"");
  EXPECT_EQ(buffersIn(id, 0, h), "\"mapped committed\"");
  child.reset();
}

// Both browsers (the opener and its popup, each with a render process of its own) go: the host's
// client, CEF's objects here, and in each render process the host's objects and CEF's objects are
// back to the start.
TEST_F(RenderE2E, WhenTheBrowsersCloseNothingIsLeftOnEitherSide) {
  const int id = open("http://render.test/");
  ASSERT_GT(id, 0);
  EXPECT_EQ(evaluate(id, 0, "hostCall([{a: 1}], 'x')"), "\"hostCall([{a:int 1}], 'x')\"");
  driver::ObjectCounts renderLive;
  EXPECT_TRUE(driver::RenderLiveObjects(id, &renderLive, kWaitMs));
  EXPECT_FALSE(renderLive.empty()) << "the render process counts its browser and frames";
  ASSERT_GT(openPopup(id), id);

  host_.releaseKept();
  ASSERT_TRUE(DestroyWindow(window_));
  window_ = nullptr;
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(service_->Shutdown(), S_OK);  // the popup goes with CEF
  host_.releaseKept();
  EXPECT_EQ(host_.refs(), 1u);
  EXPECT_EQ(driver::LiveBrowserCount(), 0);
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
  // One report per render process; none lists what was left.
  const QString clean = QStringLiteral("app 0 handler 0 hostCall 0\nbrowsers in OnBrowserDestroyed 1");
  EXPECT_EQ(reports(2), (QStringList{clean, clean}));
}

}  // namespace

int main(int argc, char** argv) {
  if (RenderSide::isSubprocess(argc, argv)) {
    RenderSide side;
    driver::ObjectCounts whileDestroyed;
    side.handler().onBrowserDestroyed = [&whileDestroyed] { whileDestroyed = driver::LiveObjects(); };
    const int code = side.run(QStringLiteral(FRAMEPORT_MODULE_DIR "/libframeport.so"));
    writeRenderReport(kReportDirVariable, reportOf(side, whileDestroyed));
    return code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
