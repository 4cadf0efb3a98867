// The browser side of render processes: launch on PROCESS_LAUNCHER from the browser subprocess
// path (else this executable) with --type=renderer, a reader thread per process that hands its
// frames to TID_UI, and the process's end, reported as CEF maps a child's exit: a non-zero exit
// code is an abnormal termination, SIGKILL/SIGTERM/SIGINT a kill, any other signal a crash, and a
// normal exit nothing at all.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <set>
#include <vector>

#include "include/cef_command_line.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_render.h"
#include "runtime/runtime_requests.h"

extern char** environ;

namespace fpcef {
namespace {

// The render process's end of the pipe, as it sees it.
constexpr int kChildPipeFd = 3;

struct Registry {
  std::mutex mutex;
  std::condition_variable ended;  // a reader finished
  std::vector<std::shared_ptr<RenderProcessHost>> hosts;
  std::atomic<uint64_t> traffic{0};
};

Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

std::string ownExecutable() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

// Work finished on another thread is ended on TID_UI, which wakes RunUntilIdle's wait.
void endWorkOnUi(int count) {
  for (int i = 0; i < count; ++i) {
    if (!PostFunction(TID_UI, [] { EndWork(); })) EndWork();
  }
}

cef_termination_status_t statusOf(int wait_status, bool oom, bool* normal) {
  *normal = false;
  if (WIFEXITED(wait_status)) {
    *normal = WEXITSTATUS(wait_status) == 0;
    return TS_ABNORMAL_TERMINATION;
  }
  if (WIFSIGNALED(wait_status)) {
    const int sig = WTERMSIG(wait_status);
    if (sig == SIGKILL || sig == SIGTERM || sig == SIGINT) return oom ? TS_PROCESS_OOM : TS_PROCESS_WAS_KILLED;
    return TS_PROCESS_CRASHED;
  }
  return TS_ABNORMAL_TERMINATION;
}

}  // namespace

RenderProcessHost::RenderProcessHost(int browser_id, Events events, int fd)
    : browser_id_(browser_id), events_(std::move(events)), wire_(fd) {}

RenderProcessHost::~RenderProcessHost() {
  if (reader_.joinable()) reader_.join();
}

std::shared_ptr<RenderProcessHost> RenderProcessHost::Launch(int browser_id, Events events) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
  std::shared_ptr<RenderProcessHost> host(new RenderProcessHost(browser_id, std::move(events), fds[0]));
  RenderProcessHost* raw = host.get();
  host->reader_ = std::thread([raw] { raw->readLoop(); });
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.hosts.push_back(host);
  }
  const int child_fd = fds[1];
  BeginWork();
  if (!PostFunction(TID_PROCESS_LAUNCHER, [host, child_fd] {
        host->launch(child_fd);
        EndWork();
      })) {
    ::close(child_fd);  // never launched: the reader sees the end
    EndWork();
  }
  return host;
}

// PROCESS_LAUNCHER: the command line (which the browser-process handler may change), then the
// process, with its end of the pipe as kChildPipeFd.
void RenderProcessHost::launch(int child_fd) {
  CefRefPtr<CefCommandLine> cl = CreateCommandLine();
  std::string program = SubprocessPath();
  if (program.empty()) program = ownExecutable();
  cl->SetProgram(program);
  cl->AppendSwitchWithValue("type", "renderer");
  CefRefPtr<CefApp> app = RuntimeApp();
  if (CefRefPtr<CefBrowserProcessHandler> handler = app ? app->GetBrowserProcessHandler() : nullptr)
    handler->OnBeforeChildProcessLaunch(cl);
  cl->AppendSwitchWithValue(kRenderPipeSwitch, std::to_string(kChildPipeFd));
  std::vector<CefString> args;
  cl->GetArgv(args);
  std::vector<std::string> utf8;
  for (const CefString& a : args) utf8.push_back(a.ToString());
  std::vector<char*> argv;
  for (std::string& a : utf8) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_fd, kChildPipeFd);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, cl->GetProgram().ToString().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rc == 0) pid_ = pid;
  }
  ::close(child_fd);  // the child's copy is now the only one: its end ends the stream
}

