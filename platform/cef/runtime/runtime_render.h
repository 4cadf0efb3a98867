// Render processes: child processes of the application, one per browser, reached only through a
// socket pair (the pipe). Everything crossing it is a frame: a 32-bit length, then an operation
// byte and its fields, serialised here.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "include/cef_app.h"
#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace fpcef {

// The switch, of the stand-in's own, that names the render process's end of the pipe.
extern const char kRenderPipeSwitch[];

enum class RenderOp : uint8_t {
  // Browser to renderer.
  kPing = 1,          // seq: answered by kPong once everything before it was handled
  kEnd,               // the browser side ends the process: it returns from CefExecuteProcess
  kExitNow,           // code: the process ends at once with that exit code (an abnormal end)
  kBrowserCreated,    // browser id, popup, main frame id, extra info (dictionary or none)
  kBrowserDestroyed,  // browser id
  kFrameCommitted,    // browser id, frame id, parent frame id (0: the main frame), name, URL,
                      // transition, the page's script
  kLoadEnd,           // browser id, frame id, HTTP status
  kLoadError,         // browser id, frame id, error code, error text, URL
  kLoadingState,      // browser id, loading, can go back, can go forward
  kExecuteJavaScript, // browser id, frame id, code, script URL, start line
  kEval,              // browser id, frame id, seq, code: answered by kEvalResult
  kLiveObjects,       // browser id, frame id (unused), seq: answered by kEvalResult ("kind=n" lines)
  kRaiseEvent,        // browser id, frame id, event (cef_test_driver::RenderEvent), message
  kRelayToBrowser,    // browser id, frame id, message: the frame's document sends it back as its own
  kProcessMessage,    // browser id, frame id, message: both directions
  // Renderer to browser.
  kPong,              // seq
  kEvalResult,        // seq, ok, text (the result as JSON, or the exception's message)
  // Browser to renderer, after kFrameCommitted (last here, so the values above stay as they are).
  kFrameMarkup,       // browser id, frame id, the document's markup (bytes)
  kFrameCreated,      // browser id, frame id, parent frame id, name: a sub-frame's render frame, made
                      // by its parent's document before the sub-frame's first navigation
};

// Writes fields into a frame's payload.
class WireWriter {
 public:
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u32(uint32_t v);
  void i64(int64_t v);
  void f64(double v);
  void str(const CefString& s);
  void bytes(const void* data, size_t size);
  void op(RenderOp o) { u8(static_cast<uint8_t>(o)); }
  // A dictionary or null.
  void dictionary(CefRefPtr<CefDictionaryValue> d);
  void list(CefRefPtr<CefListValue> l);
  // The message's name and arguments.
  void message(CefRefPtr<CefProcessMessage> m);
  const std::string& data() const { return out_; }

 private:
  std::string out_;
};

// The most entries (of lists and dictionaries, at every depth) one frame may carry. A peer's frame
// makes the other side allocate by what it holds, never by what it announces, and an entry of a
// byte costs the reader the best part of a kilobyte: this keeps a frame's cost to tens of megabytes.
constexpr uint32_t kMaxWireEntries = 1u << 16;

// Reads them back; any field past the end, or malformed, makes ok() false for good. The entries of
// all the frame's containers come out of one budget: no more than its bytes (each entry takes at
// least one) and kMaxWireEntries in all.
class WireReader {
 public:
  explicit WireReader(const std::string& in)
      : in_(in), entries_left_(in.size() < kMaxWireEntries ? static_cast<uint32_t>(in.size()) : kMaxWireEntries) {}
  uint8_t u8();
  uint32_t u32();
  int64_t i64();
  double f64();
  CefString str();
  std::string bytes();
  RenderOp op() { return static_cast<RenderOp>(u8()); }
  // Null for a dictionary sent as null, or on error.
  CefRefPtr<CefDictionaryValue> dictionary();
  bool listInto(CefRefPtr<CefListValue> l);
  // A fresh, read-only message with the name and arguments; null on error.
  CefRefPtr<CefProcessMessage> message();
  bool ok() const { return ok_; }

 private:
  bool take(void* out, size_t n);
  // n entries announced by a container: taken from the budget, or the frame is malformed.
  bool claim(uint32_t n);
  CefRefPtr<CefValue> value(int depth);
  bool listItems(int depth, CefRefPtr<CefListValue> l);
  bool dictionaryItems(int depth, CefRefPtr<CefDictionaryValue> d);
  const std::string& in_;
  size_t pos_ = 0;
  bool ok_ = true;
  uint32_t entries_left_;
};

// What the browser side reads from a render process, one frame: the answer to a ping or to a
// question (kEval, kLiveObjects), or a process message from one of its frames. Anything else (an
// operation of the other direction, a malformed frame, one past a bound) is refused.
struct FromRenderer {
  RenderOp op = RenderOp::kPong;
  int64_t seq = 0;        // kPong, kEvalResult
  bool answer_ok = false;  // kEvalResult: the result, or the exception's message (or why not)
  std::string text;        // kEvalResult
  int browser_id = 0;      // kProcessMessage
  int64_t frame_id = 0;    // kProcessMessage
  CefRefPtr<CefProcessMessage> message;  // kProcessMessage: the receiver's read-only copy
};
// False for a refused frame.
bool ReadFromRenderer(const std::string& payload, FromRenderer* out);
// The frames a render process sends (the render side writes them here too): a process message of
// one of its frames (message as TakeForSending gave it), and the answer to question seq.
WireWriter ProcessMessageFrame(int browser_id, int64_t frame_id, CefRefPtr<CefProcessMessage> message);
WireWriter EvalResultFrame(int64_t seq, bool ok, const std::string& text);

