// Render processes: real child processes of this binary (its main runs CefExecuteProcess with
// the render application below), their end as the browser side sees it, and process messages
// across the pipe in both directions.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_shared_process_message_builder.h"
#include "render_main.h"
#include "value_dump.h"

namespace {

// A host function for page script: hostAdd(a, b) adds two numbers and throws for anything else.
class AddHandler : public CefV8Handler {
 public:
  // A call that breaks the contract reports through exception and still returns true, since the
  // call was handled. The message then surfaces in page script as a catchable Error, and retval
  // stays unset.
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString& exception) override {
    // The length test comes first, so the later operands index arguments only when there are
    // exactly two: hostAdd() and hostAdd('x') stop there. An integer passes IsDouble too:
    // hostAdd(answer, 0.5) with answer 42 gives 42.5.
    if (arguments.size() != 2 || !arguments[0]->IsDouble() || !arguments[1]->IsDouble()) {
      exception = "hostAdd takes two numbers";
      return true;
    }
    retval = CefV8Value::CreateDouble(arguments[0]->GetDoubleValue() + arguments[1]->GetDoubleValue());
    return true;
  }
  IMPLEMENT_REFCOUNTING(AddHandler);
};

// The render side of this binary: it keeps a log of what its handler heard and answers a few
// messages: "echo" (its arguments back as "echo-reply", with how they arrived), "log" (the log).
class TestRenderApp : public CefApp, public CefRenderProcessHandler, public CefLoadHandler {
 public:
  // One object serves as application, render process handler and load handler, so events of all
  // three kinds land in the same log_ in the order they came.
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

