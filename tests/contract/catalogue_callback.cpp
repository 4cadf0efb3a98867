// Catalogue of bridge/callback_api.h.
#include "interface_catalogue.h"

#include "bridge/callback_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefAuthCallback, "11AB7236-FBB9-46B7-92D9-CEBA08095D60",
    SLOT(IJSApiCefAuthCallback, Continue, HRESULT(const QString&, const QString&)),
    SLOT(IJSApiCefAuthCallback, Cancel, HRESULT())),

  INTERNAL_INTERFACE(IXJSCefAuthCallback, CefAuthCallback, "3145ED25-DA93-41DD-8328-65AF53D55EE0"),

  INTERFACE_WITH_IID(IJSApiCefBeforeDownloadCallback, "DAC915AC-AD62-46CF-B039-A11985C732BC",
    SLOT(IJSApiCefBeforeDownloadCallback, Continue, HRESULT(const QString&, bool))),

  INTERNAL_INTERFACE(IXJSCefBeforeDownloadCallback, CefBeforeDownloadCallback, "6B2DF496-F65B-44C7-B6B8-C5D2EA1FABEC"),

  INTERFACE_WITH_IID(IJSApiCefCallback, "699EA88B-A96E-45A9-B4D2-3B273D44079F",
    SLOT(IJSApiCefCallback, Continue, HRESULT()),
    SLOT(IJSApiCefCallback, Cancel, HRESULT())),

  INTERNAL_INTERFACE(IXJSCefCallback, CefCallback, "3DF0D845-B7EF-451C-B282-96794893FD8D"),

  INTERFACE_WITH_IID(IJSApiCefDownloadItemCallback, "65DD29FA-C485-46C4-9EAF-78908E62CAFA",
    SLOT(IJSApiCefDownloadItemCallback, Cancel, HRESULT()),
    SLOT(IJSApiCefDownloadItemCallback, Pause, HRESULT()),
    SLOT(IJSApiCefDownloadItemCallback, Resume, HRESULT())),

  INTERNAL_INTERFACE(IXJSCefDownloadItemCallback, CefDownloadItemCallback, "2E1DD13C-C886-4493-8555-9C3A165BE711"),

  INTERFACE_WITH_IID(IJSApiCefFileDialogCallback, "FD9624CA-A142-42C1-9FB7-87712BAD0FFB",
    SLOT(IJSApiCefFileDialogCallback, Continue, HRESULT(int32_t, const std::vector<QString>&)),
    SLOT(IJSApiCefFileDialogCallback, Cancel, HRESULT())),

  INTERNAL_INTERFACE(IXJSCefFileDialogCallback, CefFileDialogCallback, "52A9CD88-302A-4831-A9B9-F11E0517676A"),

  INTERFACE_WITH_IID(IJSApiCefJSDialogCallback, "5D66B898-8D9F-4CEA-80BC-D3D763296B1D",
    SLOT(IJSApiCefJSDialogCallback, Continue, HRESULT(bool, const QString&))),

  INTERNAL_INTERFACE(IXJSCefJSDialogCallback, CefJSDialogCallback, "0F3AE6CF-3775-462E-A76F-A775CD94A699"),

  INTERFACE_WITH_IID(IJSApiCefMediaAccessCallback, "2CED4950-13C0-4B50-96FA-54E77D7D95F1",
    SLOT(IJSApiCefMediaAccessCallback, Continue, HRESULT(uint32_t))),

  INTERNAL_INTERFACE(IXJSCefMediaAccessCallback, CefMediaAccessCallback, "12AB2E01-94DB-4E08-818F-AA4ACB7F3309"),

  INTERFACE_WITH_IID(IJSApiCefRequestCallback, "3162FC73-0EB1-4DCA-9711-FE27ED0E20F3",
    SLOT(IJSApiCefRequestCallback, Continue, HRESULT(bool)),
    SLOT(IJSApiCefRequestCallback, Cancel, HRESULT())),

  INTERNAL_INTERFACE(IXJSCefRequestCallback, CefRequestCallback, "20F5123E-764F-4186-A20D-4AC60D6BD161"),

  INTERFACE_WITH_IID(IJSApiCefResourceReadCallback, "05869B9A-5D37-4CDC-8758-E67CB77920BB",
    SLOT(IJSApiCefResourceReadCallback, Continue, HRESULT(int32_t))),

  INTERNAL_INTERFACE(IXJSCefResourceReadCallback, CefResourceReadCallback, "FE605CED-4FD5-45B5-97AA-7D45F5F6BBA8"),

  INTERFACE_WITH_IID(IJSApiCefResourceSkipCallback, "D548CBBC-4D08-4DD5-B65A-6BE991BC5B2C",
    SLOT(IJSApiCefResourceSkipCallback, Continue, HRESULT(int64_t))),

  INTERNAL_INTERFACE(IXJSCefResourceSkipCallback, CefResourceSkipCallback, "D5282002-7EE7-47A7-91BA-0D70E8BEF2B8"),

  INTERFACE_WITH_IID(IJSApiCefRunContextMenuCallback, "ACC58B6B-CFB9-4242-AEFF-801984AF10F4",
    SLOT(IJSApiCefRunContextMenuCallback, Continue, HRESULT(int32_t, int32_t)),
    SLOT(IJSApiCefRunContextMenuCallback, Cancel, HRESULT())),

  INTERNAL_INTERFACE(IXJSCefRunContextMenuCallback, CefRunContextMenuCallback, "F619436D-A750-4E88-87DC-87A5817DE1FC"),

  INTERFACE_WITHOUT_IID(IJSApiCefCompletionCallback,
    SLOT(IJSApiCefCompletionCallback, OnComplete, HRESULT())),

  INTERFACE_WITHOUT_IID(IJSApiCefDeleteCookiesCallback,
    SLOT(IJSApiCefDeleteCookiesCallback, OnComplete, HRESULT(int32_t))),

  INTERFACE_WITHOUT_IID(IJSApiCefSetCookieCallback,
    SLOT(IJSApiCefSetCookieCallback, OnComplete, HRESULT(bool))),

  INTERFACE_WITHOUT_IID(IJSApiCefDownloadImageCallback,
    SLOT(IJSApiCefDownloadImageCallback, OnDownloadImageFinished, HRESULT(const QString&, int32_t, IJSApiCefImage*))),

  INTERFACE_WITHOUT_IID(IJSApiCefPdfPrintCallback,
    SLOT(IJSApiCefPdfPrintCallback, OnPdfPrintFinished, HRESULT(const QString&, bool))),

  INTERFACE_WITHOUT_IID(IJSApiCefResolveCallback,
    SLOT(IJSApiCefResolveCallback, OnResolveCompleted, HRESULT(int32_t, const std::vector<QString>&))),

  INTERFACE_WITHOUT_IID(IJSApiCefRunFileDialogCallback,
    SLOT(IJSApiCefRunFileDialogCallback, OnFileDialogDismissed, HRESULT(int32_t, const std::vector<QString>&))),

  INTERFACE_WITHOUT_IID(IJSApiCefV8ArrayBufferReleaseCallback,
    SLOT(IJSApiCefV8ArrayBufferReleaseCallback, ReleaseBuffer, HRESULT(void*))));

