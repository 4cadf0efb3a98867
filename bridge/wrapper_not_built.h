// The host-facing methods that are not built yet, per interface: each answers E_NOTIMPL (an HRESULT)
// or an empty value (false, 0, null, an empty string or record) through XJS_NOT_BUILT_METHODS
// (bridge/wrapper_family.h). A method leaves this list when its class defines it; a class whose
// list is empty no longer names it.
//   VAL(result type, name, (parameter types))   HR(name, (parameter types))
#pragma once

#define XJS_NOT_BUILT_IJSApiCefDownloadItem(VAL, HR) \
  VAL(bool, IsValid, ()) \
  VAL(bool, IsInProgress, ()) \
  VAL(bool, IsComplete, ()) \
  VAL(bool, IsCanceled, ()) \
  VAL(int64_t, GetCurrentSpeed, ()) \
  VAL(int32_t, GetPercentComplete, ()) \
  VAL(int64_t, GetTotalBytes, ()) \
  VAL(int64_t, GetReceivedBytes, ()) \
  VAL(JSApiCefTime, GetStartTime, ()) \
  VAL(JSApiCefTime, GetEndTime, ()) \
  VAL(QString, GetFullPath, ()) \
  VAL(uint32_t, GetId, ()) \
  VAL(QString, GetURL, ()) \
  VAL(QString, GetOriginalUrl, ()) \
  VAL(QString, GetSuggestedFileName, ()) \
  VAL(QString, GetContentDisposition, ()) \
  VAL(QString, GetMimeType, ())

#define XJS_NOT_BUILT_IJSApiCefNavigationEntry(VAL, HR) \
  VAL(bool, IsValid, ()) \
  VAL(QString, GetURL, ()) \
  VAL(QString, GetDisplayURL, ()) \
  VAL(QString, GetOriginalURL, ()) \
  VAL(QString, GetTitle, ()) \
  VAL(int32_t, GetTransitionType, ()) \
  VAL(bool, HasPostData, ()) \
  VAL(JSApiCefTime, GetCompletionTime, ()) \
  VAL(int32_t, GetHttpStatusCode, ()) \
  HR(GetSSLStatus, (IJSApiCefSSLStatus**))

#define XJS_NOT_BUILT_IJSApiCefDOMNode(VAL, HR) \
  VAL(int32_t, GetType, ()) \
  VAL(bool, IsText, ()) \
  VAL(bool, IsElement, ()) \
  VAL(bool, IsEditable, ()) \
  VAL(bool, IsFormControlElement, ()) \
  VAL(QString, GetFormControlElementType, ()) \
  VAL(bool, IsSame, (IJSApiCefDOMNode*)) \
  VAL(QString, GetName, ()) \
  VAL(QString, GetValue, ()) \
  VAL(bool, SetValue, (const QString&)) \
  VAL(QString, GetAsMarkup, ()) \
  HR(GetDocument, (IUnknown**)) \
  HR(GetParent, (IJSApiCefDOMNode**)) \
  HR(GetPreviousSibling, (IJSApiCefDOMNode**)) \
  HR(GetNextSibling, (IJSApiCefDOMNode**)) \
  VAL(bool, HasChildren, ()) \
  HR(GetFirstChild, (IJSApiCefDOMNode**)) \
  HR(GetLastChild, (IJSApiCefDOMNode**)) \
  VAL(QString, GetElementTagName, ()) \
  VAL(bool, HasElementAttributes, ()) \
  VAL(bool, HasElementAttribute, (const QString&)) \
  VAL(QString, GetElementAttribute, (const QString&)) \
  HR(GetElementAttributes, (std::map<QString, QString>&)) \
  VAL(bool, SetElementAttribute, (const QString&, const QString&)) \
  VAL(QString, GetElementInnerText, ()) \
  VAL(JSApiCefRect, GetElementBounds, ())