  // Names a frame in log lines as browser id and frame, such as "1:main" or "1:child". A sub-frame
  // goes by its name, so two sub-frames of one name could not be told apart in the log.
  static std::string where(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) {
    return std::to_string(b->GetIdentifier()) + ":" + (f->IsMain() ? std::string("main") : f->GetName().ToString());
  }
  // The forward flag is not logged. The last suffix is empty while the browser's own IsLoading
  // agrees with the event. On disagreement the line grows and no longer equals what the tests
  // expect, so plain log comparisons check the agreement as well.
  void OnLoadingStateChange(CefRefPtr<CefBrowser> b, bool loading, bool back, bool) override {
    record(std::string("loading ") + (loading ? "1" : "0") + (back ? " back" : "") +
                   (b->IsLoading() == loading ? "" : " (the browser says otherwise)"));
  }
  // The line carries the numeric code and the failed URL. The error text is not kept, so tests
  // compare against the number alone.
  void OnLoadError(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, ErrorCode code, const CefString&,
                   const CefString& url) override {
    record("load error " + where(b, f) + " " + std::to_string(code) + " " + url.ToString());
  }
  void OnLoadStart(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, TransitionType) override {
    record("load start " + where(b, f) + " " + f->GetURL().ToString());
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, int status) override {
    record("load end " + where(b, f) + " " + std::to_string(status));
  }
  // Logs the new context and installs hostAdd in it. Both checks below add text only when they
  // fail, so a test expecting exactly "context created 1:main" also asserts that the context
  // belongs to the frame and is entered.
  void OnContextCreated(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context> context) override {
    // The context knows its browser and frame, and is the frame's.
    const bool own = context->GetFrame() && context->GetFrame()->GetIdentifier() == f->GetIdentifier() &&
                     context->GetBrowser() && context->GetBrowser()->GetIdentifier() == b->GetIdentifier() &&
                     f->GetV8Context() && f->GetV8Context()->IsSame(context);
    // CEF calls it inside the context, entered: its global is there without an Enter.
    const bool entered = CefV8Context::GetEnteredContext() && CefV8Context::GetEnteredContext()->IsSame(context) &&
                         context->GetGlobal();
    record("context created " + where(b, f) + (own ? "" : " (not the frame's)") + (entered ? "" : " (not entered)"));
    // Installed with the context entered, as handlers do; read-only and not deletable for page script.
    if (ours() && context->Enter()) {
      // The two attributes are or-ed as integers, hence the cast back to the enum type. The
      // function goes onto this context's global, so each new document, sub-frames included, gets
      // a hostAdd of its own.
      context->GetGlobal()->SetValue("hostAdd", CefV8Value::CreateFunction("hostAdd", new AddHandler()),
                                     static_cast<CefV8Value::PropertyAttribute>(V8_PROPERTY_ATTRIBUTE_READONLY |
                                                                                V8_PROPERTY_ATTRIBUTE_DONTDELETE));
      // Balances the Enter in the condition above. It is reached only when that Enter succeeded,
      // so a refused Enter is not followed by a stray Exit.
      context->Exit();
    }
  }
  void OnContextReleased(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context>) override {
    // Recorded before the send below, so the log shows the handler ran even though the browser
    // side drops the message. AMessageForAFrameThatIsGoneIsDropped needs both halves: this line
    // once, and nothing received.
    record("context released " + where(b, f));
    // A sub-frame's document goes after the browser side dropped the frame: what it sends now is
    // for a frame that is gone there.
    if (ours() && !f->IsMain()) f->SendProcessMessage(PID_BROWSER, CefProcessMessage::Create("from-released-child"));
  }
  // The node may be null, when focus went to nothing; the line then ends in " none". An event
  // raised by the driver arrives that way.
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefDOMNode> node) override {
    record("focus " + where(b, f) + (node ? " node" : " none"));
  }
  void OnCustomFrameNotify(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) override { record("notify " + where(b, f)); }
  void OnCustomFrameEvent(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) override { record("event " + where(b, f)); }
  void OnCustomFrameMessage(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, const CefString& message) override {
    record("frame message " + where(b, f) + " " + message.ToString());
  }
  void OnUncaughtException(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context>,
                           CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stack) override {
    std::string line = "uncaught " + where(b, f) + " " + exception->GetMessage().ToString() + " line " +
                       std::to_string(exception->GetLineNumber());
    if (stack && stack->GetFrameCount() > 0 && !stack->GetFrame(0)->GetFunctionName().empty())
      line += " in " + stack->GetFrame(0)->GetFunctionName().ToString();
    record(line);
  }

  void OnWebKitInitialized() override { record("webkit"); }
  // Without extra info the line is just "browser 1", which tests compare exactly. With it the line
  // also says whether the dictionary is read-only, so a writable one handed to the render side
  // would show up as a mismatch.
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDictionaryValue> extra) override {
    std::string line = "browser " + std::to_string(browser->GetIdentifier()) + (browser->IsPopup() ? " popup" : "");
    if (extra) line += " extra " + dumpDictionary(extra) + (extra->IsReadOnly() ? " readonly" : " writable");
    record(line);
  }
  // By the time this runs the browser can no longer be asked for its log. The line is useful
  // through the record file, where it is expected last, after the releases of the contexts.
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override {
    record("destroyed " + std::to_string(browser->GetIdentifier()));
  }
  // Dispatches on the message name. Returning false means not handled and sends no answer, so a
  // test waiting for a reply then runs into its timeout.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    const std::string name = message->GetName().ToString();
    // Comes before any branch, so every message is logged, even one that is then refused. It also
    // means a "log" request finds its own line in the log it returns, which is why tests strip or
    // skip the end of that log.
    record("message " + name + " frame " + std::to_string(frame->GetIdentifier()));
    if (source != PID_BROWSER) return false;
    CefRefPtr<CefProcessMessage> reply;
    if (name == "echo") {
      reply = CefProcessMessage::Create("echo-reply");
      CefRefPtr<CefListValue> args = reply->GetArgumentList();
      // The reply gets a list of its own instead of one still tied to the incoming message. Slot 0
      // holds the echoed arguments; slots 1 to 3 tell how and where they arrived: read-only flag,
      // document URL, browser id.
      args->SetList(0, message->GetArgumentList()->Copy());
      args->SetBool(1, message->IsReadOnly());
      args->SetString(2, frame->GetURL());
      args->SetInt(3, browser->GetIdentifier());
    } else if (name == "region") {
      // A region message: no arguments; answered with its bytes reversed, in a region of its own.
      CefRefPtr<CefSharedMemoryRegion> region = message->GetSharedMemoryRegion();
      // A region message has no argument list, so GetArgumentList must be null here. A list, or a
      // region that is absent or invalid, ends in no reply at all.
      if (message->GetArgumentList() || !region || !region->IsValid()) return false;
      const char* in = static_cast<const char*>(region->Memory());
      CefRefPtr<CefSharedProcessMessageBuilder> builder =
          CefSharedProcessMessageBuilder::Create("region-reply", region->Size());
      char* out = static_cast<char*>(builder->Memory());
      // Byte i comes from the mirrored position: with a size of 3, out[0] takes in[2], so "abc"
      // goes back as "cba". The reversal proves that this process read the bytes, as a region
      // merely passed back would keep its order.
      for (size_t i = 0; i < region->Size(); ++i) out[i] = in[region->Size() - 1 - i];
      reply = builder->Build();
      // Must come after Build, which takes the memory from the builder and leaves it invalid. The
      // line appears in the log only if that did not happen, and the region test counts it as 0.
      if (builder->IsValid()) record("builder still valid after Build");
    } else if (name == "v8-elsewhere") {
      // V8 belongs to the render main thread: another thread of the render process is refused.
      CefRefPtr<CefV8Context> context = frame->GetV8Context();
      // The thread writes result by reference and this thread reads it after join, so no lock is
      // needed and the captured locals outlive their use. The thread does not call record, because
      // log_ belongs to the render main thread.
      std::string result;
      std::thread other([&] {
        // Each operation is tried on its own and its outcome kept, so the answer shows which of
        // the three was let through: creating a value, entering the context, evaluating a script.
        const bool value = CefV8Value::CreateInt(1) != nullptr;
        const bool entered = context->Enter();
        CefRefPtr<CefV8Value> retval;
        CefRefPtr<CefV8Exception> exception;
        const bool evaluated = context->Eval("1", CefString(), 1, retval, exception);
        result = std::string(value ? "value" : "no value") + (entered ? " entered" : " not entered") +
                 (evaluated ? " evaluated" : " not evaluated") + (CefCurrentlyOn(TID_RENDERER) ? " on renderer" : "");
      });
      other.join();
      reply = CefProcessMessage::Create("v8-elsewhere-reply");
      reply->GetArgumentList()->SetString(0, result);
    } else if (name == "task") {
      // Tasks on TID_RENDERER run on this thread after this returns, a delayed one after the other.
      const bool on_renderer = CefCurrentlyOn(TID_RENDERER) && !CefCurrentlyOn(TID_UI);
      CefRefPtr<CefV8Context> context = frame->GetV8Context();
      CefRefPtr<CefTaskRunner> runner = context ? context->GetTaskRunner() : nullptr;
      const bool runner_here = runner && runner->BelongsToCurrentThread() && runner->BelongsToThread(TID_RENDERER);
      // The tasks run after this handler has returned. Both lambdas capture this reference by
      // value, which keeps the frame object alive until they have sent their messages.
      CefRefPtr<CefFrame> target = frame;
      // The text lists one phrase for each check that held. If all do, it reads "at once on
      // renderer runner here running there"; a missing phrase tells which check failed.
      runner->PostTask(new LambdaTask([target, on_renderer, runner_here] {
        CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("task-ran");
        m->GetArgumentList()->SetString(0, std::string("at once") + (on_renderer ? " on renderer" : "") +
                                               (runner_here ? " runner here" : "") +
                                               (CefCurrentlyOn(TID_RENDERER) ? " running there" : ""));
        target->SendProcessMessage(PID_BROWSER, m);
      }));
      // Posted second and due 20 ms later, while the first task is due at once. The test relies on
      // that to expect "delayed" as the second message.
      CefPostDelayedTask(TID_RENDERER, new LambdaTask([target] {
                           CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("task-ran");
                           m->GetArgumentList()->SetString(0, "delayed");
                           target->SendProcessMessage(PID_BROWSER, m);
                         }),
                         20);
      record("posted");
      // No reply is built on this path, so it returns before the shared send at the end; the two
      // tasks send the answers themselves.
      return true;
    } else if (name == "log") {
      reply = CefProcessMessage::Create("log-reply");
      CefRefPtr<CefListValue> args = reply->GetArgumentList();
      // Takes the log as it stands now, which includes the line for this request. Anything
      // recorded while the reply goes out shows up in the next answer.
      for (size_t i = 0; i < log_.size(); ++i) args->SetString(i, log_[i]);
      CefRefPtr<CefCommandLine> cl = CefCommandLine::GetGlobalCommandLine();
      // Sits one past the last log line, so the answer ends with the "log" request's own line and
      // then the switch. Tests count on these two: size() - 2 is the request and size() - 1 the
      // switch.
      args->SetString(log_.size(), "switch " + cl->GetSwitchValue("fp-test-switch").ToString());
    } else {
      return false;
    }
    // Reached only by the branches that assign a reply; "task" and names not known here have
    // returned already. The answer leaves from the frame that got the message, so the browser side
    // sees that frame's id on it.
    frame->SendProcessMessage(PID_BROWSER, reply);
    // Sending invalidates the sender's message, so this holds only after the line above. A
    // violation can be read from the following "log" answer, since this record comes too late for
    // the current one.
    if (reply->IsValid()) record("reply still valid after it was sent");
    return true;
  }

 private:
  // This binary's other tests launch render processes too: what the app does of its own (beyond
  // answering) is for the processes of these tests, which the launching app marks.
  static bool ours() { return CefCommandLine::GetGlobalCommandLine()->HasSwitch("fp-test-switch"); }
  // Kept for the "log" message, and written to <--fp-test-record>/render-<pid>.log, which outlives
  // the process: what it heard as its browser went is read there.
  void record(const std::string& line) {
    // The line goes to memory first, so the "log" message works without a record directory. The
    // file is opened for appending and closed for each line, so what was written is on record if
    // the process ends abruptly. The pid in the name keeps render processes sharing one directory
    // apart.
    log_.push_back(line);
    const std::string dir = CefCommandLine::GetGlobalCommandLine()->GetSwitchValue("fp-test-record").ToString();
    if (dir.empty()) return;
    if (FILE* out = std::fopen((dir + "/render-" + std::to_string(getpid()) + ".log").c_str(), "a")) {
      std::fprintf(out, "%s\n", line.c_str());
      std::fclose(out);
    }
  }
  std::vector<std::string> log_;  // render main thread
  IMPLEMENT_REFCOUNTING(TestRenderApp);
};

