// Page and process objects as the host sees them: DOM nodes, context menus and their parameters,
// drag data, images and command lines.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"
#include "jsapi_records.h"

// A DOM node in the render process: CEF's 26 methods in CEF's order; GetDocument is a stub.
struct IJSApiCefDOMNode : public IUnknown {
  virtual int32_t GetType() = 0;
  virtual bool IsText() = 0;
  virtual bool IsElement() = 0;
  virtual bool IsEditable() = 0;
  virtual bool IsFormControlElement() = 0;
  virtual QString GetFormControlElementType() = 0;
  virtual bool IsSame(IJSApiCefDOMNode* other) = 0;
  virtual QString GetName() = 0;
  virtual QString GetValue() = 0;
  virtual bool SetValue(const QString& value) = 0;
  virtual QString GetAsMarkup() = 0;
  // Writes nothing: the document is not offered. An opaque out-pointer, IUnknown** as everywhere.
  virtual HRESULT GetDocument(IUnknown** out) = 0;
  virtual HRESULT GetParent(IJSApiCefDOMNode** out) = 0;
  virtual HRESULT GetPreviousSibling(IJSApiCefDOMNode** out) = 0;
  virtual HRESULT GetNextSibling(IJSApiCefDOMNode** out) = 0;
  virtual bool HasChildren() = 0;
  virtual HRESULT GetFirstChild(IJSApiCefDOMNode** out) = 0;
  virtual HRESULT GetLastChild(IJSApiCefDOMNode** out) = 0;
  virtual QString GetElementTagName() = 0;
  virtual bool HasElementAttributes() = 0;
  virtual bool HasElementAttribute(const QString& name) = 0;
  virtual QString GetElementAttribute(const QString& name) = 0;
  // Inserts or replaces each attribute; other entries stay.
  virtual HRESULT GetElementAttributes(std::map<QString, QString>& attributes) = 0;
  virtual bool SetElementAttribute(const QString& name, const QString& value) = 0;
  virtual QString GetElementInnerText() = 0;
  virtual JSApiCefRect GetElementBounds() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefDOMNode, "F2A416D7-B2AD-423E-963D-99B8CD7970FC");

