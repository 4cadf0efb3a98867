// What the network wrapper and adapter tests share: a host's wrapper of a CEF object, the count of a
// host object, and CEF test objects whose every call writes a line to a shared record.
#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/interfaces/XJSComPtr.h"
#include "include/internal/cef_string.h"

namespace nettest {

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
