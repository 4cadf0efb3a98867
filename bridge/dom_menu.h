// The wrappers of DOM nodes, menus and their parameters, drag data, images and command lines.
#pragma once

#include "bridge/dom_menu_api.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_command_line.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_dom.h"
#include "include/cef_drag_data.h"
#include "include/cef_image.h"
#include "include/cef_menu_model.h"

class XJSCefDOMNode : public XJSCefWrapper<CefDOMNode, IJSApiCefDOMNode> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefDOMNode)
};

class XJSApiMenuModel : public XJSCefWrapper<CefMenuModel, IJSApiCefMenuModel> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefMenuModel)
};

class XJSContextMenuParams : public XJSCefWrapper<CefContextMenuParams, IJSApiCefContextMenuParams> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefContextMenuParams)
};

class XJSDragData : public XJSCefWrapper<CefDragData, IJSApiCefDragData> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefDragData)
};

class XJSImage : public XJSCefWrapper<CefImage, IJSApiCefImage> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefImage)
};

// The one wrapper that may hold nothing: wrapCefCommandLine wraps a null command line too, and
// Copy wraps whatever CEF's copy gives. Around nothing every method answers false, an empty
// string or S_OK and leaves the host's lists and maps as they were.
class XJSCefCommandLine : public XJSCefWrapper<CefCommandLine, IJSApiCefCommandLine, XJSHolds::MaybeNothing> {
 public:
  bool IsValid() override;
  bool IsReadOnly() override;
  HRESULT Copy(IJSApiCefCommandLine** out) override;
  HRESULT InitFromArgv(int32_t argc, const char* const* argv) override;
  HRESULT InitFromString(const QString& commandLine) override;
  HRESULT Reset() override;
  HRESULT GetArgv(std::vector<QString>& argv) override;
  QString GetCommandLineString() override;
  QString GetProgram() override;
  HRESULT SetProgram(const QString& program) override;
  bool HasSwitches() override;
  bool HasSwitch(const QString& name) override;
  QString GetSwitchValue(const QString& name) override;
  HRESULT GetSwitches(std::map<QString, QString>& switches) override;
  HRESULT AppendSwitch(const QString& name) override;
  HRESULT AppendSwitchWithValue(const QString& name, const QString& value) override;
  bool HasArguments() override;
  HRESULT GetArguments(std::vector<QString>& arguments) override;
  HRESULT AppendArgument(const QString& argument) override;
  HRESULT PrependWrapper(const QString& wrapper) override;
};