// Its constructor runs before main and stores the factory where render_main.cpp's main looks for
// it. The pointer there starts as a constant nullptr, so no later initialization can overwrite
// this. The lambda captures nothing, which lets it convert to the plain function pointer
// AppFactory. The app itself is created only in a process started with --type=.
const cef_test_render::RenderApp kRenderApp([] { return CefRefPtr<CefApp>(new TestRenderApp()); });

// The browser side's application: it adds a switch to every child's command line.
class LaunchingApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  // Runs on the launcher thread, while tests read launches from their own, hence the lock. The
  // entry also notes the thread, so a call elsewhere would read "renderer on launcher no". The
  // switch added here is what ours() looks for in the render process.
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    launches.push_back(command_line->GetSwitchValue("type").ToString() + " on launcher " +
                       (CefCurrentlyOn(TID_PROCESS_LAUNCHER) ? "yes" : "no"));
    command_line->AppendSwitchWithValue("fp-test-switch", "from-handler");
    // Without a directory the switch is left off altogether, and record() in the render process
    // then keeps its lines in memory only.
    if (!record_dir.empty()) command_line->AppendSwitchWithValue("fp-test-record", record_dir);
  }
  std::string record_dir;  // set before CefInitialize
  // Hands over the launches and empties the list under the same lock, so a second call returns
  // only what was launched since the first, and no launch is lost between reading and clearing.
  std::vector<std::string> takeLaunches() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(launches);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> launches;  // guarded by mutex_
  IMPLEMENT_REFCOUNTING(LaunchingApp);
};

// TID_UI: what reaches the browser side.
class RenderClient : public CefClient, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  // Popups arrive here too, as they share this client. New browsers go to the end, so back() is
  // the latest one; open() and the popup test depend on that.
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browsers.push_back(b); }
  // Returning false lets the popup open. The extra info set here travels to the popup's render
  // process, where OnBrowserCreated logs it: a window named "win" gives "extra {opened
  // as=string:win} readonly".
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&, const CefString& name,
                     cef_window_open_disposition_t, bool, const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                     CefBrowserSettings&, CefRefPtr<CefDictionaryValue>& extra_info, bool*) override {
    extra_info = CefDictionaryValue::Create();
    extra_info->SetString("opened as", name);
    return false;
  }
  // Matches by IsSame, not by pointer, so another reference object for the same browser is found
  // too. Erasing invalidates the iterator, hence the break right after. Dropping the reference
  // here also stops the client from keeping a closed browser alive.
  void OnBeforeClose(CefRefPtr<CefBrowser> b) override {
    for (auto it = browsers.begin(); it != browsers.end(); ++it) {
      if ((*it)->IsSame(b)) {
        browsers.erase(it);
        break;
      }
    }
  }
  void OnRenderViewReady(CefRefPtr<CefBrowser>) override { ++views_ready; }
  // Works once: the first sub-frame navigation sends the message and clears the member, so later
  // navigations pass untouched, as do those of main frames. The URL is kept so that a test can
  // tell which navigation it was. Returning false lets the navigation go on.
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool,
                      bool) override {
    if (message_before_browse && !frame->IsMain()) {
      frame->SendProcessMessage(PID_RENDERER, message_before_browse);
      message_before_browse = nullptr;
      before_browse_url = request->GetURL();
    }
    return false;
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus status) override {
    terminated.push_back(status);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    // Keeps a reference to the message, so it can be examined after the callback. These references
    // count as live objects until received is cleared, which matters to the tests that compare
    // object counts.
    received.push_back({b->GetIdentifier(), f->GetIdentifier(), source, message});
    return true;
  }
  // The browser and frame are kept as ids, not references, so an entry can be compared after its
  // frame has gone and does not prolong that frame's life.
  struct Received {
    int browser_id;
    int64 frame_id;
    CefProcessId source;
    CefRefPtr<CefProcessMessage> message;
  };
  std::vector<CefRefPtr<CefBrowser>> browsers;
  std::vector<Received> received;
  std::vector<TerminationStatus> terminated;
  // Goes up once for each render view: 1 after the first page, and one more when a navigation
  // after a kill brings up a new render process.
  int views_ready = 0;
  CefRefPtr<CefProcessMessage> message_before_browse;  // sent to the first sub-frame that navigates
  std::string before_browse_url;
  IMPLEMENT_REFCOUNTING(RenderClient);
};

constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

class RenderProcessTest : public CefProcessTest {
 protected:
  // The application is set in the constructor because the test framework calls SetUp only
  // afterwards. launching_ keeps the concrete type, through which derived fixtures set record_dir
  // in their constructors, also ahead of SetUp.
  RenderProcessTest() {
    launching_ = new LaunchingApp();
    app_ = launching_.get();
  }
  // Defines pages on two hosts and a page with one sub-frame named "child". Other http URLs have
  // no page here, which the failed load in the derived tests uses.
  void SetUp() override {
    CefProcessTest::SetUp();
    client_ = new RenderClient();
    cef_test_driver::Page page;
    page.title = "A";
    cef_test_driver::DefinePage("http://a.test/", page);
    cef_test_driver::DefinePage("http://b.test/", page);
    cef_test_driver::Page framed;
    framed.sub_frames = {{"child", "http://a.test/"}};
    cef_test_driver::DefinePage("http://a.test/framed", framed);
  }
  // The V8 check needs the browsers' ids, so it comes before the list is cleared. Browsers and
  // received messages are then let go before the base class tears down. A test that misuses V8
  // deliberately must say how often, in invalidV8CallsOnPurpose_.
  void TearDown() override {
    for (CefRefPtr<CefBrowser> b : client_->browsers)
      expectNoInvalidV8CallsInRenderProcess(b->GetIdentifier(), invalidV8CallsOnPurpose_);
    client_->browsers.clear();
    client_->received.clear();
    CefProcessTest::TearDown();
  }
  // Compares the number of browsers before and after, so it returns null if none was added instead
  // of an older browser. It waits until idle, so the page has loaded when it returns. Callers
  // assert the result before using it.
  CefRefPtr<CefBrowser> open(const std::string& url, CefRefPtr<CefDictionaryValue> extra = nullptr) {
    CefWindowInfo info;
    CefBrowserSettings settings;
    const size_t before = client_->browsers.size();
    EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), url, settings, extra, nullptr));
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    return client_->browsers.size() > before ? client_->browsers.back() : nullptr;
  }
  void navigate(CefRefPtr<CefBrowser> b, const std::string& url) {
    b->GetMainFrame()->LoadURL(url);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  }
  bool runUntil(const std::function<bool()>& done) { return RunUntil(done, kWaitMs); }
  // The render side's log, asked for through the main frame.
  std::vector<std::string> renderLog(CefRefPtr<CefBrowser> b) {
    // Whatever was received and not yet looked at is lost here, so tests examine their messages
    // first. The first message after this is taken as the answer, so nothing else may be on its
    // way when this is called.
    client_->received.clear();
    b->GetMainFrame()->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("log"));
    std::vector<std::string> out;
    // The placeholder line makes a comparison fail with a readable reason. It is a single entry,
    // so callers that index into the log check its size first.
    if (!runUntil([&] { return !client_->received.empty(); })) return {"no answer"};
    CefRefPtr<CefListValue> args = client_->received.front().message->GetArgumentList();
    for (size_t i = 0; i < args->GetSize(); ++i) out.push_back(args->GetString(i).ToString());
    // Drops the answer as well, so a test can wait for its next message with received.empty()
    // right after reading a log.
    client_->received.clear();
    return out;
  }

  CefRefPtr<LaunchingApp> launching_;
  CefRefPtr<RenderClient> client_;
  int invalidV8CallsOnPurpose_ = 0;  // in the render process of each browser the test opened
};