void RenderProcessHost::readLoop() {
  std::string payload;
  while (wire_.receive(&payload)) {
    // Answers are read here, where the driver's wait is; a process message is read on TID_UI,
    // where its objects live. What is refused goes no further.
    const RenderOp op = WireReader(payload).op();
    FromRenderer frame;
    if (op == RenderOp::kPong && ReadFromRenderer(payload, &frame)) {
      int answered = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_pings_ > 0) {
          --pending_pings_;
          answered = 1;
        }
      }
      endWorkOnUi(answered);
      continue;
    }
    if (op == RenderOp::kEvalResult) {
      if (!ReadFromRenderer(payload, &frame)) continue;
      // The driver may be waiting on TID_UI. Only a question still waiting gets its answer kept;
      // any other is dropped.
      std::lock_guard<std::mutex> lock(mutex_);
      if (asked_.erase(frame.seq) > 0) {
        evals_[frame.seq] = {frame.answer_ok, std::move(frame.text)};
        evaluated_.notify_all();
      }
      continue;
    }
    if (op != RenderOp::kProcessMessage) continue;
    registry().traffic.fetch_add(1);
    BeginWork();
    // Tasks hold the host: one may still run on a TID_UI of its own after the registry let go.
    std::shared_ptr<RenderProcessHost> self = shared_from_this();
    if (!PostFunction(TID_UI, [self, payload] {
          FromRenderer message;
          if (ReadFromRenderer(payload, &message) && self->events_.on_frame) self->events_.on_frame(message);
          EndWork();
        }))
      EndWork();
  }
  int wait_status = 0;
  pid_t pid;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pid = pid_;
  }
  if (pid > 0) {
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
  } else {
    wait_status = 1 << 8;  // never started: as an abnormal end
  }
  ended(wait_status);
}

void RenderProcessHost::ended(int wait_status) {
  bool expected, oom;
  int pings;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    pid_ = 0;
    expected = end_asked_;
    oom = oom_;
    evaluated_.notify_all();
    pings = pending_pings_ + terminations_pending_;
    pending_pings_ = 0;
    terminations_pending_ = 0;
  }
  bool normal = false;
  const cef_termination_status_t status = statusOf(wait_status, oom, &normal);
  // Asked to end, it should end normally: anything else (a sanitizer's report, a crash on the way
  // out) is not a termination CEF reports, but is worth seeing.
  if (expected && !normal) std::fprintf(stderr, "libcef: render process of browser %d ended with wait status %d\n", browser_id_, wait_status);
  // The host's frames posted before stay ahead of the end on TID_UI.
  if (!expected && !normal) {
    BeginWork();
    // Tasks hold the host: one may still run on a TID_UI of its own after the registry let go.
    std::shared_ptr<RenderProcessHost> self = shared_from_this();
    if (!PostFunction(TID_UI, [self, status] {
          if (self->events_.on_terminated) self->events_.on_terminated(status);
          EndWork();
        }))
      EndWork();
  }
  endWorkOnUi(pings);
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.ended.notify_all();
  }
}

bool RenderProcessHost::send(const WireWriter& frame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gone_) return false;
  }
  return wire_.send(frame);
}

void RenderProcessHost::end() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gone_ || end_asked_) return;
    end_asked_ = true;
  }
  WireWriter w;
  w.op(RenderOp::kEnd);
  wire_.send(w);
  wire_.closeWrites();
}

