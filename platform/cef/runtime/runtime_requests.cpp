// Requests, post data, responses and command lines.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "include/cef_command_line.h"
#include "include/cef_request.h"
#include "include/cef_response.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_requests.h"

namespace fpcef {
namespace {

std::u16string lower(const std::u16string& s) {
  std::u16string r = s;
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16>(c - u'A' + u'a');
  return r;
}

bool sameName(const CefString& a, const CefString& b) { return lower(a.ToString16()) == lower(b.ToString16()); }

// Header multimaps: names compare without case for lookups; equal names keep insertion order.
CefString headerValue(const std::multimap<CefString, CefString>& m, const CefString& name) {
  for (auto& entry : m)
    if (sameName(entry.first, name)) return entry.second;
  return CefString();
}

void setHeader(std::multimap<CefString, CefString>& m, const CefString& name, const CefString& value, bool overwrite) {
  for (auto it = m.begin(); it != m.end(); ++it) {
    if (!sameName(it->first, name)) continue;
    if (!overwrite) return;
    // Replace the first, drop the others.
    it->second = value;
    for (auto next = std::next(it); next != m.end();) next = sameName(next->first, name) ? m.erase(next) : std::next(next);
    return;
  }
  m.emplace(name, value);
}

// Requests, responses and post data are shared between CEF's threads and the client's, as CEF's
// are: every access holds the object's lock, and a read-only object keeps what it holds.
struct LockedFields {
  template <typename T>
  T get(const T& field) {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }
  template <typename T, typename V>
  void set(T& field, const V& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) field = value;
  }
  std::mutex mutex_;
  bool read_only_ = false;
};

class PostDataElement : public CefPostDataElement, public LockedFields {
 public:
  bool IsReadOnly() override { return get(read_only_); }
  void SetToEmpty() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) clear();
  }
  void SetToFile(const CefString& fileName) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_) return;
    clear();
    type_ = PDE_TYPE_FILE;
    file_ = fileName;
  }
  void SetToBytes(size_t size, const void* bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_) return;
    clear();
    if (!bytes || size == 0) return;
    type_ = PDE_TYPE_BYTES;
    bytes_.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
  }
  Type GetType() override { return get(type_); }
  CefString GetFile() override { return get(file_); }
  size_t GetBytesCount() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_.size();
  }
  size_t GetBytes(size_t size, void* bytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!bytes) return 0;
    const size_t n = std::min(size, bytes_.size());
    std::memcpy(bytes, bytes_.data(), n);
    return n;
  }
  void setReadOnly(bool read_only) {
    std::lock_guard<std::mutex> lock(mutex_);
    read_only_ = read_only;
  }

 private:
  void clear() {
    type_ = PDE_TYPE_EMPTY;
    bytes_.clear();
    file_.clear();
  }
  Type type_ = PDE_TYPE_EMPTY;
  std::string bytes_;
  CefString file_;
  FP_COUNTED_REFCOUNTING(PostDataElement, kPostDataElement);
};

class PostData : public CefPostData, public LockedFields {
 public:
  bool IsReadOnly() override { return get(read_only_); }
  bool HasExcludedElements() override { return false; }
  size_t GetElementCount() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return elements_.size();
  }
  void GetElements(ElementVector& elements) override {
    std::lock_guard<std::mutex> lock(mutex_);
    elements.insert(elements.end(), elements_.begin(), elements_.end());
  }
  bool RemoveElement(CefRefPtr<CefPostDataElement> element) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_) return false;
    auto it = std::find(elements_.begin(), elements_.end(), element);
    if (it == elements_.end()) return false;
    elements_.erase(it);
    return true;
  }
  bool AddElement(CefRefPtr<CefPostDataElement> element) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_ || !element) return false;
    if (std::find(elements_.begin(), elements_.end(), element) != elements_.end()) return false;
    elements_.push_back(element);
    return true;
  }
  void RemoveElements() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) elements_.clear();
  }
  // The elements follow the post data.
  void setReadOnly(bool read_only) {
    ElementVector elements;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      read_only_ = read_only;
      elements = elements_;
    }
    for (auto& e : elements)
      if (auto* p = dynamic_cast<PostDataElement*>(e.get())) p->setReadOnly(read_only);
  }

 private:
  ElementVector elements_;
  FP_COUNTED_REFCOUNTING(PostData, kPostData);
};