TEST_F(RenderProcessTest, EachBrowserGetsAChildProcessLaunchedWithTheHandlersCommandLine) {
  CefRefPtr<CefDictionaryValue> extra = CefDictionaryValue::Create();
  extra->SetString("key", "value");
  extra->SetInt("n", 3);
  CefRefPtr<CefBrowser> first = open("http://a.test/", extra);
  CefRefPtr<CefBrowser> second = open("http://b.test/");
  ASSERT_TRUE(first && second);
  const int pid1 = cef_test_driver::RenderProcessId(first->GetIdentifier());
  const int pid2 = cef_test_driver::RenderProcessId(second->GetIdentifier());
  EXPECT_GT(pid1, 0);
  EXPECT_GT(pid2, 0);
  EXPECT_NE(pid1, pid2);
  EXPECT_NE(pid1, static_cast<int>(getpid()));
  // The exact list shows there was one launch for each browser and none beyond that, each reported
  // on the launcher thread.
  EXPECT_EQ(launching_->takeLaunches(), (std::vector<std::string>{"renderer on launcher yes", "renderer on launcher yes"}));

  const std::string id = std::to_string(first->GetIdentifier());
  // This is the whole life of the render process so far, in order: start, browser, load, then the
  // request for the log. Only the first browser was given extra info, so only its line carries the
  // dictionary.
  EXPECT_EQ(renderLog(first), (std::vector<std::string>{"webkit", "browser " + id + " extra {key=string:value,n=int:3} readonly",
                                                        "loading 1", "load start " + id + ":main http://a.test/",
                                                        "context created " + id + ":main", "load end " + id + ":main 200",
                                                        "loading 0",
                                                        "message log frame " + std::to_string(first->GetMainFrame()->GetIdentifier()),
                                                        "switch from-handler"}));
  first->GetHost()->CloseBrowser(true);
  second->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  // Ended with their browsers, and reaped: nothing is left of either process.
  EXPECT_TRUE(runUntil([&] { return ::kill(pid1, 0) != 0 && ::kill(pid2, 0) != 0; }));
  EXPECT_TRUE(client_->terminated.empty()) << "a render process ended by the browser side is no termination";
}

TEST_F(RenderProcessTest, KilledMidNavigationIsReportedAndTheNextNavigationStartsANewOne) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  const int pid = cef_test_driver::RenderProcessId(b->GetIdentifier());
  ASSERT_GT(pid, 0);
  const int views = client_->views_ready;
  EXPECT_EQ(views, 1);
  // Remembered because the replacement process gets a new main frame with another id. A navigation
  // that stays in the same process and site keeps its id, as a later test shows.
  const int64 main_id = b->GetMainFrame()->GetIdentifier();
  // Starts the navigation without waiting for it, unlike navigate(), so the kill on the next line
  // falls in the middle of it.
  b->GetMainFrame()->LoadURL("http://a.test/framed");
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // The kill comes from outside the driver, so the test waits until the browser side has noticed
  // the process end before it compares the status.
  ASSERT_TRUE(runUntil([&] { return !client_->terminated.empty(); }));
  EXPECT_EQ(client_->terminated, std::vector<cef_termination_status_t>{TS_PROCESS_WAS_KILLED});

  navigate(b, "http://a.test/");
  const int next = cef_test_driver::RenderProcessId(b->GetIdentifier());
  EXPECT_GT(next, 0);
  EXPECT_NE(next, pid);
  EXPECT_EQ(client_->views_ready, views + 1) << "the new render process has a new render view";
  EXPECT_NE(b->GetMainFrame()->GetIdentifier(), main_id);
  // The new process knows the browser and its current main frame.
  const std::vector<std::string> log = renderLog(b);
  // The log belongs to the new process and starts afresh: entry 0 is "webkit", entry 1 the
  // browser. Three entries are the least that make both indices below valid and distinct from the
  // final switch line.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "browser " + std::to_string(b->GetIdentifier()));
  EXPECT_EQ(log[log.size() - 2], "message log frame " + std::to_string(b->GetMainFrame()->GetIdentifier()));
  // Still the one termination from the kill: starting the replacement and loading in it reported
  // no second one.
  EXPECT_EQ(client_->terminated.size(), 1u);
}

// How the driver ends a render process, and the status CEF reports for that end.
struct EndCase {
  // Serves twice: it tells the driver how to end the process, and it is the status the request
  // handler must then report.
  cef_termination_status_t how;
  // Becomes the suffix of the test's name, so it must be unique within the list and made of
  // letters, digits or underscores.
  const char* name;
};
class RenderProcessEnds : public RenderProcessTest, public ::testing::WithParamInterface<EndCase> {};

// After each kind of end the browser must be left in the same state: one status reported, no
// process id, nothing more to crash, and still able to navigate into a new process.
TEST_P(RenderProcessEnds, ReachTheRequestHandlerWithTheirStatus) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  const int pid = cef_test_driver::RenderProcessId(b->GetIdentifier());
  ASSERT_TRUE(cef_test_driver::CrashRenderProcess(b->GetIdentifier(), GetParam().how));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(client_->terminated, std::vector<cef_termination_status_t>{GetParam().how});
  EXPECT_EQ(cef_test_driver::RenderProcessId(b->GetIdentifier()), 0);
  EXPECT_FALSE(cef_test_driver::CrashRenderProcess(b->GetIdentifier(), GetParam().how)) << "nothing left to end";
  // Signal 0 delivers nothing and only asks whether the pid exists. A process that has ended but
  // was not waited for still exists in that sense, so failure here means it was reaped too. The
  // pid was taken before the crash because RenderProcessId now gives 0.
  EXPECT_NE(::kill(pid, 0), 0) << "the process is gone and reaped";
  navigate(b, "http://b.test/");
  EXPECT_GT(cef_test_driver::RenderProcessId(b->GetIdentifier()), 0);
}

