#include "os/taskbar.h"

#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <propidl.h>
#include <propsys.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <QWidget>
#include <cwchar>
#include <string>

#include "os/system_text_windows.h"

namespace tonnelix::os {

namespace {

// The program's name for the taskbar, the same for the process, its windows and its shortcut.
constexpr const wchar_t* kAppId = L"org.tonnelix.Tonnelix";
// The string resource (tonnelix.rc) that names a pinned button.
constexpr int kDisplayNameResource = 101;

// The shell's System.AppUserModel properties (propkey.h), named here so no GUID library is needed.
constexpr GUID kAppUserModel = {
    0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};
const PROPERTYKEY kRelaunchCommand{kAppUserModel, 2};
const PROPERTYKEY kRelaunchIconResource{kAppUserModel, 3};
const PROPERTYKEY kRelaunchDisplayNameResource{kAppUserModel, 4};
const PROPERTYKEY kId{kAppUserModel, 5};
// CLSID_ShellLink.
constexpr CLSID kShellLink = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Owns one reference to a COM object.
template <typename T>
class Com {
  public:
    Com() = default;
    ~Com() {
        if (object_) object_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return object_; }
    T* get() const { return object_; }
    void** out() { return reinterpret_cast<void**>(&object_); }

  private:
    T* object_ = nullptr;
};

// COM for this thread for as long as it lives, when it was not there already.
class ComScope {
  public:
    ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT result_;
};

// A property's text value; cleared when it goes.
class TextValue {
  public:
    explicit TextValue(const std::wstring& text) {
        ::PropVariantInit(&value_);
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
        if (!copy) return;
        std::wmemcpy(copy, text.c_str(), text.size() + 1);
        value_.vt = VT_LPWSTR;
        value_.pwszVal = copy;
    }
    ~TextValue() { ::PropVariantClear(&value_); }
    TextValue(const TextValue&) = delete;
    TextValue& operator=(const TextValue&) = delete;
    const PROPVARIANT& get() const { return value_; }

  private:
    PROPVARIANT value_;
};

std::wstring program_file() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return buffer.substr(0, length);
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> refused(const char* step, HRESULT result) {
    return std::string(step) + " : " + windows::error_text(static_cast<unsigned long>(result));
}

}  // namespace

void name_process_for_taskbar() {
    ::SetCurrentProcessExplicitAppUserModelID(kAppId);
}

void name_window_for_taskbar(QWidget* window) {
    const ComScope com;
    Com<IPropertyStore> store;
    if (FAILED(::SHGetPropertyStoreForWindow(reinterpret_cast<HWND>(window->winId()),
                                             __uuidof(IPropertyStore), store.out()))) {
        return;  // the button then starts the program as the process was started
    }
    const std::wstring program = program_file();
    // The relaunch properties count only once the window has its own name, set last.
    store->SetValue(kRelaunchCommand, TextValue(L"\"" + program + L"\" --user-library").get());
    store->SetValue(
        kRelaunchDisplayNameResource,
        TextValue(L"@" + program + L",-" + std::to_wstring(kDisplayNameResource)).get());
    store->SetValue(kRelaunchIconResource, TextValue(program + L",0").get());
    store->SetValue(kId, TextValue(kAppId).get());
}

std::optional<std::string> name_shortcut_for_taskbar(const std::filesystem::path& shortcut) {
    const ComScope com;
    Com<IShellLinkW> link;
    HRESULT result = ::CoCreateInstance(kShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                        __uuidof(IShellLinkW), link.out());
    if (FAILED(result)) return refused("ShellLink", result);
    Com<IPersistFile> file;
    if (FAILED(result = link->QueryInterface(__uuidof(IPersistFile), file.out()))) {
        return refused("IPersistFile", result);
    }
    const std::wstring name = windows::system_path(std::filesystem::absolute(shortcut));
    if (FAILED(result = file->Load(name.c_str(), STGM_READWRITE))) return refused("Load", result);
    Com<IPropertyStore> store;
    if (FAILED(result = link->QueryInterface(__uuidof(IPropertyStore), store.out()))) {
        return refused("IPropertyStore", result);
    }
    if (FAILED(result = store->SetValue(kId, TextValue(kAppId).get()))) {
        return refused("SetValue", result);
    }
    if (FAILED(result = store->Commit())) return refused("Commit", result);
    if (FAILED(result = file->Save(name.c_str(), TRUE))) return refused("Save", result);
    return std::nullopt;
}

}  // namespace tonnelix::os
