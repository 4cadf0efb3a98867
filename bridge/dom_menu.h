// The wrappers of DOM nodes, menus and their parameters, drag data, images and command lines.
#pragma once

#include "bridge/dom_menu_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_command_line.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_dom.h"
#include "include/cef_drag_data.h"
#include "include/cef_image.h"
#include "include/cef_menu_model.h"

// A node of a page's document in the render process. CEF's nodes are usable on the render main
// thread while their document is current; a wrapper kept longer answers what CEF answers then.
class XJSCefDOMNode : public XJSCefWrapper<CefDOMNode, IJSApiCefDOMNode> {
 public:
  int32_t GetType() override;
  bool IsText() override;
  bool IsElement() override;
  bool IsEditable() override;
  bool IsFormControlElement() override;
  QString GetFormControlElementType() override;
  bool IsSame(IJSApiCefDOMNode* other) override;
  QString GetName() override;
  QString GetValue() override;
  bool SetValue(const QString& value) override;
  QString GetAsMarkup() override;
  HRESULT GetDocument(IUnknown** out) override;
  HRESULT GetParent(IJSApiCefDOMNode** out) override;
  HRESULT GetPreviousSibling(IJSApiCefDOMNode** out) override;
  HRESULT GetNextSibling(IJSApiCefDOMNode** out) override;
  bool HasChildren() override;
  HRESULT GetFirstChild(IJSApiCefDOMNode** out) override;
  HRESULT GetLastChild(IJSApiCefDOMNode** out) override;
  QString GetElementTagName() override;
  bool HasElementAttributes() override;
  bool HasElementAttribute(const QString& name) override;
  QString GetElementAttribute(const QString& name) override;
  HRESULT GetElementAttributes(std::map<QString, QString>& attributes) override;
  bool SetElementAttribute(const QString& name, const QString& value) override;
  QString GetElementInnerText() override;
  JSApiCefRect GetElementBounds() override;
};

// A context menu, edited by the host during CEF's context-menu events (CEF's UI thread).
class XJSApiMenuModel : public XJSCefWrapper<CefMenuModel, IJSApiCefMenuModel> {
 public:
  bool IsSubMenu() override;
  bool Clear() override;
  int32_t GetCount() override;
  bool AddSeparator() override;
  bool AddItem(int32_t commandId, const QString& label) override;
  bool AddCheckItem(int32_t commandId, const QString& label) override;
  bool AddRadioItem(int32_t commandId, const QString& label, int32_t groupId) override;
  HRESULT AddSubMenu(int32_t commandId, const QString& label, IJSApiCefMenuModel** out) override;
  bool InsertSeparatorAt(int32_t index) override;
  bool InsertItemAt(int32_t index, int32_t commandId, const QString& label) override;
  bool InsertCheckItemAt(int32_t index, int32_t commandId, const QString& label) override;
  bool InsertRadioItemAt(int32_t index, int32_t commandId, const QString& label, int32_t groupId) override;
  HRESULT InsertSubMenuAt(int32_t index, int32_t commandId, const QString& label, IJSApiCefMenuModel** out) override;
  bool Remove(int32_t commandId) override;
  bool RemoveAt(int32_t index) override;
  int32_t GetIndexOf(int32_t commandId) override;
  int32_t GetCommandIdAt(int32_t index) override;
  bool SetCommandIdAt(int32_t index, int32_t commandId) override;
  QString GetLabel(int32_t commandId) override;
  QString GetLabelAt(int32_t index) override;
  bool SetLabel(int32_t commandId, const QString& label) override;
  bool SetLabelAt(int32_t index, const QString& label) override;
  int32_t GetType(int32_t commandId) override;
  int32_t GetTypeAt(int32_t index) override;
  int32_t GetGroupId(int32_t commandId) override;
  int32_t GetGroupIdAt(int32_t index) override;
  bool SetGroupId(int32_t commandId, int32_t groupId) override;
  bool SetGroupIdAt(int32_t index, int32_t groupId) override;
  HRESULT GetSubMenu(int32_t commandId, IJSApiCefMenuModel** out) override;
  HRESULT GetSubMenuAt(int32_t index, IJSApiCefMenuModel** out) override;
  bool IsVisible(int32_t commandId) override;
  bool IsVisibleAt(int32_t index) override;
  bool SetVisible(int32_t commandId, bool visible) override;
  bool SetVisibleAt(int32_t index, bool visible) override;
  bool IsEnabled(int32_t commandId) override;
  bool IsEnabledAt(int32_t index) override;
  bool SetEnabled(int32_t commandId, bool enabled) override;
  bool SetEnabledAt(int32_t index, bool enabled) override;
  bool IsChecked(int32_t commandId) override;
  bool IsCheckedAt(int32_t index) override;
  bool SetChecked(int32_t commandId, bool checked) override;
  bool SetCheckedAt(int32_t index, bool checked) override;
  bool HasAccelerator(int32_t commandId) override;
  bool HasAcceleratorAt(int32_t index) override;
  bool SetAccelerator(int32_t commandId, int32_t keyCode, bool shiftPressed, bool ctrlPressed,
                      bool altPressed) override;
  bool SetAcceleratorAt(int32_t index, int32_t keyCode, bool shiftPressed, bool ctrlPressed, bool altPressed) override;
  bool RemoveAccelerator(int32_t commandId) override;
  bool RemoveAcceleratorAt(int32_t index) override;
  bool GetAccelerator(int32_t commandId, int32_t* keyCode, bool* shiftPressed, bool* ctrlPressed,
                      bool* altPressed) override;
  bool GetAcceleratorAt(int32_t index, int32_t* keyCode, bool* shiftPressed, bool* ctrlPressed,
                        bool* altPressed) override;
  bool SetColor(int32_t commandId, int32_t colorType, uint32_t color) override;
  bool SetColorAt(int32_t index, int32_t colorType, uint32_t color) override;
  bool GetColor(int32_t commandId, int32_t colorType, uint32_t* color) override;
  bool GetColorAt(int32_t index, int32_t colorType, uint32_t* color) override;
  bool SetFontList(int32_t commandId, const QString& fontList) override;
  bool SetFontListAt(int32_t index, const QString& fontList) override;
};

