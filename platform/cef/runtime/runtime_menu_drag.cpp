// Menu models and drag data in memory, and the drag-enter event.
//
// A menu model belongs to the thread that made it (TID_UI for CefMenuModel::CreateMenuModel and for
// context menus): on any other thread every method refuses (false, -1, empty, null) as CEF's do.
// The model of a context menu is the browser's, lent to the menu's events: once its menu is done it
// is detached and refuses everywhere. Drag data follows CEF's rules: a link is a valid URL, a file
// dragged out of a page has a name and contents, files dragged in have paths; data handed to a drag
// event is read-only and its setters change nothing.
#include <mutex>
#include <thread>
#include <vector>

#include "include/cef_drag_handler.h"
#include "include/cef_drag_data.h"
#include "include/cef_menu_model.h"
#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_periphery.h"

namespace fpcef {
namespace {

class MenuModel : public CefMenuModel {
 public:
  MenuModel(CefRefPtr<CefMenuModelDelegate> delegate, bool submenu)
      : delegate_(delegate), submenu_(submenu), owner_(std::this_thread::get_id()) {}

  bool IsSubMenu() override { return usable() && submenu_; }
  bool Clear() override {
    if (!usable()) return false;
    items_.clear();
    return true;
  }
  size_t GetCount() override { return usable() ? items_.size() : 0; }
  bool AddSeparator() override { return InsertSeparatorAt(GetCount()); }
  bool AddItem(int id, const CefString& label) override { return InsertItemAt(GetCount(), id, label); }
  bool AddCheckItem(int id, const CefString& label) override { return InsertCheckItemAt(GetCount(), id, label); }
  bool AddRadioItem(int id, const CefString& label, int group) override {
    return InsertRadioItemAt(GetCount(), id, label, group);
  }
  CefRefPtr<CefMenuModel> AddSubMenu(int id, const CefString& label) override {
    return InsertSubMenuAt(GetCount(), id, label);
  }
  bool InsertSeparatorAt(size_t index) override { return insert(index, {MENUITEMTYPE_SEPARATOR, -1, CefString()}); }
  bool InsertItemAt(size_t index, int id, const CefString& label) override {
    return insert(index, {MENUITEMTYPE_COMMAND, id, label});
  }
  bool InsertCheckItemAt(size_t index, int id, const CefString& label) override {
    return insert(index, {MENUITEMTYPE_CHECK, id, label});
  }
  bool InsertRadioItemAt(size_t index, int id, const CefString& label, int group) override {
    Item item{MENUITEMTYPE_RADIO, id, label};
    item.group = group;
    return insert(index, item);
  }
  CefRefPtr<CefMenuModel> InsertSubMenuAt(size_t index, int id, const CefString& label) override {
    if (!usable()) return nullptr;
    Item item{MENUITEMTYPE_SUBMENU, id, label};
    item.submenu = new MenuModel(delegate_, true);
    if (!insert(index, item)) return nullptr;
    return item.submenu.get();
  }
  bool Remove(int id) override { return RemoveAt(indexOf(id)); }
  bool RemoveAt(size_t index) override {
    if (!usable() || index >= items_.size()) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  int GetIndexOf(int id) override {
    if (!usable()) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].id == id && items_[i].type != MENUITEMTYPE_SEPARATOR) return static_cast<int>(i);
    return -1;
  }
  int GetCommandIdAt(size_t index) override { return has(index) ? items_[index].id : -1; }
  bool SetCommandIdAt(size_t index, int id) override { return at(index, [id](Item& i) { i.id = id; }); }
  CefString GetLabel(int id) override { return GetLabelAt(indexOf(id)); }
  CefString GetLabelAt(size_t index) override { return has(index) ? items_[index].label : CefString(); }
  bool SetLabel(int id, const CefString& label) override { return SetLabelAt(indexOf(id), label); }
  bool SetLabelAt(size_t index, const CefString& label) override {
    return at(index, [&label](Item& i) { i.label = label; });
  }
  MenuItemType GetType(int id) override { return GetTypeAt(indexOf(id)); }
  MenuItemType GetTypeAt(size_t index) override { return has(index) ? items_[index].type : MENUITEMTYPE_NONE; }
  int GetGroupId(int id) override { return GetGroupIdAt(indexOf(id)); }
  int GetGroupIdAt(size_t index) override { return has(index) ? items_[index].group : -1; }
  bool SetGroupId(int id, int group) override { return SetGroupIdAt(indexOf(id), group); }
  bool SetGroupIdAt(size_t index, int group) override { return at(index, [group](Item& i) { i.group = group; }); }
  CefRefPtr<CefMenuModel> GetSubMenu(int id) override { return GetSubMenuAt(indexOf(id)); }
  CefRefPtr<CefMenuModel> GetSubMenuAt(size_t index) override {
    return has(index) ? items_[index].submenu.get() : nullptr;
  }
  bool IsVisible(int id) override { return IsVisibleAt(indexOf(id)); }
  bool IsVisibleAt(size_t index) override { return has(index) && items_[index].visible; }
  bool SetVisible(int id, bool v) override { return SetVisibleAt(indexOf(id), v); }
  bool SetVisibleAt(size_t index, bool v) override { return at(index, [v](Item& i) { i.visible = v; }); }
  bool IsEnabled(int id) override { return IsEnabledAt(indexOf(id)); }
  bool IsEnabledAt(size_t index) override { return has(index) && items_[index].enabled; }
  bool SetEnabled(int id, bool v) override { return SetEnabledAt(indexOf(id), v); }
  bool SetEnabledAt(size_t index, bool v) override { return at(index, [v](Item& i) { i.enabled = v; }); }
  bool IsChecked(int id) override { return IsCheckedAt(indexOf(id)); }
  bool IsCheckedAt(size_t index) override { return has(index) && items_[index].checked; }
  bool SetChecked(int id, bool v) override { return SetCheckedAt(indexOf(id), v); }
  bool SetCheckedAt(size_t index, bool v) override {
    if (!has(index) || (items_[index].type != MENUITEMTYPE_CHECK && items_[index].type != MENUITEMTYPE_RADIO))
      return false;
    Item& item = items_[index];
    // Checking a radio item unchecks the others of its group.
    if (v && item.type == MENUITEMTYPE_RADIO)
      for (Item& other : items_)
        if (other.type == MENUITEMTYPE_RADIO && other.group == item.group) other.checked = false;
    item.checked = v;
    return true;
  }
  bool HasAccelerator(int id) override { return HasAcceleratorAt(indexOf(id)); }
  bool HasAcceleratorAt(size_t index) override { return has(index) && items_[index].key_code != 0; }
  bool SetAccelerator(int id, int key, bool shift, bool ctrl, bool alt) override {
    return SetAcceleratorAt(indexOf(id), key, shift, ctrl, alt);
  }
  bool SetAcceleratorAt(size_t index, int key, bool shift, bool ctrl, bool alt) override {
    return at(index, [=](Item& i) {
      i.key_code = key;
      i.shift = shift;
      i.ctrl = ctrl;
      i.alt = alt;
    });
  }
  bool RemoveAccelerator(int id) override { return RemoveAcceleratorAt(indexOf(id)); }
  bool RemoveAcceleratorAt(size_t index) override { return SetAcceleratorAt(index, 0, false, false, false); }
  bool GetAccelerator(int id, int& key, bool& shift, bool& ctrl, bool& alt) override {
    return GetAcceleratorAt(indexOf(id), key, shift, ctrl, alt);
  }
  bool GetAcceleratorAt(size_t index, int& key, bool& shift, bool& ctrl, bool& alt) override {
    if (!HasAcceleratorAt(index)) return false;
    const Item& i = items_[index];
    key = i.key_code, shift = i.shift, ctrl = i.ctrl, alt = i.alt;
    return true;
  }
  bool SetColor(int id, cef_menu_color_type_t type, cef_color_t color) override {
    if (!usable()) return false;
    if (id == -1) return setColor(default_colors_, type, color);
    const size_t index = indexOf(id);
    return index < items_.size() && setColor(items_[index].colors, type, color);
  }
  bool SetColorAt(int index, cef_menu_color_type_t type, cef_color_t color) override {
    if (!usable()) return false;
    if (index == -1) return setColor(default_colors_, type, color);
    return index >= 0 && static_cast<size_t>(index) < items_.size() &&
           setColor(items_[static_cast<size_t>(index)].colors, type, color);
  }
  bool GetColor(int id, cef_menu_color_type_t type, cef_color_t& color) override {
    if (!usable() || type < 0 || type >= CEF_MENU_COLOR_COUNT) return false;
    const size_t index = id == -1 ? items_.size() : indexOf(id);
    if (id != -1 && index >= items_.size()) return false;
    color = id == -1 ? default_colors_[type] : items_[index].colors[type];
    return true;
  }
  bool GetColorAt(int index, cef_menu_color_type_t type, cef_color_t& color) override {
    if (!usable() || type < 0 || type >= CEF_MENU_COLOR_COUNT) return false;
    if (index == -1) {
      color = default_colors_[type];
      return true;
    }
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
    color = items_[static_cast<size_t>(index)].colors[type];
    return true;
  }
  bool SetFontList(int id, const CefString& font) override {
    if (!usable()) return false;
    if (id == -1) return (default_font_ = font), true;
    return at(indexOf(id), [&font](Item& i) { i.font = font; });
  }
  bool SetFontListAt(int index, const CefString& font) override {
    if (!usable()) return false;
    if (index == -1) return (default_font_ = font), true;
    return index >= 0 && at(static_cast<size_t>(index), [&font](Item& i) { i.font = font; });
  }

