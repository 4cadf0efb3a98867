// The render process: CefExecuteProcess with --type=renderer and the pipe switch runs this loop on
// the calling thread (the render main thread) until the browser side ends it. Browsers and frames
// here are the render side's own objects, with the browser side's identifiers; the application's
// render-process handler hears of them as CEF's does.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_render_process_handler.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_periphery.h"
#include "runtime/runtime_render.h"
#include "runtime/runtime_v8_engine.h"

namespace fpcef {
namespace {

class RenderBrowser;

// The wire of this render process; set while RunRenderProcess runs.
std::mutex wireMutex;
WireEnd* renderWire = nullptr;  // guarded by wireMutex

// The application's render-process handler; render main thread, while RunRenderProcess runs.
CefRefPtr<CefRenderProcessHandler> renderHandler;

// TID_RENDERER's tasks: posted from any thread, run by the render loop between frames.
struct RenderTasks {
  std::mutex mutex;
  bool running = false;  // guarded by mutex
  std::thread::id owner;  // guarded by mutex
  int wake_fd = -1;       // guarded by mutex: an eventfd the loop polls
  std::multimap<std::chrono::steady_clock::time_point, CefRefPtr<CefTask>> tasks;  // guarded by mutex
};
RenderTasks& renderTasks() {
  static RenderTasks* t = new RenderTasks();
  return *t;
}

bool sendToBrowser(const WireWriter& w) {
  std::lock_guard<std::mutex> lock(wireMutex);
  return renderWire && renderWire->send(w);
}

class RenderFrame : public CefFrame {
 public:
  RenderFrame(RenderBrowser* browser, int64 id, const CefString& name, CefRefPtr<RenderFrame> parent)
      : browser_(browser), id_(id), name_(name), parent_(parent) {}

  bool IsValid() override { return browser_ != nullptr; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  // In the render process the document answers at once, on TID_RENDERER.
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override {
    if (browser_ && visitor && OnRenderThread()) visitor->Visit(SourceOf(document_));
  }
  void GetText(CefRefPtr<CefStringVisitor> visitor) override {
    if (browser_ && visitor && OnRenderThread()) visitor->Visit(TextOf(document_));
  }
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadURL(const CefString&) override {}
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return !parent_; }
  bool IsFocused() override { return IsMain(); }
  CefString GetName() override { return name_; }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override { return parent_.get(); }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return context_; }
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override {
    if (browser_) VisitDocument(document_, visitor);
  }
  CefRefPtr<CefURLRequest> CreateURLRequest(CefRefPtr<CefRequest>, CefRefPtr<CefURLRequestClient>) override {
    return nullptr;
  }
  // To the browser process only; the message is invalid once sent.
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  void setUrl(const CefString& url) { url_ = url; }
  CefRefPtr<CefV8Context> context() const { return context_; }
  void setContext(CefRefPtr<CefV8Context> context) { context_ = context; }
  void detach() { browser_ = nullptr; }
  // The DOM of the committed document, read from the markup that followed the commit.
  std::shared_ptr<FrameDocument> document() const { return document_; }
  void setDocument(std::shared_ptr<FrameDocument> document) { document_ = std::move(document); }

 private:
  RenderBrowser* browser_;  // render main thread; null once detached
  const int64 id_;
  const CefString name_;
  const CefRefPtr<RenderFrame> parent_;
  CefString url_;
  CefRefPtr<CefV8Context> context_;  // the document's, once committed; released when it goes
  std::shared_ptr<FrameDocument> document_;
  FP_COUNTED_REFCOUNTING(RenderFrame, kFrame);
};

// Render main thread only, like the render side's objects in CEF.
class RenderBrowser : public CefBrowser {
 public:
  RenderBrowser(int id, bool popup) : id_(id), popup_(popup) {}