INSTANTIATE_TEST_SUITE_P(Statuses, RenderProcessEnds,
                         ::testing::Values(EndCase{TS_PROCESS_WAS_KILLED, "Killed"},
                                           EndCase{TS_PROCESS_CRASHED, "Crashed"},
                                           EndCase{TS_ABNORMAL_TERMINATION, "ExitCode"},
                                           EndCase{TS_PROCESS_OOM, "OutOfMemory"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Every value type, nested: lists in dictionaries in lists, binaries, and text beyond ASCII.
CefRefPtr<CefProcessMessage> everyValueType() {
  // The name selects the branch in TestRenderApp that sends the arguments back, so sending this
  // message always leads to an "echo-reply" when it arrives.
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("echo");
  CefRefPtr<CefListValue> args = m->GetArgumentList();
  args->SetNull(0);
  args->SetBool(1, true);
  // The smallest 32-bit int. It is written as a subtraction because 2147483648 does not fit an
  // int, so negating that literal would not be an int expression.
  args->SetInt(2, -2147483647 - 1);
  args->SetDouble(3, 0.1);
  // Two different widths in UTF-16: U+00E9 takes one unit, while U+1F600 lies beyond 0xFFFF and
  // takes a surrogate pair. A path that counted characters instead of units would garble the
  // second.
  args->SetString(4, CefString(std::u16string(u"caf\u00e9 \U0001F600")));
  // The leading zero would end a C string, and 0xfe and 0xff never occur in UTF-8, so these bytes
  // survive only if carried as binary with a length.
  const unsigned char bytes[] = {0, 1, 0xfe, 0xff};
  args->SetBinary(5, CefBinaryValue::Create(bytes, sizeof(bytes)));
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  d->SetString("", "empty key");
  d->SetBool("flag", false);
  CefRefPtr<CefListValue> inner = CefListValue::Create();
  inner->SetInt(0, 7);
  CefRefPtr<CefDictionaryValue> deepest = CefDictionaryValue::Create();
  deepest->SetDouble("x", -1.5);
  deepest->SetNull("nothing");
  inner->SetDictionary(1, deepest);
  inner->SetList(2, CefListValue::Create());
  d->SetList("inner", inner);
  args->SetDictionary(6, d);
  args->SetString(7, "");
  return m;
}

TEST_F(RenderProcessTest, MessagesCrossBothWaysWithEveryValueTypeAsReadOnlyCopies) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  CefRefPtr<CefProcessMessage> sent = everyValueType();
  // Dumped before the send, as the list can no longer be read afterwards. The reference taken next
  // is held across the send to show that it goes invalid too.
  const std::string expected = dumpList(sent->GetArgumentList());
  CefRefPtr<CefListValue> args = sent->GetArgumentList();
  CefRefPtr<CefFrame> main = b->GetMainFrame();
  main->SendProcessMessage(PID_RENDERER, sent);
  EXPECT_FALSE(sent->IsValid()) << "the sender's message is invalid once sent";
  EXPECT_FALSE(args->IsValid()) << "and so are references into its arguments";
  ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  ASSERT_EQ(client_->received.size(), 1u);
  const RenderClient::Received& r = client_->received.front();
  EXPECT_EQ(r.source, PID_RENDERER);
  EXPECT_EQ(r.frame_id, main->GetIdentifier());
  EXPECT_EQ(r.browser_id, b->GetIdentifier());
  EXPECT_EQ(r.message->GetName(), "echo-reply");
  EXPECT_TRUE(r.message->IsReadOnly()) << "the browser side gets a read-only message";
  // Setting a value in a read-only list changes nothing and returns false, so the comparisons that
  // follow still see what arrived.
  EXPECT_FALSE(r.message->GetArgumentList()->SetInt(0, 1));
  CefRefPtr<CefListValue> back = r.message->GetArgumentList();
  // Slot 0 made the round trip: written here, read in the render process, copied, written there
  // and read here again. Equal dumps mean neither crossing altered a value, its type or its place.
  EXPECT_EQ(dumpList(back->GetList(0)), expected);
  EXPECT_TRUE(back->GetBool(1)) << "the render side got a read-only message";
  EXPECT_EQ(back->GetString(2), "http://a.test/") << "the render side's frame has the document's URL";
  EXPECT_EQ(back->GetInt(3), b->GetIdentifier());
  // A message that was sent cannot be sent again.
  main->SendProcessMessage(PID_RENDERER, sent);
  client_->received.clear();
  // The log request follows the second send through the same frame, so an echo that did get
  // through would be in the log already. A count of 1 therefore means the second send had no
  // effect.
  const std::vector<std::string> log = renderLog(b);
  EXPECT_EQ(std::count(log.begin(), log.end(), "message echo frame " + std::to_string(main->GetIdentifier())), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "reply still valid after it was sent"), 0);
}

// A sub-frame's render frame is there before its first navigation (its parent's document made it), so
// a message the browser side sends it from that navigation's OnBeforeBrowse arrives, in a frame with no
// document yet.
TEST_F(RenderProcessTest, ASubFrameHearsAMessageSentBeforeItsFirstDocument) {
  // Has to be set before open, because the sub-frame's first navigation happens while the page
  // loads. OnBeforeBrowse of RenderClient then sends it.
  client_->message_before_browse = everyValueType();
  CefRefPtr<CefBrowser> b = open("http://a.test/framed");
  ASSERT_TRUE(b);
  // The sub-frame's URL, not that of the framing page, which confirms the message went out from
  // the sub-frame's own navigation.
  EXPECT_EQ(client_->before_browse_url, "http://a.test/");
  CefRefPtr<CefFrame> child = b->GetFrame("child");
  ASSERT_TRUE(child);
  ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  const RenderClient::Received& r = client_->received.front();
  EXPECT_EQ(r.frame_id, child->GetIdentifier());
  EXPECT_EQ(r.message->GetName(), "echo-reply");
  EXPECT_EQ(r.message->GetArgumentList()->GetString(2), "") << "no document had committed in the frame";
}

TEST_F(RenderProcessTest, AMessageForAFrameThatIsGoneIsDropped) {
  CefRefPtr<CefBrowser> b = open("http://a.test/framed");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->GetFrameCount(), 2u);
  CefRefPtr<CefFrame> child = b->GetFrame("child");
  ASSERT_TRUE(child);
  // Taken while the frame is there, since the log is searched for this id after the frame has
  // gone.
  const int64 child_id = child->GetIdentifier();
  // The sub-frame is there on the render side: a message to it is answered from it.
  child->SendProcessMessage(PID_RENDERER, everyValueType());
  ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  EXPECT_EQ(client_->received.front().frame_id, child_id);
  client_->received.clear();

  navigate(b, "http://a.test/");  // the sub-frame goes with the document
  // As its document goes, the sub-frame sends "from-released-child". That message reaches the
  // browser side for a frame it no longer has, and must not get to the client.
  EXPECT_TRUE(client_->received.empty()) << "the message from the frame that had gone was not dropped";
  EXPECT_FALSE(child->IsValid());
  child->SendProcessMessage(PID_RENDERER, everyValueType());
  const std::vector<std::string> log = renderLog(b);  // answered after anything sent before it
  EXPECT_EQ(std::count(log.begin(), log.end(), "message echo frame " + std::to_string(child_id)), 1)
      << "only the message sent while the frame was there arrived";
  EXPECT_EQ(std::count(log.begin(), log.end(), "context released " + std::to_string(b->GetIdentifier()) + ":child"), 1)
      << "the render side sent from the sub-frame as its document went";
  EXPECT_TRUE(client_->received.empty());
}

}  // namespace