// A context menu: CEF's 56 menu-model methods in CEF's order. Colours are CEF's ARGB; the
// accelerator and colour getters write the host's variables.
struct IJSApiCefMenuModel : public IUnknown {
  virtual bool IsSubMenu() = 0;
  virtual bool Clear() = 0;
  virtual int32_t GetCount() = 0;
  virtual bool AddSeparator() = 0;
  virtual bool AddItem(int32_t commandId, const QString& label) = 0;
  virtual bool AddCheckItem(int32_t commandId, const QString& label) = 0;
  virtual bool AddRadioItem(int32_t commandId, const QString& label, int32_t groupId) = 0;
  virtual HRESULT AddSubMenu(int32_t commandId, const QString& label, IJSApiCefMenuModel** out) = 0;
  virtual bool InsertSeparatorAt(int32_t index) = 0;
  virtual bool InsertItemAt(int32_t index, int32_t commandId, const QString& label) = 0;
  virtual bool InsertCheckItemAt(int32_t index, int32_t commandId, const QString& label) = 0;
  virtual bool InsertRadioItemAt(int32_t index, int32_t commandId, const QString& label, int32_t groupId) = 0;
  virtual HRESULT InsertSubMenuAt(int32_t index, int32_t commandId, const QString& label,
                                  IJSApiCefMenuModel** out) = 0;
  virtual bool Remove(int32_t commandId) = 0;
  virtual bool RemoveAt(int32_t index) = 0;
  virtual int32_t GetIndexOf(int32_t commandId) = 0;
  virtual int32_t GetCommandIdAt(int32_t index) = 0;
  virtual bool SetCommandIdAt(int32_t index, int32_t commandId) = 0;
  virtual QString GetLabel(int32_t commandId) = 0;
  virtual QString GetLabelAt(int32_t index) = 0;
  virtual bool SetLabel(int32_t commandId, const QString& label) = 0;
  virtual bool SetLabelAt(int32_t index, const QString& label) = 0;
  virtual int32_t GetType(int32_t commandId) = 0;
  virtual int32_t GetTypeAt(int32_t index) = 0;
  virtual int32_t GetGroupId(int32_t commandId) = 0;
  virtual int32_t GetGroupIdAt(int32_t index) = 0;
  virtual bool SetGroupId(int32_t commandId, int32_t groupId) = 0;
  virtual bool SetGroupIdAt(int32_t index, int32_t groupId) = 0;
  virtual HRESULT GetSubMenu(int32_t commandId, IJSApiCefMenuModel** out) = 0;
  virtual HRESULT GetSubMenuAt(int32_t index, IJSApiCefMenuModel** out) = 0;
  virtual bool IsVisible(int32_t commandId) = 0;
  virtual bool IsVisibleAt(int32_t index) = 0;
  virtual bool SetVisible(int32_t commandId, bool visible) = 0;
  virtual bool SetVisibleAt(int32_t index, bool visible) = 0;
  virtual bool IsEnabled(int32_t commandId) = 0;
  virtual bool IsEnabledAt(int32_t index) = 0;
  virtual bool SetEnabled(int32_t commandId, bool enabled) = 0;
  virtual bool SetEnabledAt(int32_t index, bool enabled) = 0;
  virtual bool IsChecked(int32_t commandId) = 0;
  virtual bool IsCheckedAt(int32_t index) = 0;
  virtual bool SetChecked(int32_t commandId, bool checked) = 0;
  virtual bool SetCheckedAt(int32_t index, bool checked) = 0;
  virtual bool HasAccelerator(int32_t commandId) = 0;
  virtual bool HasAcceleratorAt(int32_t index) = 0;
  virtual bool SetAccelerator(int32_t commandId, int32_t keyCode, bool shiftPressed, bool ctrlPressed,
                              bool altPressed) = 0;
  virtual bool SetAcceleratorAt(int32_t index, int32_t keyCode, bool shiftPressed, bool ctrlPressed,
                                bool altPressed) = 0;
  virtual bool RemoveAccelerator(int32_t commandId) = 0;
  virtual bool RemoveAcceleratorAt(int32_t index) = 0;
  virtual bool GetAccelerator(int32_t commandId, int32_t* keyCode, bool* shiftPressed, bool* ctrlPressed,
                              bool* altPressed) = 0;
  virtual bool GetAcceleratorAt(int32_t index, int32_t* keyCode, bool* shiftPressed, bool* ctrlPressed,
                                bool* altPressed) = 0;
  virtual bool SetColor(int32_t commandId, int32_t colorType, uint32_t color) = 0;
  virtual bool SetColorAt(int32_t index, int32_t colorType, uint32_t color) = 0;
  virtual bool GetColor(int32_t commandId, int32_t colorType, uint32_t* color) = 0;
  virtual bool GetColorAt(int32_t index, int32_t colorType, uint32_t* color) = 0;
  virtual bool SetFontList(int32_t commandId, const QString& fontList) = 0;
  virtual bool SetFontListAt(int32_t index, const QString& fontList) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefMenuModel, "7B32CC83-7878-4A24-9BD0-9ECB10AEB9E4");

// The parameters of a context menu: CEF's methods in CEF's order, then the place of an older
// release's IsPepperMenu (always false).
struct IJSApiCefContextMenuParams : public IUnknown {
  virtual int32_t GetXCoord() = 0;
  virtual int32_t GetYCoord() = 0;
  virtual int32_t GetTypeFlags() = 0;
  virtual QString GetLinkUrl() = 0;
  virtual QString GetUnfilteredLinkUrl() = 0;
  virtual QString GetSourceUrl() = 0;
  virtual bool HasImageContents() = 0;
  virtual QString GetTitleText() = 0;
  virtual QString GetPageUrl() = 0;
  virtual QString GetFrameUrl() = 0;
  virtual QString GetFrameCharset() = 0;
  virtual int32_t GetMediaType() = 0;
  virtual int32_t GetMediaStateFlags() = 0;
  virtual QString GetSelectionText() = 0;
  virtual QString GetMisspelledWord() = 0;
  // Appends; the list is not cleared first.
  virtual bool GetDictionarySuggestions(std::vector<QString>& suggestions) = 0;
  virtual bool IsEditable() = 0;
  virtual bool IsSpellCheckEnabled() = 0;
  virtual int32_t GetEditStateFlags() = 0;
  virtual bool IsCustomMenu() = 0;
  virtual bool IsPepperMenu() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefContextMenuParams, "9949BB0D-3D08-4534-8FB9-40D6DC15DFDB");