  bool IsValid() override { return valid_; }
  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }  // browser process only
  bool CanGoBack() override { return can_go_back_; }
  void GoBack() override {}
  bool CanGoForward() override { return can_go_forward_; }
  void GoForward() override {}
  bool IsLoading() override { return loading_; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
  bool IsPopup() override { return popup_; }
  bool HasDocument() override { return main_ && !main_->GetURL().empty(); }
  CefRefPtr<CefFrame> GetMainFrame() override { return main_.get(); }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_.get(); }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override { return frame(identifier).get(); }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override {
    if (name.empty()) return main_.get();
    for (auto& entry : frames_)
      if (entry.second->GetName() == name) return entry.second.get();
    return nullptr;
  }
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<int64>& ids) override {
    for (auto& entry : frames_) ids.push_back(entry.first);
  }
  void GetFrameNames(std::vector<CefString>& names) override {
    for (auto& entry : frames_) names.push_back(entry.second->GetName());
  }
  bool BrowserExtension1(const CefString&) override { return false; }
  bool BrowserExtension2(const CefString&, const CefString&, const CefString&, const CefString&,
                         const std::vector<CefString>&, const std::vector<CefString>&) override {
    return false;
  }
  bool BrowserExtension3(const CefString&) override { return false; }
  void BrowserExtension4() override {}

  // Frames that a new main document (replace_main: and a new main frame) takes away.
  std::vector<CefRefPtr<RenderFrame>> framesGoing(bool replace_main) {
    std::vector<CefRefPtr<RenderFrame>> out;
    for (auto& entry : frames_)
      if (replace_main || entry.second != main_) out.push_back(entry.second);
    return out;
  }
  std::vector<CefRefPtr<RenderFrame>> allFrames() { return framesGoing(true); }
  CefRefPtr<RenderFrame> frame(int64 id) {
    auto it = frames_.find(id);
    return it == frames_.end() ? nullptr : it->second;
  }
  // The main frame, replaced (the old one detached, its sub-frames gone) when its id changes.
  CefRefPtr<RenderFrame> setMainFrame(int64 id) {
    if (main_ && main_->GetIdentifier() == id) return main_;
    dropFrames();
    main_ = new RenderFrame(this, id, CefString(), nullptr);
    frames_[id] = main_;
    return main_;
  }
  CefRefPtr<RenderFrame> addSubFrame(int64 id, const CefString& name, int64 parent_id) {
    if (CefRefPtr<RenderFrame> f = frame(id)) return f;
    CefRefPtr<RenderFrame> parent = frame(parent_id);
    CefRefPtr<RenderFrame> f = new RenderFrame(this, id, name, parent ? parent : main_);
    frames_[id] = f;
    return f;
  }
  // A new main document: the sub-frames go.
  void dropSubFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
      if (it->second != main_) {
        it->second->detach();
        it = frames_.erase(it);
      } else {
        ++it;
      }
    }
  }
  void dropFrames() {
    for (auto& entry : frames_) entry.second->detach();
    frames_.clear();
    main_ = nullptr;
  }
  void setLoading(bool loading, bool back, bool forward) {
    loading_ = loading;
    can_go_back_ = back;
    can_go_forward_ = forward;
  }
  void invalidate() {
    valid_ = false;
    dropFrames();
  }

 private:
  const int id_;
  const bool popup_;
  bool valid_ = true;
  bool loading_ = false, can_go_back_ = false, can_go_forward_ = false;  // as the browser side last told
  CefRefPtr<RenderFrame> main_;
  std::map<int64, CefRefPtr<RenderFrame>> frames_;
  FP_COUNTED_REFCOUNTING(RenderBrowser, kBrowser);
};

CefRefPtr<CefBrowser> RenderFrame::GetBrowser() { return browser_; }

void RenderFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  if (!browser_ || !context_ || code.empty()) return;
  fpcef_driver_run_v8_script(context_, code.ToString(), script_url.ToString(), start_line, renderHandler);
}

void RenderFrame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (!browser_ || !message || target_process != PID_BROWSER) return;
  CefRefPtr<CefProcessMessage> sent = TakeForSending(message);
  if (!sent) return;
  sendToBrowser(ProcessMessageFrame(browser_->GetIdentifier(), id_, sent));
}

// A read-only copy of a dictionary, as CEF hands the extra info to OnBrowserCreated: it crosses
// inside a message, whose arguments arrive read-only. The carrier holds what the copy refers to.
CefRefPtr<CefDictionaryValue> readOnly(CefRefPtr<CefDictionaryValue> d, CefRefPtr<CefProcessMessage>* carrier) {
  if (!d) return nullptr;
  CefRefPtr<CefProcessMessage> m = CreateProcessMessage("extra_info");
  m->GetArgumentList()->SetDictionary(0, d);
  *carrier = TransferProcessMessage(m);
  return *carrier ? (*carrier)->GetArgumentList()->GetDictionary(0) : nullptr;
}

class RenderLoop {
 public:
  explicit RenderLoop(CefRefPtr<CefApp> app) : handler_(app ? app->GetRenderProcessHandler() : nullptr) {}

