/*
 * Loads pstorec.dll and its PStoreCreateInstance once, on the first call that needs them, unless a
 * test has set its own factory, which then wins. Connect creates an IPStore through that factory
 * and marks the object connected. ListItems and RemoveItem return empty or false until then.
 * Disconnect releases the store, and the destructor calls it.
 */
#include "cleaners/PStorage.h"

#include <objbase.h>

#include <atomic>

#include "platform/LongPath.h"

namespace {

// pstorec.dll and its factory, looked up once; the library is released at exit.
class TPStoreLibrary {
public:
    TPStoreLibrary()
    {
        module_ = LoadLibraryA("pstorec.dll");
        if (!module_)
            return;
        // GetProcAddress returns a FARPROC; the cast passes through void* to reach the factory
        // type.
        create_ = reinterpret_cast<TPStoreCreateInstance>(
            reinterpret_cast<void*>(GetProcAddress(module_, "PStoreCreateInstance")));
        // A library without the factory is freed at once, so both members stay null and Available
        // reports false.
        if (!create_) {
            FreeLibrary(module_);
            module_ = nullptr;
        }
    }
    ~TPStoreLibrary()
    {
        if (module_)
            FreeLibrary(module_);
    }
    TPStoreLibrary(const TPStoreLibrary&) = delete;
    TPStoreLibrary& operator=(const TPStoreLibrary&) = delete;
    TPStoreCreateInstance Create() const { return create_; }

private:
    HMODULE module_ = nullptr;
    TPStoreCreateInstance create_ = nullptr;
};

std::atomic<TPStoreCreateInstance> testFactory = nullptr;

TPStoreCreateInstance Factory()
{
    if (TPStoreCreateInstance factory = testFactory.load())
        return factory;
    // Built on the first call made without a test factory and kept until exit; a failed load is
    // not retried.
    static const TPStoreLibrary library;
    return library.Create();
}

std::string Narrow(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating null, so 1 is an empty string and 0 a failed conversion;
    // L"ab" gives 3, and the null is popped after.
    if (size <= 1)
        return {};
    std::string result(size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();
    return result;
}

} // namespace

void TPStorage::SetCreateInstance(TPStoreCreateInstance factory)
{
    testFactory = factory;
}

bool TPStorage::Available()
{
    return Factory() != nullptr;
}

bool TPStorage::Connect(PST_PROVIDERID* provider)
{
    const TPStoreCreateInstance create = Factory();
    if (!create)
        return false;
    Disconnect();
    store_ = nullptr;
    // Only S_OK with a non-null store counts; any other result leaves the object unconnected.
    if (create(&store_, provider, nullptr, 0) == S_OK && store_) {
        connected_ = true;
        return true;
    }
    store_ = nullptr;
    return false;
}

void TPStorage::Disconnect()
{
    if (!connected_)
        return;
    store_->Release();
    store_ = nullptr;
    connected_ = false;
}

TItemList TPStorage::ListItems(const GUID& type, const GUID& subtype)
{
    TItemList items;
    if (!connected_)
        return items;
    IEnumPStoreItems* enumerator = nullptr;
    if (FAILED(store_->EnumItems(key_, &type, &subtype, 0, &enumerator)) || !enumerator)
        return items;
    // Up to 16 names a call, while a call gives any. Each name is the store's memory: ours to free.
    for (;;) {
        LPWSTR names[16] = {};
        DWORD fetched = 0;
        enumerator->Next(16, names, &fetched);
        if (fetched > 16)
            fetched = 16;
        for (DWORD i = 0; i < fetched; ++i) {
            if (names[i])
                items.Add(Narrow(names[i]));
            CoTaskMemFree(names[i]);
        }
        // The loop ends only when a call yields no names, whatever its result code.
        if (fetched == 0)
            break;
    }
    enumerator->Release();
    return items;
}

bool TPStorage::RemoveItem(const GUID& type, const GUID& subtype, const std::string& name)
{
    if (!connected_)
        return false;
    // Never a prompt: no window, no text.
    PST_PROMPTINFO prompt{};
    prompt.cbSize = sizeof prompt;
    prompt.dwPromptFlags = 4;
    prompt.hwndApp = nullptr;
    prompt.szPrompt = L"";
    const std::wstring wide = platform::Widen(name);
    return store_->DeleteItem(key_, &type, &subtype, wide.c_str(), &prompt, 0) == S_OK;
}