  // The menu is done: this model and its sub-menus refuse from now on. Owner thread only.
  void detach() {
    if (std::this_thread::get_id() != owner_) return;
    for (Item& item : items_)
      if (item.submenu) item.submenu->detach();
    detached_.store(true);
  }

 private:
  struct Item {
    Item(cef_menu_item_type_t t, int i, const CefString& l) : type(t), id(i), label(l) {}
    cef_menu_item_type_t type;
    int id;
    CefString label;
    int group = -1;
    bool visible = true, enabled = true, checked = false;
    int key_code = 0;
    bool shift = false, ctrl = false, alt = false;
    cef_color_t colors[CEF_MENU_COLOR_COUNT] = {};
    CefString font;
    CefRefPtr<MenuModel> submenu;
  };
  // Only the owner thread reaches the items, and only until the model is detached.
  bool usable() const { return !detached_.load() && std::this_thread::get_id() == owner_; }
  bool has(size_t index) const { return usable() && index < items_.size(); }
  size_t indexOf(int id) {
    const int i = GetIndexOf(id);
    return i < 0 ? items_.size() : static_cast<size_t>(i);
  }
  bool insert(size_t index, const Item& item) {
    if (!usable() || index > items_.size()) return false;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    return true;
  }
  template <class F>
  bool at(size_t index, F change) {
    if (!has(index)) return false;
    change(items_[index]);
    return true;
  }
  static bool setColor(cef_color_t* colors, cef_menu_color_type_t type, cef_color_t color) {
    if (type < 0 || type >= CEF_MENU_COLOR_COUNT) return false;
    colors[type] = color;
    return true;
  }