  // The exit code once the browser side ends the process (or goes away). Between frames it runs
  // the tasks posted to TID_RENDERER that are due.
  int run(WireEnd& wire, int wake_fd) {
    if (handler_) handler_->OnWebKitInitialized();
    std::string payload;
    for (;;) {
      const int timeout = runDueTasks();
      pollfd fds[2] = {{wire.fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
      if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
      if (fds[1].revents & POLLIN) {
        uint64_t count;
        const ssize_t drained = ::read(wake_fd, &count, sizeof(count));  // nonblocking: resets the counter
        (void)drained;
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (!wire.receive(&payload)) break;
      WireReader in(payload);
      const RenderOp op = in.op();
      if (!in.ok() || op == RenderOp::kEnd) break;
      handle(op, in);
    }
    for (auto& entry : browsers_) {
      for (auto& f : entry.second->allFrames()) releaseDocument(entry.second, f);
      entry.second->invalidate();
    }
    browsers_.clear();
    return 0;
  }

 private:
  void handle(RenderOp op, WireReader& in) {
    switch (op) {
      case RenderOp::kPing: {
        WireWriter w;
        w.op(RenderOp::kPong);
        w.i64(in.i64());
        sendToBrowser(w);
        break;
      }
      case RenderOp::kExitNow:
        exitNow(in.u8() != 0);
        break;
      case RenderOp::kBrowserCreated: {
        const int id = static_cast<int>(in.i64());
        const bool popup = in.u8() != 0;
        const int64 main_id = in.i64();
        CefRefPtr<CefDictionaryValue> extra = in.dictionary();
        if (!in.ok() || browsers_.count(id)) return;
        CefRefPtr<RenderBrowser> b = new RenderBrowser(id, popup);
        b->setMainFrame(main_id);
        browsers_[id] = b;
        CefRefPtr<CefProcessMessage> carrier;
        CefRefPtr<CefDictionaryValue> info = readOnly(extra, &carrier);
        if (handler_) handler_->OnBrowserCreated(b.get(), info);
        break;
      }
      case RenderOp::kBrowserDestroyed: {
        auto it = browsers_.find(static_cast<int>(in.i64()));
        if (it == browsers_.end()) return;
        CefRefPtr<RenderBrowser> b = it->second;
        browsers_.erase(it);
        for (auto& f : b->allFrames()) releaseDocument(b, f);
        if (handler_) handler_->OnBrowserDestroyed(b.get());
        b->invalidate();
        break;
      }
      case RenderOp::kFrameCommitted: {
        CefRefPtr<RenderBrowser> b = browser(in.i64());
        const int64 id = in.i64();
        const int64 parent_id = in.i64();
        const CefString name = in.str();
        const CefString url = in.str();
        const auto transition = static_cast<cef_transition_type_t>(in.i64());
        const CefString script = in.str();
        if (!b || !in.ok()) return;
        CefRefPtr<RenderFrame> f;
        if (parent_id == 0) {
          // The documents that go: every frame's for a new main frame, else the sub-frames' and
          // the main frame's own.
          CefRefPtr<CefFrame> main = b->GetMainFrame();
          const bool replaced = !main || main->GetIdentifier() != id;
          for (auto& gone : b->framesGoing(replaced)) releaseDocument(b, gone);
          if (!replaced) releaseDocument(b, b->frame(id));
          f = b->setMainFrame(id);
          b->dropSubFrames();
        } else {
          f = b->addSubFrame(id, name, parent_id);
          releaseDocument(b, f);
        }
        f->setUrl(url);
        commitDocument(b, f, transition, script);
        break;
      }
      case RenderOp::kFrameCreated: {
        CefRefPtr<RenderBrowser> b = browser(in.i64());
        const int64 id = in.i64();
        const int64 parent_id = in.i64();
        const CefString name = in.str();
        if (b && in.ok() && b->frame(parent_id)) b->addSubFrame(id, name, parent_id);
        break;
      }
      case RenderOp::kLoadEnd: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        const int status = static_cast<int>(in.i64());
        if (CefRefPtr<CefLoadHandler> load = f && in.ok() ? loadHandler() : nullptr) load->OnLoadEnd(b.get(), f.get(), status);
        break;
      }
      case RenderOp::kLoadError: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        const auto code = static_cast<cef_errorcode_t>(in.i64());
        const CefString text = in.str();
        const CefString url = in.str();
        if (CefRefPtr<CefLoadHandler> load = f && in.ok() ? loadHandler() : nullptr)
          load->OnLoadError(b.get(), f.get(), code, text, url);
        break;
      }
      case RenderOp::kLoadingState: {
        CefRefPtr<RenderBrowser> b = browser(in.i64());
        const bool loading = in.u8() != 0;
        const bool back = in.u8() != 0;
        const bool forward = in.u8() != 0;
        if (b && in.ok()) b->setLoading(loading, back, forward);
        if (CefRefPtr<CefLoadHandler> load = b && in.ok() ? loadHandler() : nullptr)
          load->OnLoadingStateChange(b.get(), loading, back, forward);
        break;
      }
      case RenderOp::kExecuteJavaScript: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        const CefString code = in.str();
        const CefString url = in.str();
        const int line = static_cast<int>(in.i64());
        if (f && in.ok()) f->ExecuteJavaScript(code, url, line);
        break;
      }
      case RenderOp::kLiveObjects: {
        in.i64();  // the browser: the counts are the process's
        in.i64();
        const int64 seq = in.i64();
        std::string text;
        for (const auto& entry : fpcef_driver_live_objects()) text += entry.first + "=" + std::to_string(entry.second) + "\n";
        answer(seq, true, text);
        break;
      }
      case RenderOp::kRaiseEvent: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        const auto event = static_cast<cef_test_driver::RenderEvent>(in.u8());
        const CefString message = in.str();
        if (!f || !in.ok() || !handler_) return;
        switch (event) {
          case cef_test_driver::RenderEvent::kFocusedNodeChanged:
            // The message names the element that takes the focus; none: focus leaves the nodes.
            FocusElement(handler_, b.get(), f.get(), f->document(), message.ToString());
            break;
          case cef_test_driver::RenderEvent::kCustomFrameNotify:
            handler_->OnCustomFrameNotify(b.get(), f.get());
            break;
          case cef_test_driver::RenderEvent::kCustomFrameEvent:
            handler_->OnCustomFrameEvent(b.get(), f.get());
            break;
          case cef_test_driver::RenderEvent::kCustomFrameMessage:
            handler_->OnCustomFrameMessage(b.get(), f.get(), message);
            break;
        }
        break;
      }
      case RenderOp::kEval: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        const int64 seq = in.i64();
        const CefString code = in.str();
        bool ok = false;
        const std::string text = in.ok() ? evaluate(f, code, &ok) : "malformed";
        answer(seq, ok, text);
        break;
      }
      case RenderOp::kRelayToBrowser: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        CefRefPtr<CefProcessMessage> message = in.message();
        if (f && message) f->SendProcessMessage(PID_BROWSER, message);
        break;
      }
      case RenderOp::kFrameMarkup: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        const std::string text = in.bytes();
        if (f && in.ok()) f->setDocument(ReadDocument(text, f->GetURL()));
        break;
      }
      case RenderOp::kProcessMessage: {
        CefRefPtr<RenderBrowser> b;
        CefRefPtr<RenderFrame> f = frameFrom(in, &b);
        CefRefPtr<CefProcessMessage> message = in.message();
        // A message for a frame that is gone is dropped, as CEF drops it.
        if (!f || !message || !handler_) return;
        handler_->OnProcessMessageReceived(b.get(), f.get(), PID_BROWSER, message);
        break;
      }
      default:
        break;
    }
  }

  // Runs the due tasks; the milliseconds until the next one is due (-1: none waits).
  static int runDueTasks() {
    RenderTasks& t = renderTasks();
    for (;;) {
      CefRefPtr<CefTask> task;
      int wait = -1;
      {
        std::lock_guard<std::mutex> lock(t.mutex);
        if (t.tasks.empty()) return -1;
        const auto now = std::chrono::steady_clock::now();
        auto first = t.tasks.begin();
        if (first->first > now) {
          wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(first->first - now).count()) + 1;
        } else {
          task = first->second;
          t.tasks.erase(first);
        }
      }
      if (!task) return wait;
      task->Execute();
    }
  }

  // The answer to the browser side's question seq.
  static void answer(int64 seq, bool ok, const std::string& text) {
    sendToBrowser(EvalResultFrame(seq, ok, text));
  }

  CefRefPtr<CefLoadHandler> loadHandler() { return handler_ ? handler_->GetLoadHandler() : nullptr; }

  // A committed document: the render-side load start, its V8 context (a global in a realm of its
  // own), OnContextCreated, then the page's own script in that context.
  void commitDocument(CefRefPtr<RenderBrowser> b, CefRefPtr<RenderFrame> f, cef_transition_type_t transition,
                      const CefString& script) {
    if (CefRefPtr<CefLoadHandler> load = loadHandler()) load->OnLoadStart(b.get(), f.get(), transition);
    CefRefPtr<CefV8Context> context = fpcef_driver_create_v8_context();
    if (!context) return;
    v8::AttachDocument(context, b.get(), f.get());
    f->setContext(context);
    // CEF calls it inside the new context, which it has entered.
    if (handler_ && context->Enter()) {
      handler_->OnContextCreated(b.get(), f.get(), context);
      context->Exit();
    }
    if (!script.empty()) fpcef_driver_run_v8_script(context, script.ToString(), f->GetURL().ToString(), 1, handler_);
  }
  // The frame's document goes: OnContextReleased, then its context is released in the engine.
  void releaseDocument(CefRefPtr<RenderBrowser> b, CefRefPtr<RenderFrame> f) {
    CefRefPtr<CefV8Context> context = f ? f->context() : nullptr;
    if (!context) return;
    if (handler_) handler_->OnContextReleased(b.get(), f.get(), context);
    f->setContext(nullptr);
    fpcef_driver_release_v8_context(context);
  }
  // Runs code in the frame's context; the result as JSON (undefined and functions as
  // "undefined"), or the exception's message.
  static std::string evaluate(CefRefPtr<RenderFrame> f, const CefString& code, bool* ok) {
    *ok = false;
    CefRefPtr<CefV8Context> context = f ? f->context() : nullptr;
    if (!context) return "no document";
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    if (!context->Enter()) return "no context";
    std::string text;
    if (context->Eval(code, f->GetURL(), 1, result, exception)) {
      CefRefPtr<CefV8Value> json = context->GetGlobal()->GetValue("JSON");
      CefRefPtr<CefV8Value> stringify = json ? json->GetValue("stringify") : nullptr;
      CefRefPtr<CefV8Value> out = stringify ? stringify->ExecuteFunction(json, {result}) : nullptr;
      *ok = true;
      text = out && out->IsString() ? out->GetStringValue().ToString() : "undefined";
    } else {
      text = exception ? exception->GetMessage().ToString() : "failed";
    }
    context->Exit();
    return text;
  }

  // A frame named by the frame's browser id and frame id (read from in); null when either is gone.
  CefRefPtr<RenderFrame> frameFrom(WireReader& in, CefRefPtr<RenderBrowser>* b) {
    *b = browser(in.i64());
    const int64 frame_id = in.i64();
    return *b ? (*b)->frame(frame_id) : nullptr;
  }

  CefRefPtr<RenderBrowser> browser(int64 id) {
    auto it = browsers_.find(static_cast<int>(id));
    return it == browsers_.end() ? nullptr : it->second;
  }

  // Ends the process as a crash (a signal of its own, without a core file) or with exit code 1.
  [[noreturn]] static void exitNow(bool crash) {
    if (crash) {
      struct rlimit none = {0, 0};
      setrlimit(RLIMIT_CORE, &none);
      signal(SIGABRT, SIG_DFL);
      raise(SIGABRT);
    }
    _exit(1);
  }

  CefRefPtr<CefRenderProcessHandler> handler_;
  std::map<int, CefRefPtr<RenderBrowser>> browsers_;
};

}  // namespace