class Request : public CefRequest, public LockedFields {
 public:
  bool IsReadOnly() override { return get(read_only_); }
  CefString GetURL() override { return get(url_); }
  void SetURL(const CefString& url) override { set(url_, url); }
  CefString GetMethod() override { return get(method_); }
  void SetMethod(const CefString& method) override { set(method_, method); }
  void SetReferrer(const CefString& url, ReferrerPolicy policy) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_) return;
    referrer_ = url;
    policy_ = policy;
  }
  CefString GetReferrerURL() override { return get(referrer_); }
  ReferrerPolicy GetReferrerPolicy() override { return get(policy_); }
  CefRefPtr<CefPostData> GetPostData() override { return get(post_); }
  void SetPostData(CefRefPtr<CefPostData> postData) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_) return;
    post_ = postData;
    // A request with a body defaults to POST.
    if (post_ && method_ == "GET") method_ = "POST";
  }
  void GetHeaderMap(HeaderMap& headerMap) override {
    std::lock_guard<std::mutex> lock(mutex_);
    headerMap.insert(headers_.begin(), headers_.end());
  }
  void SetHeaderMap(const HeaderMap& headerMap) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) setHeaders(headerMap);
  }
  CefString GetHeaderByName(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return headerValue(headers_, name);
  }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_ || name.empty() || sameName(name, "Referer")) return;
    setHeader(headers_, name, value, overwrite);
  }
  void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
           const HeaderMap& headerMap) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_) return;
    url_ = url;
    method_ = method;
    post_ = postData;
    setHeaders(headerMap);
  }
  int GetFlags() override { return get(flags_); }
  void SetFlags(int flags) override { set(flags_, flags); }
  CefString GetFirstPartyForCookies() override { return get(first_party_); }
  void SetFirstPartyForCookies(const CefString& url) override { set(first_party_, url); }
  ResourceType GetResourceType() override { return get(resource_type_); }
  TransitionType GetTransitionType() override { return get(transition_); }
  uint64 GetIdentifier() override { return get(identifier_); }
  int64 RequestExtension1() override { return 0; }
  CefString RequestExtension2() override { return CefString(); }
  int32 RequestExtension3() override { return 0; }

  void setReadOnly(bool read_only) {
    CefRefPtr<CefPostData> post;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      read_only_ = read_only;
      post = post_;
    }
    if (auto* p = dynamic_cast<PostData*>(post.get())) p->setReadOnly(read_only);
  }

  CefString url_, method_ = "GET", referrer_, first_party_;
  ReferrerPolicy policy_ = REFERRER_POLICY_DEFAULT;
  CefRefPtr<CefPostData> post_;
  HeaderMap headers_;
  int flags_ = UR_FLAG_NONE;
  ResourceType resource_type_ = RT_SUB_RESOURCE;
  TransitionType transition_ = TT_EXPLICIT;
  uint64 identifier_ = 0;

 private:
  void setHeaders(const HeaderMap& headerMap) {
    headers_.clear();
    for (auto& entry : headerMap) {
      if (sameName(entry.first, "Referer")) continue;  // the referrer is set through SetReferrer
      headers_.insert(entry);
    }
  }
  FP_COUNTED_REFCOUNTING(Request, kRequest);
};

class Response : public CefResponse, public LockedFields {
 public:
  bool IsReadOnly() override { return get(read_only_); }
  cef_errorcode_t GetError() override { return get(error_); }
  void SetError(cef_errorcode_t error) override { set(error_, error); }
  int GetStatus() override { return get(status_); }
  void SetStatus(int status) override { set(status_, status); }
  CefString GetStatusText() override { return get(status_text_); }
  void SetStatusText(const CefString& t) override { set(status_text_, t); }
  CefString GetMimeType() override { return get(mime_); }
  void SetMimeType(const CefString& m) override { set(mime_, m); }
  CefString GetCharset() override { return get(charset_); }
  void SetCharset(const CefString& c) override { set(charset_, c); }
  CefString GetHeaderByName(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return headerValue(headers_, name);
  }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_ || name.empty()) return;
    setHeader(headers_, name, value, overwrite);
  }
  void GetHeaderMap(HeaderMap& headerMap) override {
    std::lock_guard<std::mutex> lock(mutex_);
    headerMap.insert(headers_.begin(), headers_.end());
  }
  void SetHeaderMap(const HeaderMap& headerMap) override { set(headers_, headerMap); }
  CefString GetURL() override { return get(url_); }
  void SetURL(const CefString& url) override { set(url_, url); }
  int64 ResponseExtension1() override { return 0; }
  CefString ResponseExtension2() override { return CefString(); }
  int32 ResponseExtension3() override { return 0; }
  int32 ResponseExtension4() override { return 0; }

  cef_errorcode_t error_ = ERR_NONE;
  int status_ = 0;
  CefString status_text_, mime_, charset_, url_;
  HeaderMap headers_;
  FP_COUNTED_REFCOUNTING(Response, kResponse);
};