  CefRefPtr<CefMenuModelDelegate> delegate_;
  const bool submenu_;
  const std::thread::id owner_;
  std::atomic<bool> detached_{false};
  std::vector<Item> items_;
  cef_color_t default_colors_[CEF_MENU_COLOR_COUNT] = {};
  CefString default_font_;
  FP_COUNTED_REFCOUNTING(MenuModel, kMenuModel);
};

// A URL as a link needs one: a scheme (a letter, then letters, digits, "+", "-", ".") and a colon
// with something after it. Anything else is no link.
bool validUrl(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return url.find_first_of(" \t\r\n") == std::string::npos;
}

std::string lastPart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class DragData : public CefDragData {
 public:
  DragData(const cef_test_driver::DragData& d, CefRefPtr<CefImage> image, bool read_only)
      : d_(d), image_(image), read_only_(read_only) {
    if (!validUrl(d_.link_url)) d_.link_url.clear();
  }

  CefRefPtr<CefDragData> Clone() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return new DragData(d_, image_ ? ShareImage(image_) : nullptr, false);  // a clone is writable
  }
  bool IsReadOnly() override { return read_only_; }
  bool IsLink() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !d_.link_url.empty() && !draggedOut();
  }
  bool IsFragment() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return d_.link_url.empty() && !draggedOut() && d_.files.empty();
  }
  bool IsFile() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return (d_.link_url.empty() && draggedOut()) || !d_.files.empty();
  }
  CefString GetLinkURL() override { return get(d_.link_url); }
  CefString GetLinkTitle() override { return get(d_.link_title); }
  CefString GetLinkMetadata() override { return get(d_.link_metadata); }
  CefString GetFragmentText() override { return get(d_.fragment_text); }
  CefString GetFragmentHtml() override { return get(d_.fragment_html); }
  CefString GetFragmentBaseURL() override { return get(d_.fragment_base_url); }
  CefString GetFileName() override { return get(d_.file_name); }
  size_t GetFileContents(CefRefPtr<CefStreamWriter> writer) override {
    std::string contents;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (d_.file_contents.empty()) return 0;
      if (!writer) return d_.file_contents.size();
      contents = d_.file_contents;
    }
    return writer->Write(contents.data(), 1, contents.size());  // outside the lock: the writer may call back
  }
  bool GetFileNames(std::vector<CefString>& names) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& f : d_.files) names.push_back(f.second.empty() ? lastPart(f.first) : f.second);
    return !d_.files.empty();
  }
  void SetLinkURL(const CefString& v) override {
    const std::string url = v.ToString();
    set(d_.link_url, validUrl(url) ? url : std::string());
  }
  void SetLinkTitle(const CefString& v) override { set(d_.link_title, v.ToString()); }
  void SetLinkMetadata(const CefString& v) override { set(d_.link_metadata, v.ToString()); }
  void SetFragmentText(const CefString& v) override { set(d_.fragment_text, v.ToString()); }
  void SetFragmentHtml(const CefString& v) override { set(d_.fragment_html, v.ToString()); }
  void SetFragmentBaseURL(const CefString& v) override { set(d_.fragment_base_url, v.ToString()); }
  void ResetFileContents() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read_only_) return;
    d_.file_name.clear();
    d_.file_contents.clear();
  }
  void AddFile(const CefString& path, const CefString& display_name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) d_.files.emplace_back(path.ToString(), display_name.ToString());
  }
  void ClearFilenames() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) d_.files.clear();
  }
  CefRefPtr<CefImage> GetImage() override { return image_; }
  CefPoint GetImageHotspot() override { return CefPoint(d_.image_hotspot_x, d_.image_hotspot_y); }
  bool HasImage() override { return image_ != nullptr; }

 private:
  bool draggedOut() const { return !d_.file_name.empty() || !d_.file_contents.empty(); }
  CefString get(const std::string& field) {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }
  void set(std::string& field, const std::string& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) field = v;
  }
  std::mutex mutex_;
  cef_test_driver::DragData d_;    // guarded by mutex_ (the image fields stay as made)
  const CefRefPtr<CefImage> image_;  // what the drag shows, fixed at creation
  const bool read_only_;
  FP_COUNTED_REFCOUNTING(DragData, kDragData);
};

}  // namespace