#define XJS_NOT_BUILT_IJSApiCefMenuModel(VAL, HR) \
  VAL(bool, IsSubMenu, ()) \
  VAL(bool, Clear, ()) \
  VAL(int32_t, GetCount, ()) \
  VAL(bool, AddSeparator, ()) \
  VAL(bool, AddItem, (int32_t, const QString&)) \
  VAL(bool, AddCheckItem, (int32_t, const QString&)) \
  VAL(bool, AddRadioItem, (int32_t, const QString&, int32_t)) \
  HR(AddSubMenu, (int32_t, const QString&, IJSApiCefMenuModel**)) \
  VAL(bool, InsertSeparatorAt, (int32_t)) \
  VAL(bool, InsertItemAt, (int32_t, int32_t, const QString&)) \
  VAL(bool, InsertCheckItemAt, (int32_t, int32_t, const QString&)) \
  VAL(bool, InsertRadioItemAt, (int32_t, int32_t, const QString&, int32_t)) \
  HR(InsertSubMenuAt, (int32_t, int32_t, const QString&, IJSApiCefMenuModel**)) \
  VAL(bool, Remove, (int32_t)) \
  VAL(bool, RemoveAt, (int32_t)) \
  VAL(int32_t, GetIndexOf, (int32_t)) \
  VAL(int32_t, GetCommandIdAt, (int32_t)) \
  VAL(bool, SetCommandIdAt, (int32_t, int32_t)) \
  VAL(QString, GetLabel, (int32_t)) \
  VAL(QString, GetLabelAt, (int32_t)) \
  VAL(bool, SetLabel, (int32_t, const QString&)) \
  VAL(bool, SetLabelAt, (int32_t, const QString&)) \
  VAL(int32_t, GetType, (int32_t)) \
  VAL(int32_t, GetTypeAt, (int32_t)) \
  VAL(int32_t, GetGroupId, (int32_t)) \
  VAL(int32_t, GetGroupIdAt, (int32_t)) \
  VAL(bool, SetGroupId, (int32_t, int32_t)) \
  VAL(bool, SetGroupIdAt, (int32_t, int32_t)) \
  HR(GetSubMenu, (int32_t, IJSApiCefMenuModel**)) \
  HR(GetSubMenuAt, (int32_t, IJSApiCefMenuModel**)) \
  VAL(bool, IsVisible, (int32_t)) \
  VAL(bool, IsVisibleAt, (int32_t)) \
  VAL(bool, SetVisible, (int32_t, bool)) \
  VAL(bool, SetVisibleAt, (int32_t, bool)) \
  VAL(bool, IsEnabled, (int32_t)) \
  VAL(bool, IsEnabledAt, (int32_t)) \
  VAL(bool, SetEnabled, (int32_t, bool)) \
  VAL(bool, SetEnabledAt, (int32_t, bool)) \
  VAL(bool, IsChecked, (int32_t)) \
  VAL(bool, IsCheckedAt, (int32_t)) \
  VAL(bool, SetChecked, (int32_t, bool)) \
  VAL(bool, SetCheckedAt, (int32_t, bool)) \
  VAL(bool, HasAccelerator, (int32_t)) \
  VAL(bool, HasAcceleratorAt, (int32_t)) \
  VAL(bool, SetAccelerator, (int32_t, int32_t, bool, bool, bool)) \
  VAL(bool, SetAcceleratorAt, (int32_t, int32_t, bool, bool, bool)) \
  VAL(bool, RemoveAccelerator, (int32_t)) \
  VAL(bool, RemoveAcceleratorAt, (int32_t)) \
  VAL(bool, GetAccelerator, (int32_t, int32_t*, bool*, bool*, bool*)) \
  VAL(bool, GetAcceleratorAt, (int32_t, int32_t*, bool*, bool*, bool*)) \
  VAL(bool, SetColor, (int32_t, int32_t, uint32_t)) \
  VAL(bool, SetColorAt, (int32_t, int32_t, uint32_t)) \
  VAL(bool, GetColor, (int32_t, int32_t, uint32_t*)) \
  VAL(bool, GetColorAt, (int32_t, int32_t, uint32_t*)) \
  VAL(bool, SetFontList, (int32_t, const QString&)) \
  VAL(bool, SetFontListAt, (int32_t, const QString&))

#define XJS_NOT_BUILT_IJSApiCefContextMenuParams(VAL, HR) \
  VAL(int32_t, GetXCoord, ()) \
  VAL(int32_t, GetYCoord, ()) \
  VAL(int32_t, GetTypeFlags, ()) \
  VAL(QString, GetLinkUrl, ()) \
  VAL(QString, GetUnfilteredLinkUrl, ()) \
  VAL(QString, GetSourceUrl, ()) \
  VAL(bool, HasImageContents, ()) \
  VAL(QString, GetTitleText, ()) \
  VAL(QString, GetPageUrl, ()) \
  VAL(QString, GetFrameUrl, ()) \
  VAL(QString, GetFrameCharset, ()) \
  VAL(int32_t, GetMediaType, ()) \
  VAL(int32_t, GetMediaStateFlags, ()) \
  VAL(QString, GetSelectionText, ()) \
  VAL(QString, GetMisspelledWord, ()) \
  VAL(bool, GetDictionarySuggestions, (std::vector<QString>&)) \
  VAL(bool, IsEditable, ()) \
  VAL(bool, IsSpellCheckEnabled, ()) \
  VAL(int32_t, GetEditStateFlags, ()) \
  VAL(bool, IsCustomMenu, ()) \
  VAL(bool, IsPepperMenu, ())