// Windows command-line rules: switches start with "--", "-" or "/", names are lower case, a value
// follows "="; "--" alone ends the switches.
class CommandLine : public CefCommandLine {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return read_only_; }
  CefRefPtr<CefCommandLine> Copy() override {
    CommandLine* c = new CommandLine();
    c->program_ = program_;
    c->switches_ = switches_;
    c->order_ = order_;
    c->args_ = args_;
    c->wrappers_ = wrappers_;
    return c;
  }
  void InitFromArgv(int argc, const char* const* argv) override {
    if (read_only_) return;
    reset();
    for (int k = 0; k < argc; ++k) {
      if (!argv || !argv[k]) continue;
      if (k == 0) {
        program_ = argv[0];
        continue;
      }
      take(argv[k]);
    }
  }
  void InitFromString(const CefString& command_line) override {
    if (read_only_) return;
    reset();
    std::vector<std::string> words = split(command_line.ToString());
    for (size_t k = 0; k < words.size(); ++k) {
      if (k == 0) program_ = words[0];
      else take(words[k]);
    }
  }
  void Reset() override {
    if (!read_only_) reset();
  }
  void GetArgv(std::vector<CefString>& argv) override {
    for (auto& w : wrappers_) argv.push_back(w);
    argv.push_back(program_);
    for (auto& name : order_) {
      const CefString& v = switches_[name];
      argv.push_back("--" + name + (v.empty() ? std::string() : "=" + v.ToString()));
    }
    for (auto& a : args_) argv.push_back(a);
  }
  CefString GetCommandLineString() override {
    std::vector<CefString> argv;
    GetArgv(argv);
    std::string out;
    for (auto& a : argv) {
      std::string s = a.ToString();
      if (!out.empty()) out += ' ';
      out += quote(s);
    }
    return out;
  }
  CefString GetProgram() override { return program_; }
  void SetProgram(const CefString& program) override {
    if (!read_only_) program_ = program;
  }
  bool HasSwitches() override { return !switches_.empty(); }
  bool HasSwitch(const CefString& name) override { return switches_.count(lowerName(name)) > 0; }
  CefString GetSwitchValue(const CefString& name) override {
    auto it = switches_.find(lowerName(name));
    return it == switches_.end() ? CefString() : it->second;
  }
  void GetSwitches(SwitchMap& switches) override {
    for (auto& entry : switches_) switches[entry.first] = entry.second;
  }
  void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, CefString()); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    if (read_only_ || name.empty()) return;
    addSwitch(lowerName(name), value.ToString());
  }
  bool HasArguments() override { return !args_.empty(); }
  void GetArguments(ArgumentList& arguments) override { arguments.insert(arguments.end(), args_.begin(), args_.end()); }
  void AppendArgument(const CefString& argument) override {
    if (!read_only_ && !argument.empty()) args_.push_back(argument);
  }
  void PrependWrapper(const CefString& wrapper) override {
    if (read_only_ || wrapper.empty()) return;
    std::vector<std::string> words = split(wrapper.ToString());
    wrappers_.insert(wrappers_.begin(), words.begin(), words.end());
  }
  void seal() { read_only_ = true; }

 private:
  static std::string lowerName(const CefString& n) {
    std::string s = n.ToString();
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  void reset() {
    program_.clear();
    switches_.clear();
    order_.clear();
    args_.clear();
    wrappers_.clear();
    ended_ = false;
  }
  void addSwitch(const std::string& name, const std::string& value) {
    if (!switches_.count(name)) order_.push_back(name);
    switches_[name] = value;
  }
  void take(const std::string& word) {
    if (!ended_ && word == "--") {
      ended_ = true;
      return;
    }
    size_t prefix = 0;
    if (!ended_) {
      if (word.compare(0, 2, "--") == 0) prefix = 2;
      else if (word.size() > 1 && (word[0] == '-' || word[0] == '/')) prefix = 1;
    }
    if (prefix == 0) {
      args_.push_back(word);
      return;
    }
    const std::string body = word.substr(prefix);
    const size_t eq = body.find('=');
    std::string name = eq == std::string::npos ? body : body.substr(0, eq);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    addSwitch(name, eq == std::string::npos ? std::string() : body.substr(eq + 1));
  }
  // Splits as the Windows command-line parser does: blanks separate, quotes group, \" is a quote.
  static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> words;
    std::string cur;
    bool inQuotes = false, any = false;
    for (size_t k = 0; k < s.size(); ++k) {
      const char c = s[k];
      if (c == '\\') {
        size_t n = 0;
        while (k < s.size() && s[k] == '\\') ++n, ++k;
        if (k < s.size() && s[k] == '"') {
          cur.append(n / 2, '\\');
          if (n % 2) {
            cur += '"';
          } else {
            inQuotes = !inQuotes;
          }
          any = true;
        } else {
          cur.append(n, '\\');
          --k;
        }
        any = true;
      } else if (c == '"') {
        inQuotes = !inQuotes;
        any = true;
      } else if ((c == ' ' || c == '\t') && !inQuotes) {
        if (any) words.push_back(cur);
        cur.clear();
        any = false;
      } else {
        cur += c;
        any = true;
      }
    }
    if (any) words.push_back(cur);
    return words;
  }
  static std::string quote(const std::string& s) {
    if (!s.empty() && s.find_first_of(" \t\"") == std::string::npos) return s;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : s) {
      if (c == '\\') {
        ++slashes;
      } else if (c == '"') {
        out.append(slashes * 2 + 1, '\\');
        slashes = 0;
        out += '"';
        continue;
      } else {
        slashes = 0;
      }
      out += c;
    }
    out.append(slashes, '\\');
    return out + "\"";
  }

  CefString program_;
  std::map<std::string, CefString> switches_;
  std::vector<std::string> order_;
  std::vector<CefString> args_;
  std::vector<CefString> wrappers_;
  bool ended_ = false;
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(CommandLine);
};