// The parameters of one context-menu event: CEF's object for that event, read while it lasts.
class XJSContextMenuParams : public XJSCefWrapper<CefContextMenuParams, IJSApiCefContextMenuParams> {
 public:
  int32_t GetXCoord() override;
  int32_t GetYCoord() override;
  int32_t GetTypeFlags() override;
  QString GetLinkUrl() override;
  QString GetUnfilteredLinkUrl() override;
  QString GetSourceUrl() override;
  bool HasImageContents() override;
  QString GetTitleText() override;
  QString GetPageUrl() override;
  QString GetFrameUrl() override;
  QString GetFrameCharset() override;
  int32_t GetMediaType() override;
  int32_t GetMediaStateFlags() override;
  QString GetSelectionText() override;
  QString GetMisspelledWord() override;
  bool GetDictionarySuggestions(std::vector<QString>& suggestions) override;
  bool IsEditable() override;
  bool IsSpellCheckEnabled() override;
  int32_t GetEditStateFlags() override;
  bool IsCustomMenu() override;
  bool IsPepperMenu() override;
};

// What is dragged: CEF's (read-only) in drag events, or writable from the service's CreateDragData.
class XJSDragData : public XJSCefWrapper<CefDragData, IJSApiCefDragData> {
 public:
  HRESULT Clone(IJSApiCefDragData** out) override;
  bool IsReadOnly() override;
  bool IsLink() override;
  bool IsFragment() override;
  bool IsFile() override;
  QString GetLinkURL() override;
  QString GetLinkTitle() override;
  QString GetLinkMetadata() override;
  QString GetFragmentText() override;
  QString GetFragmentHtml() override;
  QString GetFragmentBaseURL() override;
  QString GetFileName() override;
  uint32_t GetFileContents(IJSApiCefStreamWriter* writer) override;
  bool GetFileNames(std::vector<QString>& names) override;
  HRESULT SetLinkURL(const QString& url) override;
  HRESULT SetLinkTitle(const QString& title) override;
  HRESULT SetLinkMetadata(const QString& data) override;
  HRESULT SetFragmentText(const QString& text) override;
  HRESULT SetFragmentHtml(const QString& html) override;
  HRESULT SetFragmentBaseURL(const QString& baseUrl) override;
  HRESULT ResetFileContents() override;
  HRESULT AddFile(const QString& path, const QString& displayName) override;
  HRESULT GetImage(IJSApiCefImage** out) override;
  JSApiCefPoint GetImageHotspot() override;
  bool HasImage() override;
};

// An image with one representation per scale factor: CEF's, from an image download or drag data.
class XJSImage : public XJSCefWrapper<CefImage, IJSApiCefImage> {
 public:
  bool IsEmpty() override;
  bool IsSame(IJSApiCefImage* other) override;
  bool AddBitmap(float scaleFactor, int32_t pixelWidth, int32_t pixelHeight, int32_t colorType, int32_t alphaType,
                 const void* pixelData, uint32_t pixelDataSize) override;
  bool AddPNG(float scaleFactor, const void* pngData, uint32_t pngDataSize) override;
  bool AddJPEG(float scaleFactor, const void* jpegData, uint32_t jpegDataSize) override;
  uint32_t GetWidth() override;
  uint32_t GetHeight() override;
  bool HasRepresentation(float scaleFactor) override;
  bool RemoveRepresentation(float scaleFactor) override;
  bool GetRepresentationInfo(float scaleFactor, float* actualScaleFactor, int32_t* pixelWidth,
                             int32_t* pixelHeight) override;
  HRESULT GetAsBitmap(float scaleFactor, int32_t colorType, int32_t alphaType, int32_t* pixelWidth,
                      int32_t* pixelHeight, IJSApiCefBinaryValue** out) override;
  HRESULT GetAsPNG(float scaleFactor, bool withTransparency, int32_t* pixelWidth, int32_t* pixelHeight,
                   IJSApiCefBinaryValue** out) override;
  HRESULT GetAsJPEG(float scaleFactor, int32_t quality, int32_t* pixelWidth, int32_t* pixelHeight,
                    IJSApiCefBinaryValue** out) override;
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