bool RenderThreadRunning() {
  RenderTasks& t = renderTasks();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.running;
}

bool OnRenderThread() {
  RenderTasks& t = renderTasks();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.running && t.owner == std::this_thread::get_id();
}

bool PostRenderTask(CefRefPtr<CefTask> task, int64 delay_ms) {
  RenderTasks& t = renderTasks();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.running || !task) return false;
  t.tasks.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms > 0 ? delay_ms : 0), task);
  const uint64_t one = 1;
  const ssize_t written = ::write(t.wake_fd, &one, sizeof(one));  // a full counter still wakes the loop
  (void)written;
  return true;
}

int RunRenderProcess(CefRefPtr<CefApp> app, int fd) {
  WireEnd wire(fd);
  const int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) return 1;
  {
    std::lock_guard<std::mutex> lock(wireMutex);
    renderWire = &wire;
  }
  RenderTasks& t = renderTasks();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    t.running = true;
    t.owner = std::this_thread::get_id();
    t.wake_fd = wake_fd;
  }
  int code;
  {
    RenderLoop loop(app);
    renderHandler = app ? app->GetRenderProcessHandler() : nullptr;
    code = loop.run(wire, wake_fd);
    renderHandler = nullptr;
  }
  std::multimap<std::chrono::steady_clock::time_point, CefRefPtr<CefTask>> left;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    t.running = false;
    t.owner = std::thread::id();
    t.wake_fd = -1;
    left.swap(t.tasks);
  }
  left.clear();  // released unrun, as at the end of a render process
  ::close(wake_fd);
  std::lock_guard<std::mutex> lock(wireMutex);
  renderWire = nullptr;
  return code;
}

}  // namespace fpcef