void RenderProcessHost::terminate(cef_termination_status_t status) {
  {
    // Work in flight until the end is seen, so that RunUntilIdle waits for its report.
    std::lock_guard<std::mutex> lock(mutex_);
    if (gone_ || end_asked_) return;
    ++terminations_pending_;
    if (status == TS_PROCESS_OOM) oom_ = true;
    BeginWork();
  }
  if (status == TS_PROCESS_WAS_KILLED || status == TS_PROCESS_OOM) {
    // After the launch, which PROCESS_LAUNCHER runs first: the process is there to kill.
    std::shared_ptr<RenderProcessHost> keep = shared_from_this();
    PostFunction(TID_PROCESS_LAUNCHER, [keep] {
      std::lock_guard<std::mutex> lock(keep->mutex_);
      if (keep->pid_ > 0) ::kill(keep->pid_, SIGKILL);
    });
    return;
  }
  WireWriter w;
  w.op(RenderOp::kExitNow);
  w.u8(status == TS_PROCESS_CRASHED ? 1 : 0);  // crash: by a signal of its own
  send(w);
}

bool RenderProcessHost::ask(RenderOp op, int64 frame_id, const CefString& code, int timeout_ms, std::string* text) {
  int64 seq;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gone_) {
      *text = "no render process";
      return false;
    }
    seq = next_eval_++;
    asked_.insert(seq);
  }
  WireWriter w;
  w.op(op);
  w.i64(browser_id_);
  w.i64(frame_id);
  w.i64(seq);
  w.str(code);
  if (!send(w)) {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_.erase(seq);
    *text = "no render process";
    return false;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  const bool answered = evaluated_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                            [&] { return gone_ || evals_.count(seq) > 0; });
  auto it = evals_.find(seq);
  if (!answered || it == evals_.end()) {
    asked_.erase(seq);  // an answer that comes later is for nobody
    *text = gone_ ? "the render process ended" : "no answer in time";
    return false;
  }
  const bool ok = it->second.first;
  *text = it->second.second;
  evals_.erase(it);
  return ok;
}

bool RenderProcessHost::alive() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !gone_;
}

int RenderProcessHost::pid() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pid_;
}

int PingRenderProcesses() {
  std::vector<std::shared_ptr<RenderProcessHost>> hosts;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    hosts = r.hosts;
  }
  int sent = 0;
  for (auto& h : hosts) {
    {
      std::lock_guard<std::mutex> lock(h->mutex_);
      if (h->gone_ || h->end_asked_) continue;
      ++h->pending_pings_;
    }
    BeginWork();
    WireWriter w;
    w.op(RenderOp::kPing);
    w.i64(0);
    if (!h->wire_.send(w)) {
      bool counted;
      {
        std::lock_guard<std::mutex> lock(h->mutex_);
        counted = h->pending_pings_ > 0;
        if (counted) --h->pending_pings_;
      }
      if (counted) EndWork();  // else its end answered it
      continue;
    }
    ++sent;
  }
  return sent;
}

uint64_t RenderTraffic() { return registry().traffic.load(); }

int RenderProcessCount() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  int n = 0;
  for (auto& h : r.hosts)
    if (h->alive()) ++n;
  return n;
}

void StopRenderProcesses(int timeout_ms) {
  std::vector<std::shared_ptr<RenderProcessHost>> hosts;
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    hosts = r.hosts;
  }
  for (auto& h : hosts) h->end();
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> lock(r.mutex);
    auto all_gone = [&] {
      for (auto& h : hosts)
        if (h->alive()) return false;
      return true;
    };
    // alive() takes each host's own lock, never held while taking the registry's.
    if (!r.ended.wait_until(lock, deadline, all_gone)) {
      lock.unlock();
      for (auto& h : hosts) {
        const int pid = h->pid();
        if (pid > 0) ::kill(pid, SIGKILL);  // one that does not end is ended
        h->wire_.closeBoth();              // and one never launched ends its reader
      }
    }
  }
  for (auto& h : hosts) {
    if (h->reader_.joinable()) h->reader_.join();
  }
  std::lock_guard<std::mutex> lock(r.mutex);
  r.hosts.clear();
}

}  // namespace fpcef
