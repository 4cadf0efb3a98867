// Menu models and drag data in memory.
#include <mutex>
#include <vector>

#include "include/cef_drag_data.h"
#include "include/cef_menu_model.h"
#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"

namespace fpcef {
namespace {

class MenuModel : public CefMenuModel {
 public:
  MenuModel(CefRefPtr<CefMenuModelDelegate> delegate, bool submenu) : delegate_(delegate), submenu_(submenu) {}

  bool IsSubMenu() override { return submenu_; }
  bool Clear() override {
    items_.clear();
    return true;
  }
  size_t GetCount() override { return items_.size(); }
  bool AddSeparator() override { return InsertSeparatorAt(items_.size()); }
  bool AddItem(int id, const CefString& label) override { return InsertItemAt(items_.size(), id, label); }
  bool AddCheckItem(int id, const CefString& label) override { return InsertCheckItemAt(items_.size(), id, label); }
  bool AddRadioItem(int id, const CefString& label, int group) override {
    return InsertRadioItemAt(items_.size(), id, label, group);
  }
  CefRefPtr<CefMenuModel> AddSubMenu(int id, const CefString& label) override {
    return InsertSubMenuAt(items_.size(), id, label);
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
    Item item{MENUITEMTYPE_SUBMENU, id, label};
    item.submenu = new MenuModel(delegate_, true);
    if (!insert(index, item)) return nullptr;
    return item.submenu;
  }
  bool Remove(int id) override { return RemoveAt(static_cast<size_t>(GetIndexOf(id))); }
  bool RemoveAt(size_t index) override {
    if (index >= items_.size()) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  int GetIndexOf(int id) override {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].id == id && items_[i].type != MENUITEMTYPE_SEPARATOR) return static_cast<int>(i);
    return -1;
  }
  int GetCommandIdAt(size_t index) override { return index < items_.size() ? items_[index].id : -1; }
  bool SetCommandIdAt(size_t index, int id) override { return at(index, [id](Item& i) { i.id = id; }); }
  CefString GetLabel(int id) override { return GetLabelAt(indexOf(id)); }
  CefString GetLabelAt(size_t index) override { return index < items_.size() ? items_[index].label : CefString(); }
  bool SetLabel(int id, const CefString& label) override { return SetLabelAt(indexOf(id), label); }
  bool SetLabelAt(size_t index, const CefString& label) override {
    return at(index, [&label](Item& i) { i.label = label; });
  }
  MenuItemType GetType(int id) override { return GetTypeAt(indexOf(id)); }
  MenuItemType GetTypeAt(size_t index) override { return index < items_.size() ? items_[index].type : MENUITEMTYPE_NONE; }
  int GetGroupId(int id) override { return GetGroupIdAt(indexOf(id)); }
  int GetGroupIdAt(size_t index) override { return index < items_.size() ? items_[index].group : -1; }
  bool SetGroupId(int id, int group) override { return SetGroupIdAt(indexOf(id), group); }
  bool SetGroupIdAt(size_t index, int group) override { return at(index, [group](Item& i) { i.group = group; }); }
  CefRefPtr<CefMenuModel> GetSubMenu(int id) override { return GetSubMenuAt(indexOf(id)); }
  CefRefPtr<CefMenuModel> GetSubMenuAt(size_t index) override {
    return index < items_.size() ? items_[index].submenu : nullptr;
  }
  bool IsVisible(int id) override { return IsVisibleAt(indexOf(id)); }
  bool IsVisibleAt(size_t index) override { return index < items_.size() && items_[index].visible; }
  bool SetVisible(int id, bool v) override { return SetVisibleAt(indexOf(id), v); }
  bool SetVisibleAt(size_t index, bool v) override { return at(index, [v](Item& i) { i.visible = v; }); }
  bool IsEnabled(int id) override { return IsEnabledAt(indexOf(id)); }
  bool IsEnabledAt(size_t index) override { return index < items_.size() && items_[index].enabled; }
  bool SetEnabled(int id, bool v) override { return SetEnabledAt(indexOf(id), v); }
  bool SetEnabledAt(size_t index, bool v) override { return at(index, [v](Item& i) { i.enabled = v; }); }
  bool IsChecked(int id) override { return IsCheckedAt(indexOf(id)); }
  bool IsCheckedAt(size_t index) override { return index < items_.size() && items_[index].checked; }
  bool SetChecked(int id, bool v) override { return SetCheckedAt(indexOf(id), v); }
  bool SetCheckedAt(size_t index, bool v) override {
    if (index >= items_.size() || (items_[index].type != MENUITEMTYPE_CHECK && items_[index].type != MENUITEMTYPE_RADIO))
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
  bool HasAcceleratorAt(size_t index) override { return index < items_.size() && items_[index].key_code != 0; }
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
    if (id == -1) return setColor(default_colors_, type, color);
    const size_t index = indexOf(id);
    return index < items_.size() && setColor(items_[index].colors, type, color);
  }
  bool SetColorAt(int index, cef_menu_color_type_t type, cef_color_t color) override {
    if (index == -1) return setColor(default_colors_, type, color);
    return index >= 0 && static_cast<size_t>(index) < items_.size() &&
           setColor(items_[static_cast<size_t>(index)].colors, type, color);
  }
  bool GetColor(int id, cef_menu_color_type_t type, cef_color_t& color) override {
    if (type < 0 || type >= CEF_MENU_COLOR_COUNT) return false;
    const size_t index = id == -1 ? items_.size() : indexOf(id);
    if (id != -1 && index >= items_.size()) return false;
    color = id == -1 ? default_colors_[type] : items_[index].colors[type];
    return true;
  }
  bool GetColorAt(int index, cef_menu_color_type_t type, cef_color_t& color) override {
    if (type < 0 || type >= CEF_MENU_COLOR_COUNT) return false;
    if (index == -1) {
      color = default_colors_[type];
      return true;
    }
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
    color = items_[static_cast<size_t>(index)].colors[type];
    return true;
  }
  bool SetFontList(int id, const CefString& font) override {
    if (id == -1) return (default_font_ = font), true;
    return at(indexOf(id), [&font](Item& i) { i.font = font; });
  }
  bool SetFontListAt(int index, const CefString& font) override {
    if (index == -1) return (default_font_ = font), true;
    return index >= 0 && at(static_cast<size_t>(index), [&font](Item& i) { i.font = font; });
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
    CefRefPtr<CefMenuModel> submenu;
  };
  size_t indexOf(int id) {
    const int i = GetIndexOf(id);
    return i < 0 ? items_.size() : static_cast<size_t>(i);
  }
  bool insert(size_t index, const Item& item) {
    if (index > items_.size()) return false;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    return true;
  }
  template <class F>
  bool at(size_t index, F change) {
    if (index >= items_.size()) return false;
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
  std::vector<Item> items_;
  cef_color_t default_colors_[CEF_MENU_COLOR_COUNT] = {};
  CefString default_font_;
  FP_COUNTED_REFCOUNTING(MenuModel, kMenuModel);
};

class DragData : public CefDragData {
 public:
  CefRefPtr<CefDragData> Clone() override {
    std::lock_guard<std::mutex> lock(mutex_);
    DragData* c = new DragData();
    c->link_url_ = link_url_, c->link_title_ = link_title_, c->link_metadata_ = link_metadata_;
    c->fragment_text_ = fragment_text_, c->fragment_html_ = fragment_html_, c->fragment_base_ = fragment_base_;
    c->files_ = files_;
    return c;
  }
  bool IsReadOnly() override { return read_only_; }
  bool IsLink() override { return !GetLinkURL().empty(); }
  bool IsFragment() override { return !GetFragmentText().empty() || !GetFragmentHtml().empty(); }
  bool IsFile() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return !files_.empty();
  }
  CefString GetLinkURL() override { return get(link_url_); }
  CefString GetLinkTitle() override { return get(link_title_); }
  CefString GetLinkMetadata() override { return get(link_metadata_); }
  CefString GetFragmentText() override { return get(fragment_text_); }
  CefString GetFragmentHtml() override { return get(fragment_html_); }
  CefString GetFragmentBaseURL() override { return get(fragment_base_); }
  CefString GetFileName() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.empty() ? CefString() : files_.front().second;
  }
  size_t GetFileContents(CefRefPtr<CefStreamWriter>) override { return 0; }
  bool GetFileNames(std::vector<CefString>& names) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& f : files_) names.push_back(f.second.empty() ? f.first : f.second);
    return !files_.empty();
  }
  void SetLinkURL(const CefString& v) override { set(link_url_, v); }
  void SetLinkTitle(const CefString& v) override { set(link_title_, v); }
  void SetLinkMetadata(const CefString& v) override { set(link_metadata_, v); }
  void SetFragmentText(const CefString& v) override { set(fragment_text_, v); }
  void SetFragmentHtml(const CefString& v) override { set(fragment_html_, v); }
  void SetFragmentBaseURL(const CefString& v) override { set(fragment_base_, v); }
  void ResetFileContents() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) files_.clear();
  }
  void AddFile(const CefString& path, const CefString& display_name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_ && !path.empty()) files_.emplace_back(path, display_name);
  }
  CefRefPtr<CefImage> GetImage() override { return nullptr; }
  CefPoint GetImageHotspot() override { return CefPoint(); }
  bool HasImage() override { return false; }

 private:
  CefString get(const CefString& field) {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }
  void set(CefString& field, const CefString& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!read_only_) field = v;
  }
  std::mutex mutex_;
  CefString link_url_, link_title_, link_metadata_, fragment_text_, fragment_html_, fragment_base_;
  std::vector<std::pair<CefString, CefString>> files_;
  bool read_only_ = false;
  FP_COUNTED_REFCOUNTING(DragData, kDragData);
};

}  // namespace
}  // namespace fpcef

CefRefPtr<CefMenuModel> fpcef::CreateMenuModelFor(CefRefPtr<CefMenuModelDelegate> d) {
  return new fpcef::MenuModel(d, false);
}

FP_CEF_ENTRY CefRefPtr<CefMenuModel> fpcef_menu_model_create(CefRefPtr<CefMenuModelDelegate> d) {
  if (!d) return nullptr;
  return fpcef::CreateMenuModelFor(d);
}

FP_CEF_ENTRY CefRefPtr<CefDragData> fpcef_drag_data_create() { return new fpcef::DragData(); }
