// The command line wrapper's methods; each goes through callHeld, since it may hold nothing.
#include "bridge/dom_menu.h"

#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"

bool XJSCefCommandLine::IsValid() {
  return callHeld<bool>([](CefCommandLine* line) { return line->IsValid(); });
}

bool XJSCefCommandLine::IsReadOnly() {
  return callHeld<bool>([](CefCommandLine* line) { return line->IsReadOnly(); });
}

HRESULT XJSCefCommandLine::Copy(IJSApiCefCommandLine** out) {
  if (!out) return E_POINTER;
  CefRefPtr<CefCommandLine> copy = callHeld<CefRefPtr<CefCommandLine>>([](CefCommandLine* line) { return line->Copy(); });
  // Always a wrapper, whether or not CEF gave a copy.
  return wrapCefCommandLine(copy, out);
}

HRESULT XJSCefCommandLine::InitFromArgv(int32_t argc, const char* const* argv) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    line->InitFromArgv(argc, argv);
    return S_OK;
  }, S_OK);
}

HRESULT XJSCefCommandLine::InitFromString(const QString& commandLine) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    line->InitFromString(toCefString(commandLine));
    return S_OK;
  }, S_OK);
}

HRESULT XJSCefCommandLine::Reset() {
  return callHeld<HRESULT>([](CefCommandLine* line) {
    line->Reset();
    return S_OK;
  }, S_OK);
}

HRESULT XJSCefCommandLine::GetArgv(std::vector<QString>& argv) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    std::vector<CefString> items;
    line->GetArgv(items);
    fromCefStringList(items, &argv);
    return S_OK;
  }, S_OK);
}

QString XJSCefCommandLine::GetCommandLineString() {
  return callHeld<QString>([](CefCommandLine* line) { return fromCefString(line->GetCommandLineString()); });
}

QString XJSCefCommandLine::GetProgram() {
  return callHeld<QString>([](CefCommandLine* line) { return fromCefString(line->GetProgram()); });
}

HRESULT XJSCefCommandLine::SetProgram(const QString& program) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    line->SetProgram(toCefString(program));
    return S_OK;
  }, S_OK);
}

bool XJSCefCommandLine::HasSwitches() {
  return callHeld<bool>([](CefCommandLine* line) { return line->HasSwitches(); });
}

bool XJSCefCommandLine::HasSwitch(const QString& name) {
  return callHeld<bool>([&](CefCommandLine* line) { return line->HasSwitch(toCefString(name)); });
}

QString XJSCefCommandLine::GetSwitchValue(const QString& name) {
  return callHeld<QString>([&](CefCommandLine* line) { return fromCefString(line->GetSwitchValue(toCefString(name))); });
}

HRESULT XJSCefCommandLine::GetSwitches(std::map<QString, QString>& switches) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    CefCommandLine::SwitchMap items;
    line->GetSwitches(items);
    fromCefStringMap(items, &switches);
    return S_OK;
  }, S_OK);
}

HRESULT XJSCefCommandLine::AppendSwitch(const QString& name) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    line->AppendSwitch(toCefString(name));
    return S_OK;
  }, S_OK);
}

HRESULT XJSCefCommandLine::AppendSwitchWithValue(const QString& name, const QString& value) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    line->AppendSwitchWithValue(toCefString(name), toCefString(value));
    return S_OK;
  }, S_OK);
}

bool XJSCefCommandLine::HasArguments() {
  return callHeld<bool>([](CefCommandLine* line) { return line->HasArguments(); });
}

HRESULT XJSCefCommandLine::GetArguments(std::vector<QString>& arguments) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    CefCommandLine::ArgumentList items;
    line->GetArguments(items);
    fromCefStringList(items, &arguments);
    return S_OK;
  }, S_OK);
}

HRESULT XJSCefCommandLine::AppendArgument(const QString& argument) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    line->AppendArgument(toCefString(argument));
    return S_OK;
  }, S_OK);
}

HRESULT XJSCefCommandLine::PrependWrapper(const QString& wrapper) {
  return callHeld<HRESULT>([&](CefCommandLine* line) {
    line->PrependWrapper(toCefString(wrapper));
    return S_OK;
  }, S_OK);
}