namespace {

class RenderEventsTest : public RenderProcessTest {
 protected:
  void SetUp() override {
    // The base class goes first: it sets up CEF and the client, and the pages here add to those it
    // defines.
    RenderProcessTest::SetUp();
    cef_test_driver::Page scripted;
    scripted.sub_frames = {{"child", "http://a.test/child"}};
    scripted.script = "var answer = 6 * 7; function twice(x) { return x * 2; } var seen = [];";
    cef_test_driver::DefinePage("http://a.test/scripted", scripted);
    cef_test_driver::Page child;
    child.script = "var inChild = location_of_child();";  // throws: no such function
    cef_test_driver::DefinePage("http://a.test/child", child);
  }
  // A result comes back as JSON text, so a number reads 42 and a string keeps its quotes, as in
  // "\"undefined\"". An exception gets the prefix "threw: ", so one comparison covers outcome and
  // text. Frame id 0 stands for the main frame.
  std::string eval(CefRefPtr<CefBrowser> b, int64 frame_id, const std::string& code) {
    std::string result;
    const bool ok = cef_test_driver::EvaluateInFrame(b->GetIdentifier(), frame_id, code, &result, kWaitMs);
    return (ok ? "" : "threw: ") + result;
  }
};

TEST_F(RenderEventsTest, ComeInOrderForADocumentWithASubFrameAndAPopup) {
  CefRefPtr<CefBrowser> b = open("http://a.test/scripted");
  ASSERT_TRUE(b);
  const std::string id = std::to_string(b->GetIdentifier());
  std::vector<std::string> log = renderLog(b);
  ASSERT_GE(log.size(), 2u);
  log.pop_back();  // the switch
  log.pop_back();  // the log message itself
  // The sub-frame's load lies wholly inside its parent's: "child" starts after the main context
  // exists and ends before "load end" of main. Its script error falls between its context and its
  // load end, and does not keep the load from ending with 200.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "webkit",
                     "browser " + id,
                     "loading 1",
                     "load start " + id + ":main http://a.test/scripted",
                     "context created " + id + ":main",
                     "load start " + id + ":child http://a.test/child",
                     "context created " + id + ":child",
                     "uncaught " + id + ":child Uncaught ReferenceError: location_of_child is not defined line 1",
                     "load end " + id + ":child 200",
                     "load end " + id + ":main 200",
                     "loading 0",
                 }));

  ASSERT_TRUE(cef_test_driver::OpenPopup(b->GetIdentifier(), 0, "http://a.test/", "win", WOD_NEW_POPUP, true));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  ASSERT_EQ(client_->browsers.size(), 2u);
  CefRefPtr<CefBrowser> popup = client_->browsers.back();
  EXPECT_TRUE(popup->IsPopup());
  const std::string pid = std::to_string(popup->GetIdentifier());
  std::vector<std::string> popup_log = renderLog(popup);
  ASSERT_GE(popup_log.size(), 2u);
  // Drops the log request's line and the switch, as the two pop_back calls did above. The popup's
  // log starts with its own "webkit" because it runs in a render process of its own.
  popup_log.resize(popup_log.size() - 2);
  EXPECT_EQ(popup_log, (std::vector<std::string>{"webkit", "browser " + pid + " popup extra {opened as=string:win} readonly",
                                                 "loading 1",
                                                 "load start " + pid + ":main http://a.test/",
                                                 "context created " + pid + ":main", "load end " + pid + ":main 200",
                                                 "loading 0"}));

  // A new document releases the old documents' contexts, the sub-frame's too.
  navigate(b, "http://a.test/");
  log = renderLog(b);
  const auto released_main = std::find(log.begin(), log.end(), "context released " + id + ":main");
  const auto released_child = std::find(log.begin(), log.end(), "context released " + id + ":child");
  const auto next_start = std::find(log.begin(), log.end(), "load start " + id + ":main http://a.test/");
  EXPECT_NE(released_main, log.end());
  EXPECT_NE(released_child, log.end());
  // The iterators point to first occurrences, so this compares positions in the log. If a release
  // were missing, its iterator would be end(), which lies after any line, and the comparison would
  // fail as well.
  EXPECT_LT(released_main, next_start);
  EXPECT_LT(released_child, next_start);

  // A failed load reaches the render side's load handler too, between the loading states.
  navigate(b, "http://nowhere.test/");
  log = renderLog(b);
  ASSERT_GE(log.size(), 5u);
  // The last two entries are the request and the switch, so this takes the three before them. The
  // " back" is there because earlier documents can be returned to. No "load start" or new context
  // comes between the loading states.
  EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end() - 2),
            (std::vector<std::string>{"loading 1 back", "load error " + id + ":main -105 http://nowhere.test/",
                                      "loading 0 back"}));
}