// One end of the pipe: whole frames, written by any thread (serialised), read by one.
class WireEnd {
 public:
  explicit WireEnd(int fd) : fd_(fd) {}
  ~WireEnd();
  WireEnd(const WireEnd&) = delete;
  WireEnd& operator=(const WireEnd&) = delete;
  bool send(const WireWriter& frame);
  // Blocks for the next frame; false at the end of the stream or on error.
  bool receive(std::string* payload);
  // No more writes: the other end reads to the end of the stream.
  void closeWrites();
  void closeBoth();  // reads end too
  int fd() const { return fd_; }

 private:
  const int fd_;
  std::mutex write_mutex_;  // one frame at a time
};

// Browser side. Launches the browser's render process on PROCESS_LAUNCHER; frames the process
// sends, and its end, are handed to TID_UI as tracked work.
class RenderProcessHost : public std::enable_shared_from_this<RenderProcessHost> {
 public:
  struct Events {
    std::function<void(const FromRenderer& frame)> on_frame;  // TID_UI: kProcessMessage
    // TID_UI: the process ended without being asked to (never for a normal exit).
    std::function<void(cef_termination_status_t status)> on_terminated;
  };
  static std::shared_ptr<RenderProcessHost> Launch(int browser_id, Events events);
  ~RenderProcessHost();

  bool send(const WireWriter& frame);
  // Asks the process to end (kEnd); its exit is not reported.
  void end();
  // Ends it the way status says: killed (SIGKILL), crashed (SIGSEGV), abnormal (exit code 1), out
  // of memory (SIGKILL, reported as such since the kernel's killer sends the same).
  void terminate(cef_termination_status_t status);
  // Runs code in the frame's document in the render process and waits (up to timeout_ms) for the
  // result: true with the result as JSON, or false with the exception's message (or why not).
  bool evaluate(int64 frame_id, const CefString& code, int timeout_ms, std::string* text) {
    return ask(RenderOp::kEval, frame_id, code, timeout_ms, text);
  }
  // A question of that kind (kEval, kLiveObjects) and its answer, the same way.
  bool ask(RenderOp op, int64 frame_id, const CefString& arg, int timeout_ms, std::string* text);
  // Alive: launched (or launching) and not seen to end.
  bool alive();
  int pid();  // 0 until launched, and once the process is gone
  int browserId() const { return browser_id_; }

 private:
  RenderProcessHost(int browser_id, Events events, int fd);
  void launch(int child_fd);
  void readLoop();
  void ended(int wait_status);
  void pingAnswered(uint64_t seq);
  friend int PingRenderProcesses();
  friend void StopRenderProcesses(int);

  const int browser_id_;
  Events events_;  // used on TID_UI only
  WireEnd wire_;
  std::thread reader_;  // joined by StopRenderProcesses (or detached by its own end)
  std::mutex mutex_;
  int pid_ = 0;                   // guarded by mutex_
  bool gone_ = false;             // guarded by mutex_
  bool end_asked_ = false;        // guarded by mutex_: the exit is expected, not reported
  bool oom_ = false;              // guarded by mutex_
  int pending_pings_ = 0;         // guarded by mutex_: each is work in flight until answered
  std::condition_variable evaluated_;  // with mutex_
  int64 next_eval_ = 1;                                  // guarded by mutex_
  std::set<int64> asked_;                                // guarded by mutex_: questions waiting
  std::map<int64, std::pair<bool, std::string>> evals_;  // guarded by mutex_: answers not yet taken
  int terminations_pending_ = 0;  // guarded by mutex_: asked for, each work in flight until the end
};

// For RunUntilIdle: pings every live render process, each ping tracked work until its answer (or
// the process's end) reaches TID_UI; the number sent.
int PingRenderProcesses();
// Frames that reached the browser side from render processes, ever (RunUntilIdle's settle check).
uint64_t RenderTraffic();
// At shutdown: every render process is asked to end and waited for (killed when it does not end).
void StopRenderProcesses(int timeout_ms);
// Render processes running now, for the driver.
int RenderProcessCount();

// Render side: the main loop of a render process started with the pipe switch; its exit code.
int RunRenderProcess(CefRefPtr<CefApp> app, int fd);

// Sending a message: the sender's message becomes invalid, and what comes back is the read-only
// message to serialise (null for an invalid message). Both kinds: arguments and a region.
CefRefPtr<CefProcessMessage> TakeForSending(CefRefPtr<CefProcessMessage> message);
// A region message's bytes; false for a message with arguments.
bool RegionBytesOf(CefRefPtr<CefProcessMessage> message, std::string* out);
CefRefPtr<CefProcessMessage> CreateRegionMessage(const CefString& name, const std::string& bytes);

// Runtime settings the render side needs from the browser side's CefInitialize.
CefRefPtr<CefApp> RuntimeApp();
std::string SubprocessPath();

}  // namespace fpcef
