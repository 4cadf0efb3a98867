// Request contexts: their cookie storage (shared by contexts made to share it), preferences with
// the defaults CEF registers, and the scheme handler factories registered with them. There is no
// network: nothing resolves, connections and caches have nothing to clear.
#include <map>
#include <memory>
#include <mutex>

#include "include/cef_request_context.h"
#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_cookies.h"
#include "runtime/runtime_core.h"

namespace fpcef {
namespace {

// Preferences of one storage: registered defaults and what was set.
struct Preferences {
  std::mutex mutex;
  std::map<std::string, CefRefPtr<CefValue>> defaults;
  std::map<std::string, CefRefPtr<CefValue>> values;
};

std::shared_ptr<Preferences> createPreferences() {
  auto p = std::make_shared<Preferences>();
  CefRefPtr<CefValue> proxy = CreateValue();
  CefRefPtr<CefDictionaryValue> mode = CreateDictionary();
  mode->SetString("mode", "system");
  proxy->SetDictionary(mode);
  p->defaults["proxy"] = proxy;
  CefRefPtr<CefValue> languages = CreateValue();
  languages->SetString("en-US,en");
  p->defaults["intl.accept_languages"] = languages;
  CefRefPtr<CefValue> spelling = CreateValue();
  spelling->SetBool(true);
  p->defaults["browser.enable_spellchecking"] = spelling;
  CefRefPtr<CefValue> dictionaries = CreateValue();
  dictionaries->SetList(CreateList());
  p->defaults["spellcheck.dictionaries"] = dictionaries;
  return p;
}

class RequestContext : public CefRequestContext {
 public:
  RequestContext(bool global, const CefString& cache_path, CefRefPtr<CefRequestContextHandler> handler,
                 std::shared_ptr<CookieStore> storage, std::shared_ptr<Preferences> prefs)
      : global_(global), cache_path_(cache_path), handler_(handler), storage_(std::move(storage)),
        prefs_(std::move(prefs)) {}
  bool IsSame(CefRefPtr<CefRequestContext> other) override { return other.get() == this; }
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override {
    auto* o = dynamic_cast<RequestContext*>(other.get());
    return o && o->storage_ == storage_;
  }
  bool IsGlobal() override { return global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override { return cache_path_; }
  CefRefPtr<CefCookieManager> GetCookieManager(CefRefPtr<CefCompletionCallback> callback) override {
    // The store is ready at once; the callback still comes later, on TID_UI.
    if (callback) PostFunction(TID_UI, [callback] { callback->OnComplete(); });
    return CookieManagerFor(storage_);
  }
  bool RegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                    CefRefPtr<CefSchemeHandlerFactory> factory) override {
    std::lock_guard<std::mutex> lock(mutex_);
    factories_[scheme.ToString() + "://" + domain.ToString()] = factory;
    return !scheme.empty();
  }
  bool ClearSchemeHandlerFactories() override {
    std::map<std::string, CefRefPtr<CefSchemeHandlerFactory>> old;
    std::lock_guard<std::mutex> lock(mutex_);
    old.swap(factories_);
    return true;
  }
  bool HasPreference(const CefString& name) override {
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    return prefs_->defaults.count(name.ToString()) > 0;
  }
  CefRefPtr<CefValue> GetPreference(const CefString& name) override {
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    const std::string key = name.ToString();
    auto set = prefs_->values.find(key);
    if (set != prefs_->values.end()) return set->second->Copy();
    auto def = prefs_->defaults.find(key);
    return def == prefs_->defaults.end() ? nullptr : def->second->Copy();
  }
  CefRefPtr<CefDictionaryValue> GetAllPreferences(bool include_defaults) override {
    CefRefPtr<CefDictionaryValue> all = CreateDictionary();
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    for (auto& entry : prefs_->defaults) {
      auto set = prefs_->values.find(entry.first);
      if (set != prefs_->values.end()) {
        putDotted(all, entry.first, set->second->Copy());
      } else if (include_defaults) {
        putDotted(all, entry.first, entry.second->Copy());
      }
    }
    return all;
  }
  bool CanSetPreference(const CefString& name) override { return HasPreference(name); }
  bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) override {
    if (!CurrentlyOn(TID_UI)) {
      error = "Called on the wrong thread";
      return false;
    }
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    const std::string key = name.ToString();
    auto def = prefs_->defaults.find(key);
    if (def == prefs_->defaults.end()) {
      error = "Trying to modify an unregistered preference: " + key;
      return false;
    }
    if (!value || !value->IsValid()) {
      prefs_->values.erase(key);
      return true;
    }
    if (value->GetType() != def->second->GetType()) {
      error = "Trying to set a preference of the wrong type: " + key;
      return false;
    }
    prefs_->values[key] = value->Copy();
    return true;
  }
  void ClearCertificateExceptions(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void ClearHttpAuthCredentials(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void ResolveHost(const CefString&, CefRefPtr<CefResolveCallback> callback) override {
    // There is no network here: no name resolves.
    if (callback)
      PostFunction(TID_UI, [callback] { callback->OnResolveCompleted(ERR_NAME_NOT_RESOLVED, std::vector<CefString>()); });
  }
  void LoadExtension(const CefString&, CefRefPtr<CefDictionaryValue>, CefRefPtr<CefExtensionHandler> handler) override {
    if (handler) PostFunction(TID_UI, [handler] { handler->OnExtensionLoadFailed(ERR_NOT_IMPLEMENTED); });
  }
  bool DidLoadExtension(const CefString&) override { return false; }
  bool HasExtension(const CefString&) override { return false; }
  bool GetExtensions(std::vector<CefString>&) override { return true; }
  CefRefPtr<CefExtension> GetExtension(const CefString&) override { return nullptr; }

  std::shared_ptr<CookieStore> storage() const { return storage_; }
  std::shared_ptr<Preferences> preferences() const { return prefs_; }

 private:
  static void complete(CefRefPtr<CefCompletionCallback> callback) {
    if (callback) PostFunction(TID_UI, [callback] { callback->OnComplete(); });
  }
  // "a.b.c" goes to all["a"]["b"]["c"].
  static void putDotted(CefRefPtr<CefDictionaryValue> all, const std::string& name, CefRefPtr<CefValue> value) {
    CefRefPtr<CefDictionaryValue> d = all;
    size_t start = 0;
    for (size_t dot = name.find('.'); dot != std::string::npos; start = dot + 1, dot = name.find('.', start)) {
      const std::string part = name.substr(start, dot - start);
      if (d->GetType(part) != VTYPE_DICTIONARY) d->SetDictionary(part, CreateDictionary());
      d = d->GetDictionary(part);
    }
    d->SetValue(name.substr(start), value);
  }

  bool global_;
  CefString cache_path_;
  CefRefPtr<CefRequestContextHandler> handler_;
  std::shared_ptr<CookieStore> storage_;
  std::shared_ptr<Preferences> prefs_;
  std::mutex mutex_;
  std::map<std::string, CefRefPtr<CefSchemeHandlerFactory>> factories_;
  FP_COUNTED_REFCOUNTING(RequestContext, kRequestContext);
};

std::mutex globalContextMutex;
CefRefPtr<RequestContext> globalContext;

}  // namespace

CefRefPtr<CefRequestContext> GlobalRequestContext() {
  std::lock_guard<std::mutex> lock(globalContextMutex);
  if (!globalContext)
    globalContext = new RequestContext(true, CefString(), nullptr, CreateCookieStore(), createPreferences());
  return globalContext.get();
}

CefRefPtr<CefRequestContext> CreateRequestContext(const CefRequestContextSettings& settings,
                                                  CefRefPtr<CefRequestContextHandler> handler) {
  CefRefPtr<RequestContext> c = new RequestContext(false, CefString(&settings.cache_path), handler,
                                                   CreateCookieStore(), createPreferences());
  if (handler) {
    CefRefPtr<CefRequestContext> ctx = c.get();
    PostFunction(TID_UI, [handler, ctx] { handler->OnRequestContextInitialized(ctx); });
  }
  return c.get();
}

CefRefPtr<CefRequestContext> CreateSharedRequestContext(CefRefPtr<CefRequestContext> other,
                                                        CefRefPtr<CefRequestContextHandler> handler) {
  auto* o = dynamic_cast<RequestContext*>(other.get());
  if (!o) return nullptr;
  return new RequestContext(false, o->GetCachePath(), handler, o->storage(), o->preferences());
}

void ReleaseGlobalRequestContext() {
  CefRefPtr<RequestContext> global;
  std::lock_guard<std::mutex> lock(globalContextMutex);
  global.swap(globalContext);
}

}  // namespace fpcef