TEST_F(RenderEventsTest, PageScriptAndExecuteJavaScriptRunInTheFramesContextInTheRenderProcess) {
  CefRefPtr<CefBrowser> b = open("http://a.test/scripted");
  ASSERT_TRUE(b);
  const int64 main = b->GetMainFrame()->GetIdentifier();
  EXPECT_EQ(eval(b, main, "answer"), "42");
  // twice(42) is 84, plus 1 makes 85: the page's variable and its function are both seen by code
  // evaluated later in the same context.
  EXPECT_EQ(eval(b, main, "twice(answer) + 1"), "85");
  EXPECT_EQ(eval(b, main, "({a: [1, 'x', null], b: true})"), "{\"a\":[1,\"x\",null],\"b\":true}");
  // A function has no JSON form, so the bare word comes back. It differs from the quoted
  // "undefined" further down, which is a string that typeof produced.
  EXPECT_EQ(eval(b, main, "twice"), "undefined");
  EXPECT_EQ(eval(b, main, "throw new TypeError('bad')"), "threw: Uncaught TypeError: bad");
  // Each document is a realm of its own: the sub-frame does not see the main frame's globals.
  CefRefPtr<CefFrame> child = b->GetFrame("child");
  ASSERT_TRUE(child);
  EXPECT_EQ(eval(b, child->GetIdentifier(), "typeof answer"), "\"undefined\"");

  b->GetMainFrame()->ExecuteJavaScript("function run() {\n  seen.push(twice(answer));\n  seen.push(document_url);\n}\nrun();",
                                       "http://a.test/x.js", 1);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(eval(b, main, "seen"), "[84]") << "the statement before the throw ran";
  const std::vector<std::string> log = renderLog(b);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "uncaught " + std::to_string(b->GetIdentifier()) +
                          ":main Uncaught ReferenceError: document_url is not defined line 3 in run"),
            log.end());

  navigate(b, "http://a.test/");
  EXPECT_EQ(b->GetMainFrame()->GetIdentifier(), main) << "the same site keeps its main frame";
  EXPECT_EQ(eval(b, main, "typeof answer"), "\"undefined\"") << "a new document has a fresh global";
  EXPECT_EQ(eval(b, child->GetIdentifier(), "1"), "threw: no such frame") << "the sub-frame went with its document";
}

// The lines a render process wrote to its record file.
std::vector<std::string> recorded(const std::string& dir, int pid) {
  // A file that cannot be opened gives an empty list, which the caller's size check turns into a
  // failure. The newline is stripped so that lines compare equal to what record() was given; a
  // line beyond 4095 characters would come back in pieces.
  std::vector<std::string> lines;
  if (FILE* in = std::fopen((dir + "/render-" + std::to_string(pid) + ".log").c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), in)) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    std::fclose(in);
  }
  return lines;
}

class RenderRecordTest : public RenderEventsTest {
 protected:
  RenderRecordTest() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal. If it fails, dir_ stays empty, no record switch is passed on, and the
    // test stops at its first assertion.
    char dir[] = "/tmp/fp-render-XXXXXX";
    if (mkdtemp(dir)) dir_ = dir;
    launching_->record_dir = dir_;
  }
  // Empties the directory before removing it, as rmdir refuses one that still has entries. The
  // names "." and ".." are skipped, since readdir lists them too.
  ~RenderRecordTest() override {
    if (dir_.empty()) return;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") ::unlink((dir_ + "/" + name).c_str());
      }
      closedir(d);
    }
    ::rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(RenderRecordTest, ClosingTheBrowserReleasesItsContextsAndDestroysItOnTheRenderSide) {
  ASSERT_FALSE(dir_.empty());
  CefRefPtr<CefBrowser> b = open("http://a.test/scripted");
  ASSERT_TRUE(b);
  // Asked for before the close, because afterwards the browser has no render process to name. The
  // pid is needed both to wait for the end and to find the record file.
  const int pid = cef_test_driver::RenderProcessId(b->GetIdentifier());
  const std::string id = std::to_string(b->GetIdentifier());
  b->GetHost()->CloseBrowser(true);
  b = nullptr;
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  // Waiting for the process to be gone makes the file complete: the last lines are written while
  // the browser is being destroyed, and nobody can append after that.
  ASSERT_TRUE(runUntil([&] { return ::kill(pid, 0) != 0; }));
  std::vector<std::string> lines = recorded(dir_, pid);
  ASSERT_GE(lines.size(), 3u);
  // Keeps the final three lines and drops the record of the load before them. Sorting then covers
  // only the first two, so "destroyed" has to be last already for the comparison to hold.
  lines.erase(lines.begin(), lines.end() - 3);
  std::sort(lines.begin(), lines.end() - 1);  // the two contexts go in no particular order, before the browser
  EXPECT_EQ(lines, (std::vector<std::string>{"context released " + id + ":child", "context released " + id + ":main",
                                             "destroyed " + id}));
}

TEST_F(RenderEventsTest, LiveObjectsReturnToTheStartOnTheBrowserSideOnceTheBrowserCloses) {
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();  // lives until shutdown
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  // Taken after the global context exists and everything has settled, so that object is part of
  // the baseline and not counted as left over at the end.
  const cef_test_driver::ObjectCounts before = cef_test_driver::LiveObjects();
  {
    CefRefPtr<CefBrowser> b = open("http://a.test/scripted");
    ASSERT_TRUE(b);
    b->GetMainFrame()->SendProcessMessage(PID_RENDERER, everyValueType());
    ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
    // Each received message is a live object of this process, and so is the browser behind b; both
    // references must go for the counts to return to where they were.
    client_->received.clear();
    const int pid = cef_test_driver::RenderProcessId(b->GetIdentifier());
    b->GetHost()->CloseBrowser(true);
    b = nullptr;
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    EXPECT_TRUE(runUntil([&] { return ::kill(pid, 0) != 0; })) << "the render process ended with its browser";
  }
  cef_test_driver::ClearRecords();  // the record of messages to the renderer holds what arrived
  EXPECT_EQ(cef_test_driver::LiveObjects(), before);
}

}  // namespace

namespace {

TEST_F(RenderProcessTest, TasksPostedToTheRenderThreadRunThereDelayedOnesToo) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  b->GetMainFrame()->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("task"));
  ASSERT_TRUE(runUntil([&] { return client_->received.size() >= 2; }));
  // The wait accepts two or more, so this pins it to exactly two: one message per task, and no
  // separate answer to "task" itself.
  ASSERT_EQ(client_->received.size(), 2u);
  EXPECT_EQ(client_->received[0].message->GetArgumentList()->GetString(0),
            "at once on renderer runner here running there");
  EXPECT_EQ(client_->received[1].message->GetArgumentList()->GetString(0), "delayed");
  EXPECT_FALSE(CefCurrentlyOn(TID_RENDERER)) << "the browser process has no render thread";
}

}  // namespace

