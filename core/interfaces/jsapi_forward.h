// Forward declarations of every interface and record that crosses between frameport and its host,
// so that a header can name a type without pulling in its declaration.
#pragma once

// IUnknown-based interfaces implemented by the library.
struct IJSApiCefService;
struct IJSApiCefServiceEx;
struct IJSApiBrowserSideCefService;
struct IJSApiRenderMessageService;
struct IJSApiCefDeleteOnThread;
struct IJSApiCefAccountHandler;
struct IJSApiLock;

// Implemented by the suite's IPC module.
struct IJSApiIpcBrowserServiceMgr;

// Host-facing interfaces of the wrapped CEF objects.
struct IJSApiCefBinaryValue;
struct IJSApiCefDictionaryValue;
struct IJSApiCefListValue;
struct IJSApiCefValue;
struct IJSApiCefV8Value;
struct IJSApiCefV8Context;
struct IJSApiCefV8Exception;
struct IJSApiCefV8StackTrace;
struct IJSApiCefV8StackFrame;
struct IJSApiCefDownloadItem;
struct IJSApiCefBrowser;
struct IJSApiCefBrowserHost;
struct IJSApiCefBrowserHostEx;
struct IJSApiCefFrame;
struct IJSApiCefNavigationEntry;
struct IJSApiCefDOMNode;
struct IJSApiCefMenuModel;
struct IJSApiCefCommandLine;
struct IJSApiCefTaskRunner;
struct IJSApiCefRequest;
struct IJSApiCefPostData;
struct IJSApiCefPostDataElement;
struct IJSApiCefResponse;
struct IJSApiCefSSLInfo;
struct IJSApiCefSSLStatus;
struct IJSApiCefX509Certificate;
struct IJSApiCefX509CertPrincipal;
struct IJSApiCefRequestContext;
struct IJSApiCefCookieManager;
struct IJSApiCefAuthCallback;
struct IJSApiCefBeforeDownloadCallback;
struct IJSApiCefCallback;
struct IJSApiCefDownloadItemCallback;
struct IJSApiCefFileDialogCallback;
struct IJSApiCefJSDialogCallback;
struct IJSApiCefMediaAccessCallback;
struct IJSApiCefRequestCallback;
struct IJSApiCefResourceReadCallback;
struct IJSApiCefResourceSkipCallback;
struct IJSApiCefRunContextMenuCallback;
struct IJSApiCefResourceHandler;  // also implemented by the host
struct IJSApiCefStreamReader;
struct IJSApiCefStreamWriter;
struct IJSApiCefContextMenuParams;
struct IJSApiCefDragData;
struct IJSApiCefImage;
struct IJSApiCefMessageRouterBrowserSide;
struct IJSApiCefMessageRouterBrowserSideCallback;
struct IJSApiCefMessageRouterRendererSide;
struct IJSApiCefProcessMessage;

// Interfaces implemented by the host.
struct IJSApiCefApp;
struct IJSApiCefBrowserProcessHandler;
struct IJSApiCefRenderProcessHandler;
struct IJSApiCefLoadHandler;
struct IJSApiCefClient;
struct IJSApiCefSchemeRegistrar;  // implemented by the library, not IUnknown-based
struct IJSApiCefTask;
struct IJSApiCefV8Handler;
struct IJSApiCefV8InterceptorEx;
struct IJSApiCefV8ArrayBufferReleaseCallback;
struct IJSApiCefCompletionCallback;
struct IJSApiCefDeleteCookiesCallback;
struct IJSApiCefSetCookieCallback;
struct IJSApiCefCookieVisitor;
struct IJSApiCefCookieAccessFilter;
struct IJSApiCefStringVisitor;
struct IJSApiCefNavigationEntryVisitor;
struct IJSApiCefPdfPrintCallback;
struct IJSApiCefDownloadImageCallback;
struct IJSApiCefRunFileDialogCallback;
struct IJSApiCefResolveCallback;
struct IJSApiCefRequestContextHandler;
struct IJSApiCefSchemeHandlerFactory;
struct IJSApiCefResponseFilter;
struct IJSApiCefResourceRequestHandler;
struct IJSApiCefReadHandler;
struct IJSApiCefWriteHandler;
struct IJSApiCefMessageRouterBrowserSideHandler;

// Host objects probed inside render init data.
struct IJSApiRenderInitList;
struct IJSApiRenderInitHandle;
struct IJSApiRenderInitRecord;
struct IJSApiRenderInitLink;

// Host records.
struct JSApiCefSettings;
struct JSApiCefBrowserSettings;
struct JSApiCefRequestContextSettings;
struct JSApiCefWindowInfo;
struct JSApiCefMainArgs;
struct JSApiCefPdfPrintSettings;
struct JSApiCefKeyEvent;
struct JSApiCefMouseEvent;
struct JSApiCefTouchEvent;
struct JSApiCefScreenInfo;
struct JSApiCefPopupFeatures;
struct JSApiCefRect;
struct JSApiCefPoint;
struct JSApiCefSize;
struct JSApiCefRange;
struct JSApiCefDraggableRegion;
struct JSApiCefCompositionUnderline;
struct JSApiCefTime;
struct JSApiCefCursorInfo;
struct JSApiCefMessageRouterConfig;
struct JSApiCefCookie;
struct JSApiVariant;
struct JSApiRenderInitData;
struct JSApiRenderInitState;
struct JSApiCefStringUtf16;

// The Windows message record that keyboard events carry.
struct tagMSG;
