// The browser side's reading of a pipe frame from a render process, over any bytes a hostile render
// process writes: pings' and questions' answers and process messages with their values, read by the
// CEF runtime module itself (bound late, as tests bind it). Besides not faulting:
//   - a frame it takes, written again as the render side writes what was read, reads back to the
//     same, and its writing is then stable (the codec is symmetric);
//   - a read costs what the frame's bytes can carry, never what its counts announce.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "allocation_count.h"
#include "include/cef_process_message.h"
#include "include/cef_shared_process_message_builder.h"
#include "testing/cef_test_driver.h"

namespace {

// An entry of one byte (a null) costs the reader under a kilobyte in all; nested containers read by
// their announced counts cost tens of kilobytes a byte.
constexpr size_t kCostPerByte = 4096;
constexpr size_t kCostBase = 1024 * 1024;

[[noreturn]] void fail(const char* what, const std::string& frame) {
  std::fprintf(stderr, "render pipe: %s (a frame of %zu bytes)\n", what, frame.size());
  std::abort();
}

// A writable copy of a message read; a region message's copy is a region message of its bytes.
CefRefPtr<CefProcessMessage> copyOf(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefSharedMemoryRegion> region = message->GetSharedMemoryRegion();
  if (!region) return message->Copy();
  CefRefPtr<CefSharedProcessMessageBuilder> builder =
      CefSharedProcessMessageBuilder::Create(message->GetName(), region->Size());
  if (!builder || !builder->IsValid()) return nullptr;
  std::memcpy(builder->Memory(), region->Memory(), region->Size());
  return builder->Build();
}

// The frame the render side writes for what was read; empty for a pong, which it writes by hand.
std::string writtenAgain(const cef_test_driver::PipeFrame& read) {
  switch (read.kind) {
    case cef_test_driver::PipeFrame::Kind::kAnswer:
      return cef_test_driver::WritePipeAnswer(read.seq, read.ok, read.text);
    case cef_test_driver::PipeFrame::Kind::kMessage:
      // A copy, the sender's own message, which writing sends.
      return cef_test_driver::WritePipeFrame(read.browser_id, read.frame_id, copyOf(read.message));
    default:
      return std::string();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string frame(reinterpret_cast<const char*>(data), size);
  cef_test_driver::PipeFrame read;
  bool taken = false;
  const size_t cost = allocation_count::During([&] { taken = cef_test_driver::ReadPipeFrame(frame, &read); });
  if (cost > kCostBase + kCostPerByte * size) fail("a read cost more than the frame's bytes can carry", frame);
  if (!taken) return 0;
  if (read.kind == cef_test_driver::PipeFrame::Kind::kMessage && (!read.message || !read.message->IsReadOnly()))
    fail("a message read is not the receiver's read-only copy", frame);
  const std::string again = writtenAgain(read);
  if (again.empty()) return 0;
  cef_test_driver::PipeFrame second;
  if (!cef_test_driver::ReadPipeFrame(again, &second)) fail("what the render side writes for a frame read is refused", frame);
  if (second.kind != read.kind || second.seq != read.seq || second.browser_id != read.browser_id ||
      second.frame_id != read.frame_id)
    fail("a frame written again reads back differently", frame);
  if (writtenAgain(second) != again) fail("a frame written again writes differently the second time", frame);
  return 0;
}