CefRefPtr<CefMenuModel> CreateMenuModelFor(CefRefPtr<CefMenuModelDelegate> d) { return new MenuModel(d, false); }

CefRefPtr<CefMenuModel> CreateContextMenuModel() { return new MenuModel(nullptr, false); }

void DetachMenuModel(CefRefPtr<CefMenuModel> model) {
  if (MenuModel* m = dynamic_cast<MenuModel*>(model.get())) m->detach();
}

CefRefPtr<CefDragData> CreateDragData(const cef_test_driver::DragData& data, bool read_only) {
  CefRefPtr<CefImage> image;
  if (!data.image_png.empty()) {
    image = CreateImage();
    if (!image->AddPNG(1.0f, data.image_png.data(), data.image_png.size())) image = nullptr;
  }
  return new DragData(data, image, read_only);
}

}  // namespace fpcef

using namespace fpcef;

// Without a running CEF there is no UI thread to ask about; with one, as in CEF, only TID_UI makes
// menu models.
FP_CEF_ENTRY CefRefPtr<CefMenuModel> fpcef_menu_model_create(CefRefPtr<CefMenuModelDelegate> d) {
  if (!d || (ThreadsRunning() && !CurrentlyOn(TID_UI))) return nullptr;
  return CreateMenuModelFor(d);
}

FP_CEF_ENTRY CefRefPtr<CefDragData> fpcef_drag_data_create() { return CreateDragData(cef_test_driver::DragData(), false); }

// The user drags data into the browser: OnDragEnter on TID_UI with read-only data; the handler's
// true cancels the drag ("drag cancel"), false lets the browser handle it ("drag default").
FP_CEF_ENTRY bool fpcef_driver_drag_enter(int id, const cef_test_driver::DragData& data, uint32 mask) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  return b && RunTracked(TID_UI, [b, data, mask] {
           CefRefPtr<CefDragHandler> h = HandlerOf(b, &CefClient::GetDragHandler);
           const bool cancel =
               h && h->OnDragEnter(BrowserOut(b), CreateDragData(data, true), static_cast<cef_drag_operations_mask_t>(mask));
           RecordAnswer(cancel ? "drag cancel" : "drag default");
         });
}