namespace {

TEST_F(RenderProcessTest, RegionMessagesCarryTheirBytesBothWays) {
  // A region of no bytes is refused: Create still returns a builder, but an invalid one, and its
  // Build gives null instead of an empty message.
  EXPECT_FALSE(CefSharedProcessMessageBuilder::Create("region", 0)->IsValid());
  EXPECT_EQ(CefSharedProcessMessageBuilder::Create("region", 0)->Build(), nullptr);
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  // The length is passed because the literal contains a zero byte, at which a C string would end:
  // 6 + 1 + 5 = 12. With the filler and "end" the region holds 12 + 100000 + 3 = 100015 bytes.
  const std::string bytes = std::string("region\0bytes", 12) + std::string(100000, 'x') + "end";
  CefRefPtr<CefSharedProcessMessageBuilder> builder = CefSharedProcessMessageBuilder::Create("region", bytes.size());
  ASSERT_TRUE(builder->IsValid());
  ASSERT_EQ(builder->Size(), bytes.size());
  std::copy(bytes.begin(), bytes.end(), static_cast<char*>(builder->Memory()));
  CefRefPtr<CefProcessMessage> message = builder->Build();
  ASSERT_TRUE(message);
  // Build moved the memory into the message, so the builder has nothing left to write to. The
  // message has a region in place of arguments, and it cannot be copied.
  EXPECT_FALSE(builder->IsValid());
  EXPECT_EQ(builder->Memory(), nullptr);
  EXPECT_EQ(message->GetArgumentList(), nullptr);
  EXPECT_EQ(message->Copy(), nullptr);
  b->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
  EXPECT_FALSE(message->IsValid()) << "the sender's message is invalid once sent";
  EXPECT_EQ(message->GetSharedMemoryRegion(), nullptr);

  ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  CefRefPtr<CefProcessMessage> reply = client_->received.front().message;
  EXPECT_EQ(reply->GetName(), "region-reply");
  EXPECT_TRUE(reply->IsReadOnly());
  CefRefPtr<CefSharedMemoryRegion> region = reply->GetSharedMemoryRegion();
  ASSERT_TRUE(region && region->IsValid());
  const char* data = static_cast<const char*>(region->Memory());
  // Built with the region's size, so zero bytes count and a wrong size fails too. The bytes do not
  // read the same backwards, so a region returned as it was sent would not match.
  EXPECT_EQ(std::string(data, region->Size()), std::string(bytes.rbegin(), bytes.rend()));
  const std::vector<std::string> log = renderLog(b);
  EXPECT_EQ(std::count(log.begin(), log.end(), "builder still valid after Build"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "reply still valid after it was sent"), 0);
}

}  // namespace

namespace {

TEST_F(RenderEventsTest, EventsWithoutAPageCauseReachTheFramesHandler) {
  CefRefPtr<CefBrowser> b = open("http://a.test/scripted");
  ASSERT_TRUE(b);
  const int id = b->GetIdentifier();
  CefRefPtr<CefFrame> child = b->GetFrame("child");
  ASSERT_TRUE(child);
  using cef_test_driver::RenderEvent;
  EXPECT_TRUE(cef_test_driver::RaiseRenderEvent(id, 0, RenderEvent::kFocusedNodeChanged));
  EXPECT_TRUE(cef_test_driver::RaiseRenderEvent(id, child->GetIdentifier(), RenderEvent::kCustomFrameNotify));
  EXPECT_TRUE(cef_test_driver::RaiseRenderEvent(id, 0, RenderEvent::kCustomFrameEvent));
  EXPECT_TRUE(cef_test_driver::RaiseRenderEvent(id, child->GetIdentifier(), RenderEvent::kCustomFrameMessage, "hello"));
  // An event refused for an unknown frame must leave no line in the log either; the check of the
  // four lines below would otherwise be off by one.
  EXPECT_FALSE(cef_test_driver::RaiseRenderEvent(id, 9999, RenderEvent::kCustomFrameEvent)) << "no such frame";
  std::vector<std::string> log = renderLog(b);
  ASSERT_GE(log.size(), 6u);
  const std::string at = std::to_string(id);
  // Six entries from the end: the four events in the order they were raised, then the request and
  // the switch, which are left out.
  EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end() - 2),
            (std::vector<std::string>{"focus " + at + ":main none", "notify " + at + ":child", "event " + at + ":main",
                                      "frame message " + at + ":child hello"}));
}

TEST_F(RenderEventsTest, DocumentsThatGoLeaveNothingAliveInTheRenderProcess) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  cef_test_driver::ObjectCounts start;
  // The baseline is taken with a simple page loaded, not in an empty process, so it can be
  // compared with the same page loaded again at the end.
  ASSERT_TRUE(cef_test_driver::RenderLiveObjects(b->GetIdentifier(), &start, kWaitMs));
  EXPECT_EQ(start["browser"], 1);
  EXPECT_EQ(start["frame"], 1);

  navigate(b, "http://a.test/scripted");  // a sub-frame, page script, an uncaught exception
  b->GetMainFrame()->SendProcessMessage(PID_RENDERER, everyValueType());
  ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  client_->received.clear();
  cef_test_driver::ObjectCounts busy;
  ASSERT_TRUE(cef_test_driver::RenderLiveObjects(b->GetIdentifier(), &busy, kWaitMs));
  // The main frame and "child". This shows that the page in between really added objects, without
  // which equal counts at the end would prove little.
  EXPECT_EQ(busy["frame"], 2);

  navigate(b, "http://a.test/");
  cef_test_driver::ObjectCounts after;
  ASSERT_TRUE(cef_test_driver::RenderLiveObjects(b->GetIdentifier(), &after, kWaitMs));
  // Compares all the counts, not just browsers and frames, so anything the script, the uncaught
  // exception or the echoed message left behind would show.
  EXPECT_EQ(after, start);
}

}  // namespace

namespace {

TEST_F(RenderEventsTest, PageScriptCallsAHostFunctionInstalledAtContextCreation) {
  CefRefPtr<CefBrowser> b = open("http://a.test/scripted");
  ASSERT_TRUE(b);
  EXPECT_EQ(eval(b, 0, "hostAdd(answer, 0.5)"), "42.5");
  // What Execute put into exception reaches the page as an Error with that text. Uncaught it comes
  // back with the "threw: " prefix; the next line catches it in script and reads the same text
  // from its message.
  EXPECT_EQ(eval(b, 0, "hostAdd('x')"), "threw: Uncaught Error: hostAdd takes two numbers");
  EXPECT_EQ(eval(b, 0, "try { hostAdd(); } catch (e) { 'caught ' + e.message }"), "\"caught hostAdd takes two numbers\"");
  // The engine enforces the attributes: assignment and delete do nothing outside strict mode.
  EXPECT_EQ(eval(b, 0, "hostAdd = 1; delete hostAdd; typeof hostAdd"), "\"function\"");
  // In strict mode the read-only attribute makes the assignment throw, where the line above saw it
  // pass without effect.
  EXPECT_EQ(eval(b, 0, "'use strict'; hostAdd = 1"), "threw: Uncaught TypeError: \"hostAdd\" is read-only");
}

TEST_F(RenderEventsTest, V8OffTheRenderThreadIsRefused) {
  CefRefPtr<CefBrowser> b = open("http://a.test/");
  ASSERT_TRUE(b);
  b->GetMainFrame()->SendProcessMessage(PID_RENDERER, CefProcessMessage::Create("v8-elsewhere"));
  ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  // All three attempts were refused, and no " on renderer" follows, which confirms that the
  // attempts were made from a thread other than the render main thread.
  EXPECT_EQ(client_->received.front().message->GetArgumentList()->GetString(0), "no value not entered not evaluated");
  // Off its thread the context answers IsValid false: Enter and Eval were calls CEF forbids, counted.
  invalidV8CallsOnPurpose_ = 2;
}

}  // namespace
