// Request contexts: their storage (cookies, preferences with the defaults CEF registers, scheme
// handler factories), which contexts made to share it share, and the host table host resolution
// answers from. Contexts exist while CEF runs: before CefInitialize and after CefShutdown there is
// no global context and none can be made. Preferences are reached on TID_UI only.
#include "runtime/runtime_request_context.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_core.h"

namespace fpcef {
namespace {

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 are where char is signed.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Preferences of one storage: registered defaults and what was set.
struct Preferences {
  // Guards both maps.
  std::mutex mutex;
  // A name counts as registered when it is a key here, and the default's type is the one
  // SetPreference accepts.
  std::map<std::string, CefRefPtr<CefValue>> defaults;
  // Holds explicitly set values only. SetPreference checks the defaults first, so each key here is
  // also a key there.
  std::map<std::string, CefRefPtr<CefValue>> values;
};

// Scheme handler factories by (scheme, domain); an empty domain matches every host.
struct Factories {
  std::mutex mutex;
  // Keys are stored in lower case, and lookups lower their arguments to match.
  std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> byKey;
};

// What contexts sharing storage share.
struct Storage {
  std::shared_ptr<CookieStore> cookies = CreateCookieStore();
  // Null until createStorage fills it; the preference methods dereference it unchecked, so storage
  // should come from that function.
  std::shared_ptr<Preferences> prefs;
  Factories factories;
};

// Needs no lock, since nobody else holds the object yet. A preference missing here can be neither
// read nor set, and the type chosen for its default is binding.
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

std::shared_ptr<Storage> createStorage() {
  auto s = std::make_shared<Storage>();
  s->prefs = createPreferences();
  return s;
}

struct Hosts {
  std::mutex mutex;
  // Keys are lower case, in the form HostOf returns; an IPv6 host therefore has to be defined with
  // its brackets, as "[::1]".
  std::map<std::string, std::vector<std::string>> addresses;
};
Hosts& hosts() {
  // Allocated once and not destroyed, so threads still running at process exit do not find a dead
  // mutex or map. schemes() does the same.
  static Hosts* h = new Hosts();
  return *h;
}

struct Schemes {
  std::mutex mutex;
  std::map<std::string, int> custom;  // scheme -> cef_scheme_options_t
};
Schemes& schemes() {
  static Schemes* s = new Schemes();
  return *s;
}

// The fields are set by the constructor and not reassigned, so they are read without a lock; what
// changes lives in Storage, behind its own mutexes. Two contexts share cookies, preferences and
// factories exactly when they hold the same Storage.
class RequestContext : public CefRequestContext {
 public:
  RequestContext(bool global, const CefString& cache_path, CefRefPtr<CefRequestContextHandler> handler,
                 std::shared_ptr<Storage> storage)
      : global_(global), cache_path_(cache_path), handler_(handler), storage_(std::move(storage)) {}
  bool IsSame(CefRefPtr<CefRequestContext> other) override { return other.get() == this; }
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override {
    // The cast gives null for a null argument or another implementation, and the answer is then
    // false.
    auto* o = dynamic_cast<RequestContext*>(other.get());
    return o && o->storage_ == storage_;
  }
  bool IsGlobal() override { return global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override { return cache_path_; }
  CefRefPtr<CefCookieManager> GetCookieManager(CefRefPtr<CefCompletionCallback> callback) override {
    // The store is ready at once; the callback still comes later, on TID_UI.
    if (callback) PostFunction(TID_UI, [callback] { callback->OnComplete(); });
    // Made from the shared store, so managers obtained from contexts that share storage work on
    // the same cookies.
    return CookieManagerFor(storage_->cookies);
  }
  bool RegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                    CefRefPtr<CefSchemeHandlerFactory> factory) override {
    // Replaces the factory for a key, or removes it when factory is null; removing one that was
    // not there also returns true. "HTTP" with "Example.COM" is kept under ("http",
    // "example.com"), while a non-standard scheme gets an empty domain whatever was passed.
    const std::string s = lower(scheme.ToString());
    if (s.empty() || !ThreadsRunning()) return false;
    // The domain counts for standard schemes alone.
    const auto key = std::make_pair(s, IsStandardScheme(s) ? lower(domain.ToString()) : std::string());
    // Declared before the lock, so it is destroyed after the lock is released. Dropping the last
    // reference can run client code, which would deadlock if it came back to this non-recursive
    // mutex.
    CefRefPtr<CefSchemeHandlerFactory> old;
    std::lock_guard<std::mutex> lock(storage_->factories.mutex);
    auto& all = storage_->factories.byKey;
    auto it = all.find(key);
    if (it != all.end()) {
      old = it->second;  // released after the lock
      all.erase(it);
    }
    if (factory) all[key] = factory;
    return true;
  }
  bool ClearSchemeHandlerFactories() override {
    if (!ThreadsRunning()) return false;
    // Takes the whole map out under the lock; as it is declared before the lock, the factories are
    // released after unlocking.
    std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> old;
    std::lock_guard<std::mutex> lock(storage_->factories.mutex);
    old.swap(storage_->factories.byKey);
    return true;
  }
  bool HasPreference(const CefString& name) override {
    if (!CurrentlyOn(TID_UI)) return false;
    Preferences& p = *storage_->prefs;
    std::lock_guard<std::mutex> lock(p.mutex);
    // Looks at the defaults alone: a registered name exists whether or not a value has been set.
    return p.defaults.count(name.ToString()) > 0;
  }
  CefRefPtr<CefValue> GetPreference(const CefString& name) override {
    if (!CurrentlyOn(TID_UI)) return nullptr;
    Preferences& p = *storage_->prefs;
    std::lock_guard<std::mutex> lock(p.mutex);
    const std::string key = name.ToString();
    auto set = p.values.find(key);
    // A set value wins over the default. Both are handed out as copies, so a caller changing the
    // result does not alter the storage.
    if (set != p.values.end()) return set->second->Copy();
    auto def = p.defaults.find(key);
    return def == p.defaults.end() ? nullptr : def->second->Copy();
  }
  CefRefPtr<CefDictionaryValue> GetAllPreferences(bool include_defaults) override {
    if (!CurrentlyOn(TID_UI)) return nullptr;
    CefRefPtr<CefDictionaryValue> all = CreateDictionary();
    Preferences& p = *storage_->prefs;
    std::lock_guard<std::mutex> lock(p.mutex);
    // Walking the defaults reaches every set value too, because only registered names can be set.
    // Without include_defaults, names still at their default are left out.
    for (auto& entry : p.defaults) {
      auto set = p.values.find(entry.first);
      if (set != p.values.end()) {
        putDotted(all, entry.first, set->second->Copy());
      } else if (include_defaults) {
        putDotted(all, entry.first, entry.second->Copy());
      }
    }
    return all;
  }
  bool CanSetPreference(const CefString& name) override { return HasPreference(name); }
  // Off TID_UI CEF refuses without an error text.
  bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) override {
    if (!CurrentlyOn(TID_UI)) return false;
    Preferences& p = *storage_->prefs;
    std::lock_guard<std::mutex> lock(p.mutex);
    const std::string key = name.ToString();
    // Registration is checked before the value, so even a reset of an unknown name is an error.
    auto def = p.defaults.find(key);
    if (def == p.defaults.end()) {
      error = "Trying to modify an unregistered preference: " + key;
      return false;
    }
    // A null or invalid value is a reset: the set value goes and the default shows through again.
    if (!value || !value->IsValid()) {
      p.values.erase(key);
      return true;
    }
    // The type must match exactly; an int for the bool "browser.enable_spellchecking" is refused
    // and the earlier value stays.
    if (value->GetType() != def->second->GetType()) {
      error = "Trying to set a preference of the wrong type: " + key;
      return false;
    }
    // Stores a copy, so the caller may go on changing its own object.
    p.values[key] = value->Copy();
    return true;
  }
  void ClearCertificateExceptions(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void ClearHttpAuthCredentials(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  // From the host table: its addresses, or ERR_NAME_NOT_RESOLVED with none; on TID_UI.
  void ResolveHost(const CefString& origin, CefRefPtr<CefResolveCallback> callback) override {
    if (!callback) return;
    std::vector<CefString> found;
    {
      Hosts& h = hosts();
      std::lock_guard<std::mutex> lock(h.mutex);
      auto it = h.addresses.find(HostOf(origin.ToString()));
      if (it != h.addresses.end()) found.assign(it->second.begin(), it->second.end());
    }
    const cef_errorcode_t result = found.empty() ? ERR_NAME_NOT_RESOLVED : ERR_NONE;
    PostFunction(TID_UI, [callback, result, found] { callback->OnResolveCompleted(result, found); });
  }
  void LoadExtension(const CefString&, CefRefPtr<CefDictionaryValue>, CefRefPtr<CefExtensionHandler> handler) override {
    // Loading reports failure to the handler in every case, later on TID_UI and not from inside
    // this call.
    if (handler) PostFunction(TID_UI, [handler] { handler->OnExtensionLoadFailed(ERR_NOT_IMPLEMENTED); });
  }
  bool DidLoadExtension(const CefString&) override { return false; }
  bool HasExtension(const CefString&) override { return false; }
  // The query succeeds and leaves the caller's vector as it was.
  bool GetExtensions(std::vector<CefString>&) override { return true; }
  CefRefPtr<CefExtension> GetExtension(const CefString&) override { return nullptr; }

  // Lets CreateSharedRequestContext hand the same pointer to a new context. The reference is good
  // only while this context lives.
  const std::shared_ptr<Storage>& storage() const { return storage_; }

 private:
  // Posted rather than called directly, so the caller does not get its callback before its own
  // call returns.
  static void complete(CefRefPtr<CefCompletionCallback> callback) {
    if (callback) PostFunction(TID_UI, [callback] { callback->OnComplete(); });
  }
  // "a.b.c" goes to all["a"]["b"]["c"].
  static void putDotted(CefRefPtr<CefDictionaryValue> all, const std::string& name, CefRefPtr<CefValue> value) {
    // For "browser.enable_spellchecking" the loop runs once, opening "browser", and the value is
    // then set under "enable_spellchecking". A name without a dot, such as "proxy", skips the loop
    // and is set at the top.
    CefRefPtr<CefDictionaryValue> d = all;
    size_t start = 0;
    for (size_t dot = name.find('.'); dot != std::string::npos; start = dot + 1, dot = name.find('.', start)) {
      const std::string part = name.substr(start, dot - start);
      // Creates the level only when it is missing, so "a.b" and "a.c" end up in the same "a"; a
      // value there that is not a dictionary is replaced.
      if (d->GetType(part) != VTYPE_DICTIONARY) d->SetDictionary(part, CreateDictionary());
      // Steps into the dictionary as held by its parent, so that what is written further down
      // appears in the result.
      d = d->GetDictionary(part);
    }
    d->SetValue(name.substr(start), value);
  }

  bool global_;
  CefString cache_path_;
  CefRefPtr<CefRequestContextHandler> handler_;
  // Lives until the last context that shares it is gone.
  std::shared_ptr<Storage> storage_;
  FP_COUNTED_REFCOUNTING(RequestContext, kRequestContext);
};

// Guards globalContext and contextsOpen.
std::mutex globalContextMutex;
CefRefPtr<RequestContext> globalContext;
bool contextsOpen = false;  // from CefInitialize until CefShutdown releases the global context

// Gives the state at one moment, as the lock is dropped on return. It must not be called with
// globalContextMutex held, since that mutex is not recursive.
bool open() {
  std::lock_guard<std::mutex> lock(globalContextMutex);
  return contextsOpen && ThreadsRunning();
}

// A context with a handler hears on TID_UI that it is ready.
CefRefPtr<CefRequestContext> announce(CefRefPtr<RequestContext> c, CefRefPtr<CefRequestContextHandler> handler) {
  if (handler) {
    // The posted task holds this reference, so the context lives until the handler has been told,
    // even if the caller drops it at once.
    CefRefPtr<CefRequestContext> ctx = c.get();
    PostFunction(TID_UI, [handler, ctx] { handler->OnRequestContextInitialized(ctx); });
  }
  return c.get();
}

}  // namespace

// Has to run before this initialisation's NoteCustomScheme calls, whose entries it would otherwise
// erase. The first lock ends before the second is taken, so the two mutexes are not held together.
void OpenRequestContexts() {
  {
    std::lock_guard<std::mutex> lock(globalContextMutex);
    contextsOpen = true;
  }
  Schemes& s = schemes();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.custom.clear();  // registered anew by this initialisation
}

CefRefPtr<CefRequestContext> GlobalRequestContext() {
  std::lock_guard<std::mutex> lock(globalContextMutex);
  // Repeats the test of open() because the mutex is already held here; that also keeps two threads
  // from both creating the global context.
  if (!contextsOpen || !ThreadsRunning()) return nullptr;
  if (!globalContext) globalContext = new RequestContext(true, CefString(), nullptr, createStorage());
  return globalContext.get();
}

CefRefPtr<CefRequestContext> CreateRequestContext(const CefRequestContextSettings& settings,
                                                  CefRefPtr<CefRequestContextHandler> handler) {
  // Each context made here gets storage of its own, even when two are given the same cache path.
  if (!open()) return nullptr;
  return announce(new RequestContext(false, CefString(&settings.cache_path), handler, createStorage()), handler);
}

CefRefPtr<CefRequestContext> CreateSharedRequestContext(CefRefPtr<CefRequestContext> other,
                                                        CefRefPtr<CefRequestContextHandler> handler) {
  // Null, or a context of another class, cannot be shared with and gives null.
  auto* o = dynamic_cast<RequestContext*>(other.get());
  if (!o || !open()) return nullptr;
  // Sharing the global context's storage without a handler of its own is the global context.
  if (o->IsGlobal() && !handler) return GlobalRequestContext();
  // With a handler, even sharing with the global context makes a separate object: IsGlobal is
  // false for it, but storage and cache path are the same.
  return announce(new RequestContext(false, o->GetCachePath(), handler, o->storage()), handler);
}

void ReleaseGlobalRequestContext() {
  // Declared before the lock so that the reference is dropped after unlocking. Contexts that
  // clients still hold, and their storage, live on until released.
  CefRefPtr<RequestContext> global;
  std::lock_guard<std::mutex> lock(globalContextMutex);
  contextsOpen = false;
  global.swap(globalContext);
}

std::shared_ptr<CookieStore> CookieStoreOf(CefRefPtr<CefRequestContext> context) {
  auto* c = dynamic_cast<RequestContext*>(context.get());
  // The returned pointer keeps the store alive even after the context is gone; null for a context
  // that is not ours.
  return c ? c->storage()->cookies : nullptr;
}

// For a standard scheme the exact host is tried first, then the entry with an empty domain. With
// factories for ("http", "a.com") and ("http", ""), host "a.com" gets the first and "b.com" the
// second.
CefRefPtr<CefSchemeHandlerFactory> SchemeHandlerFactoryFor(CefRefPtr<CefRequestContext> context,
                                                           const std::string& scheme, const std::string& host) {
  auto* c = dynamic_cast<RequestContext*>(context.get());
  if (!c) return nullptr;
  const std::string s = lower(scheme);
  Factories& f = c->storage()->factories;
  std::lock_guard<std::mutex> lock(f.mutex);
  // IsStandardScheme takes the schemes mutex while the factories mutex is held. Code that needs
  // both must keep this order, or two threads could deadlock.
  if (IsStandardScheme(s)) {
    auto exact = f.byKey.find(std::make_pair(s, lower(host)));
    if (exact != f.byKey.end()) return exact->second;
  }
  auto any = f.byKey.find(std::make_pair(s, std::string()));
  return any == f.byKey.end() ? nullptr : any->second;
}

void NoteCustomScheme(const std::string& scheme, int options) {
  Schemes& s = schemes();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Noting a scheme again replaces its options.
  s.custom[lower(scheme)] = options;
}

bool IsCustomScheme(const std::string& scheme) {
  Schemes& s = schemes();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.custom.count(lower(scheme)) > 0;
}

// The fixed names are answered without a lock. Another scheme is standard only if it was noted
// with the CEF_SCHEME_OPTION_STANDARD bit, which decides whether factories are kept per domain.
bool IsStandardScheme(const std::string& scheme) {
  static const std::set<std::string> kStandard = {"http", "https", "ws", "wss", "ftp", "file"};
  const std::string s = lower(scheme);
  if (kStandard.count(s)) return true;
  Schemes& r = schemes();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.custom.find(s);
  return it != r.custom.end() && (it->second & CEF_SCHEME_OPTION_STANDARD) != 0;
}

bool IsBuiltInScheme(const std::string& scheme) {
  // "about" and "data" are built in without being standard, so this set is wider than the one in
  // IsStandardScheme.
  static const std::set<std::string> kBuiltIn = {"http", "https", "ws", "wss", "ftp", "file", "about", "data"};
  return kBuiltIn.count(lower(scheme)) > 0;
}

std::string HostOf(const std::string& url) {
  const size_t colon = url.find("://");
  std::string rest = colon == std::string::npos ? url : url.substr(colon + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const size_t at = rest.rfind('@');
  if (at != std::string::npos) rest = rest.substr(at + 1);
  // A bracketed IPv6 address has colons of its own, so it is cut at the bracket: "[::1]:80" gives
  // "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the result is empty.
  if (!rest.empty() && rest[0] == '[') return lower(rest.substr(0, rest.find(']') + 1));
  return lower(rest.substr(0, rest.find(':')));
}

// Replaces the host's whole address list rather than adding to it; an empty list removes the host,
// which then resolves to ERR_NAME_NOT_RESOLVED.
void DefineHost(const std::string& host, const std::vector<std::string>& addresses) {
  Hosts& h = hosts();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (addresses.empty()) {
    h.addresses.erase(lower(host));
  } else {
    h.addresses[lower(host)] = addresses;
  }
}

void ClearHosts() {
  Hosts& h = hosts();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.addresses.clear();
}

}  // namespace fpcef