#define XJS_NOT_BUILT_IJSApiCefDragData(VAL, HR) \
  HR(Clone, (IJSApiCefDragData**)) \
  VAL(bool, IsReadOnly, ()) \
  VAL(bool, IsLink, ()) \
  VAL(bool, IsFragment, ()) \
  VAL(bool, IsFile, ()) \
  VAL(QString, GetLinkURL, ()) \
  VAL(QString, GetLinkTitle, ()) \
  VAL(QString, GetLinkMetadata, ()) \
  VAL(QString, GetFragmentText, ()) \
  VAL(QString, GetFragmentHtml, ()) \
  VAL(QString, GetFragmentBaseURL, ()) \
  VAL(QString, GetFileName, ()) \
  VAL(uint32_t, GetFileContents, (IJSApiCefStreamWriter*)) \
  VAL(bool, GetFileNames, (std::vector<QString>&)) \
  HR(SetLinkURL, (const QString&)) \
  HR(SetLinkTitle, (const QString&)) \
  HR(SetLinkMetadata, (const QString&)) \
  HR(SetFragmentText, (const QString&)) \
  HR(SetFragmentHtml, (const QString&)) \
  HR(SetFragmentBaseURL, (const QString&)) \
  HR(ResetFileContents, ()) \
  HR(AddFile, (const QString&, const QString&)) \
  HR(GetImage, (IJSApiCefImage**)) \
  VAL(JSApiCefPoint, GetImageHotspot, ()) \
  VAL(bool, HasImage, ())

#define XJS_NOT_BUILT_IJSApiCefImage(VAL, HR) \
  VAL(bool, IsEmpty, ()) \
  VAL(bool, IsSame, (IJSApiCefImage*)) \
  VAL(bool, AddBitmap, (float, int32_t, int32_t, int32_t, int32_t, const void*, uint32_t)) \
  VAL(bool, AddPNG, (float, const void*, uint32_t)) \
  VAL(bool, AddJPEG, (float, const void*, uint32_t)) \
  VAL(uint32_t, GetWidth, ()) \
  VAL(uint32_t, GetHeight, ()) \
  VAL(bool, HasRepresentation, (float)) \
  VAL(bool, RemoveRepresentation, (float)) \
  VAL(bool, GetRepresentationInfo, (float, float*, int32_t*, int32_t*)) \
  HR(GetAsBitmap, (float, int32_t, int32_t, int32_t*, int32_t*, IJSApiCefBinaryValue**)) \
  HR(GetAsPNG, (float, bool, int32_t*, int32_t*, IJSApiCefBinaryValue**)) \
  HR(GetAsJPEG, (float, int32_t, int32_t*, int32_t*, IJSApiCefBinaryValue**))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterBrowserSide(VAL, HR) \
  VAL(bool, AddHandler, (IJSApiCefMessageRouterBrowserSideHandler*, bool)) \
  VAL(bool, RemoveHandler, (IJSApiCefMessageRouterBrowserSideHandler*)) \
  HR(CancelPending, (IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)) \
  VAL(int32_t, GetPendingCount, (IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)) \
  HR(OnBeforeClose, (IJSApiCefBrowser*)) \
  HR(OnRenderProcessTerminated, (IJSApiCefBrowser*)) \
  HR(OnBeforeBrowse, (IJSApiCefBrowser*, IJSApiCefFrame*)) \
  VAL(bool, OnProcessMessageReceived, (IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterBrowserSideCallback(VAL, HR) \
  HR(Success, (const QString&)) \
  HR(Failure, (int32_t, const QString&))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterRendererSide(VAL, HR) \
  VAL(int32_t, GetContextCount, (IJSApiCefBrowser*, IJSApiCefV8Context*)) \
  HR(OnContextCreated, (IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)) \
  HR(OnContextReleased, (IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)) \
  VAL(bool, OnProcessMessageReceived, (IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))