std::mutex globalMutex;
CefRefPtr<CommandLine> globalCommandLine;

}  // namespace

CefRefPtr<CefRequest> CreateRequest() { return new Request(); }
CefRefPtr<CefPostData> CreatePostData() { return new PostData(); }
CefRefPtr<CefPostDataElement> CreatePostDataElement() { return new PostDataElement(); }
CefRefPtr<CefResponse> CreateResponse() { return new Response(); }
CefRefPtr<CefCommandLine> CreateCommandLine() { return new CommandLine(); }

CefRefPtr<CefRequest> CreateNavigationRequest(const CefString& url, cef_resource_type_t type,
                                              cef_transition_type_t transition, uint64 identifier) {
  CefRefPtr<Request> r = new Request();
  r->url_ = url;
  r->resource_type_ = type;
  r->transition_ = transition;
  r->identifier_ = identifier;
  return r.get();
}

CefRefPtr<CefRequest> CopyRequest(CefRefPtr<CefRequest> from, cef_resource_type_t type,
                                  cef_transition_type_t transition, uint64 identifier) {
  CefRefPtr<Request> r = new Request();
  r->resource_type_ = type;
  r->transition_ = transition;
  r->identifier_ = identifier;
  if (!from) return r.get();
  r->url_ = from->GetURL();
  r->method_ = from->GetMethod();
  r->referrer_ = from->GetReferrerURL();
  r->policy_ = from->GetReferrerPolicy();
  r->flags_ = from->GetFlags();
  r->first_party_ = from->GetFirstPartyForCookies();
  CefRequest::HeaderMap headers;
  from->GetHeaderMap(headers);
  r->headers_ = headers;
  // A copy of the body, so that what the caller does with its own afterwards does not reach CEF.
  if (CefRefPtr<CefPostData> post = from->GetPostData()) {
    CefRefPtr<PostData> copy = new PostData();
    CefPostData::ElementVector elements;
    post->GetElements(elements);
    for (auto& e : elements) {
      CefRefPtr<PostDataElement> c = new PostDataElement();
      if (e->GetType() == PDE_TYPE_FILE) {
        c->SetToFile(e->GetFile());
      } else if (e->GetType() == PDE_TYPE_BYTES) {
        std::string bytes(e->GetBytesCount(), '\0');
        bytes.resize(e->GetBytes(bytes.size(), &bytes[0]));
        c->SetToBytes(bytes.size(), bytes.data());
      }
      copy->AddElement(c.get());
    }
    r->post_ = copy.get();
  }
  return r.get();
}

void SetRequestReadOnly(CefRefPtr<CefRequest> request, bool read_only) {
  if (auto* r = dynamic_cast<Request*>(request.get())) r->setReadOnly(read_only);
}

void SetResponseReadOnly(CefRefPtr<CefResponse> response, bool read_only) {
  if (auto* r = dynamic_cast<Response*>(response.get())) {
    std::lock_guard<std::mutex> lock(r->mutex_);
    r->read_only_ = read_only;
  }
}

void SetGlobalCommandLine(int argc, const char* const* argv) {
  CefRefPtr<CommandLine> c = new CommandLine();
  c->InitFromArgv(argc, argv);
  std::lock_guard<std::mutex> lock(globalMutex);
  globalCommandLine = c;
}

CefRefPtr<CefCommandLine> GetGlobalCommandLine() {
  std::lock_guard<std::mutex> lock(globalMutex);
  return globalCommandLine.get();
}

void SealGlobalCommandLine() {
  std::lock_guard<std::mutex> lock(globalMutex);
  if (globalCommandLine) globalCommandLine->seal();
}

void ClearGlobalCommandLine() {
  CefRefPtr<CommandLine> old;
  std::lock_guard<std::mutex> lock(globalMutex);
  old.swap(globalCommandLine);
}

}  // namespace fpcef