// Drag data: CEF's methods in CEF's order without ClearFilenames.
struct IJSApiCefDragData : public IUnknown {
  virtual HRESULT Clone(IJSApiCefDragData** out) = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsLink() = 0;
  virtual bool IsFragment() = 0;
  virtual bool IsFile() = 0;
  virtual QString GetLinkURL() = 0;
  virtual QString GetLinkTitle() = 0;
  virtual QString GetLinkMetadata() = 0;
  virtual QString GetFragmentText() = 0;
  virtual QString GetFragmentHtml() = 0;
  virtual QString GetFragmentBaseURL() = 0;
  virtual QString GetFileName() = 0;
  virtual uint32_t GetFileContents(IJSApiCefStreamWriter* writer) = 0;
  // CEF starts from the list's entries; its whole resulting list is appended after them.
  virtual bool GetFileNames(std::vector<QString>& names) = 0;
  virtual HRESULT SetLinkURL(const QString& url) = 0;
  virtual HRESULT SetLinkTitle(const QString& title) = 0;
  virtual HRESULT SetLinkMetadata(const QString& data) = 0;
  virtual HRESULT SetFragmentText(const QString& text) = 0;
  virtual HRESULT SetFragmentHtml(const QString& html) = 0;
  virtual HRESULT SetFragmentBaseURL(const QString& baseUrl) = 0;
  virtual HRESULT ResetFileContents() = 0;
  virtual HRESULT AddFile(const QString& path, const QString& displayName) = 0;
  virtual HRESULT GetImage(IJSApiCefImage** out) = 0;
  virtual JSApiCefPoint GetImageHotspot() = 0;
  virtual bool HasImage() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefDragData, "013359C7-394D-4AF1-AFD6-2A20A9482D92");

// An image, in CEF's order; scale factors are 32-bit floats.
struct IJSApiCefImage : public IUnknown {
  virtual bool IsEmpty() = 0;
  virtual bool IsSame(IJSApiCefImage* other) = 0;
  virtual bool AddBitmap(float scaleFactor, int32_t pixelWidth, int32_t pixelHeight, int32_t colorType,
                         int32_t alphaType, const void* pixelData, uint32_t pixelDataSize) = 0;
  virtual bool AddPNG(float scaleFactor, const void* pngData, uint32_t pngDataSize) = 0;
  virtual bool AddJPEG(float scaleFactor, const void* jpegData, uint32_t jpegDataSize) = 0;
  virtual uint32_t GetWidth() = 0;
  virtual uint32_t GetHeight() = 0;
  virtual bool HasRepresentation(float scaleFactor) = 0;
  virtual bool RemoveRepresentation(float scaleFactor) = 0;
  virtual bool GetRepresentationInfo(float scaleFactor, float* actualScaleFactor, int32_t* pixelWidth,
                                     int32_t* pixelHeight) = 0;
  virtual HRESULT GetAsBitmap(float scaleFactor, int32_t colorType, int32_t alphaType, int32_t* pixelWidth,
                              int32_t* pixelHeight, IJSApiCefBinaryValue** out) = 0;
  virtual HRESULT GetAsPNG(float scaleFactor, bool withTransparency, int32_t* pixelWidth, int32_t* pixelHeight,
                           IJSApiCefBinaryValue** out) = 0;
  virtual HRESULT GetAsJPEG(float scaleFactor, int32_t quality, int32_t* pixelWidth, int32_t* pixelHeight,
                            IJSApiCefBinaryValue** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefImage, "5B38AD53-4D3C-41E5-94EB-052DDA47E665");

// A command line: CEF's 20 methods in CEF's order. Lists are appended to, maps inserted into.
struct IJSApiCefCommandLine : public IUnknown {
  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  // Always writes a wrapper.
  virtual HRESULT Copy(IJSApiCefCommandLine** out) = 0;
  virtual HRESULT InitFromArgv(int32_t argc, const char* const* argv) = 0;
  virtual HRESULT InitFromString(const QString& commandLine) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT GetArgv(std::vector<QString>& argv) = 0;
  virtual QString GetCommandLineString() = 0;
  virtual QString GetProgram() = 0;
  virtual HRESULT SetProgram(const QString& program) = 0;
  virtual bool HasSwitches() = 0;
  virtual bool HasSwitch(const QString& name) = 0;
  virtual QString GetSwitchValue(const QString& name) = 0;
  virtual HRESULT GetSwitches(std::map<QString, QString>& switches) = 0;
  virtual HRESULT AppendSwitch(const QString& name) = 0;
  virtual HRESULT AppendSwitchWithValue(const QString& name, const QString& value) = 0;
  virtual bool HasArguments() = 0;
  virtual HRESULT GetArguments(std::vector<QString>& arguments) = 0;
  virtual HRESULT AppendArgument(const QString& argument) = 0;
  virtual HRESULT PrependWrapper(const QString& wrapper) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefCommandLine, "B89C6617-10BC-447F-97B3-950AB85D3513");
