// What the network wrapper and adapter tests share: a host's wrapper of a CEF object, the count of a
// host object, an out-pointer's value before a call that must leave it alone, a wait on the UI
// thread's tasks, and a record of the calls that test objects heard.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/interfaces/XJSComPtr.h"
#include "include/cef_app.h"
#include "include/internal/cef_string.h"
#include "ref_counts.h"

namespace nettest {

// Runs the UI thread's tasks (the caller is CEF's UI thread) until done() holds; the bound only
// guards a hang.
inline bool pumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 10000 && !done(); ++i) {
    CefDoMessageLoopWork();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// A new wrapper of object through its wrap factory, held for the test.
template <class Host, class Object>
XJSComPtr<Host> hostWrapper(HRESULT (*wrap)(CefRefPtr<Object>, Host**), CefRefPtr<Object> object) {
  XJSComPtr<Host> wrapper;
  wrap(std::move(object), wrapper.put());
  return wrapper;
}

inline QString text(const CefString& value) { return QString::fromStdString(value.ToString()); }

inline QString joined(const std::vector<CefString>& values) {
  QStringList texts;
  for (const CefString& value : values) texts << text(value);
  return texts.join(",");
}

inline QString joined(const std::vector<QString>& values) {
  return QStringList(values.begin(), values.end()).join(",");
}

// The calls CEF's test objects heard, one line each, in order.
class CallRecord {
 public:
  void note(const QString& call) { calls_ << call; }
  QStringList take() {
    QStringList calls;
    calls.swap(calls_);
    return calls;
  }

 private:
  QStringList calls_;
};

}  // namespace nettest
