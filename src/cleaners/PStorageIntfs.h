/*
 * Declares the method tables of a Protected Storage provider and its item enumerator as pure
 * virtual structs over IUnknown, and the function-pointer type of the factory that hands out the
 * provider. A caller gets the factory from the library by name and obtains an IPStore from it.
 * EnumItems then yields an IEnumPStoreItems over one type and subtype, Next hands out item names,
 * and each name can go to DeleteItem. The structs hold no data: each call is bound to its slot
 * only by the order of the virtual methods.
 */
#pragma once
// Protected Storage's COM interfaces, declared from their documented shape (pstorec.dll). Only
// IPStore::EnumItems, IPStore::DeleteItem and IEnumPStoreItems::Next are called; the other
// methods hold their places in the tables.

#include <windows.h>
#include <unknwn.h>

using PST_KEY = DWORD;
using PST_PROVIDERID = GUID;

// Passed as the Key argument of the item calls.
constexpr PST_KEY PST_KEY_CURRENT_USER = 0;

// Taken by pointer in DeleteItem, ReadItem, WriteItem and OpenItem. By the usual Windows
// convention, cbSize holds sizeof(PST_PROMPTINFO) so the callee can tell the layout.
struct PST_PROMPTINFO {
    DWORD cbSize;
    DWORD dwPromptFlags;
    HWND hwndApp;
    LPCWSTR szPrompt;
};

// Structures of methods that are never called: their pointers only.
struct PST_PROVIDERINFO;
struct PST_TYPEINFO;
struct PST_ACCESSRULESET;
struct IEnumPStoreTypes;

// {5A6F1EC0-2DB1-11D0-8C39-00C04FD9126B}
inline constexpr GUID IID_IPStore = {0x5a6f1ec0, 0x2db1, 0x11d0, {0x8c, 0x39, 0x00, 0xc0, 0x4f, 0xd9, 0x12, 0x6b}};

// IUnknown's three methods come first, so Next is the fourth slot. Reordering, adding or dropping
// a declaration here shifts every later slot and calls the wrong function.
struct IEnumPStoreItems : IUnknown {
    virtual HRESULT WINAPI Next(DWORD celt, LPWSTR* rgelt, DWORD* pceltFetched) = 0;
    virtual HRESULT WINAPI Skip(DWORD celt) = 0;
    virtual HRESULT WINAPI Reset() = 0;
    virtual HRESULT WINAPI Clone(IEnumPStoreItems** ppenum) = 0;
};

// DeleteItem and EnumItems sit near the end of the table, so every unused method before them must
// stay declared in this order. Each needs WINAPI so that the calling convention matches the
// library's.
struct IPStore : IUnknown {
    virtual HRESULT WINAPI GetInfo(PST_PROVIDERINFO** ppProperties) = 0;
    virtual HRESULT WINAPI GetProvParam(DWORD dwParam, DWORD* pcbData, BYTE** ppbData, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI SetProvParam(DWORD dwParam, DWORD cbData, BYTE* pbData, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI CreateType(PST_KEY Key, const GUID* pType, PST_TYPEINFO* pInfo, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI GetTypeInfo(PST_KEY Key, const GUID* pType, PST_TYPEINFO** ppInfo, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI DeleteType(PST_KEY Key, const GUID* pType, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI CreateSubtype(PST_KEY Key, const GUID* pType, const GUID* pSubtype, PST_TYPEINFO* pInfo,
                                         PST_ACCESSRULESET* pRules, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI GetSubtypeInfo(PST_KEY Key, const GUID* pType, const GUID* pSubtype,
                                          PST_TYPEINFO** ppInfo, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI DeleteSubtype(PST_KEY Key, const GUID* pType, const GUID* pSubtype, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI ReadAccessRuleset(PST_KEY Key, const GUID* pType, const GUID* pSubtype,
                                             PST_ACCESSRULESET** ppRules, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI WriteAccessRuleset(PST_KEY Key, const GUID* pType, const GUID* pSubtype,
                                              PST_ACCESSRULESET* pRules, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI EnumTypes(PST_KEY Key, DWORD dwFlags, IEnumPStoreTypes** ppenum) = 0;
    virtual HRESULT WINAPI EnumSubtypes(PST_KEY Key, const GUID* pType, DWORD dwFlags, IEnumPStoreTypes** ppenum) = 0;
    // An item is addressed by key, type GUID, subtype GUID and name.
    virtual HRESULT WINAPI DeleteItem(PST_KEY Key, const GUID* pItemType, const GUID* pItemSubtype,
                                      LPCWSTR szItemName, PST_PROMPTINFO* pPromptInfo, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI ReadItem(PST_KEY Key, const GUID* pItemType, const GUID* pItemSubtype, LPCWSTR szItemName,
                                    DWORD* pcbData, BYTE** ppbData, PST_PROMPTINFO* pPromptInfo, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI WriteItem(PST_KEY Key, const GUID* pItemType, const GUID* pItemSubtype, LPCWSTR szItemName,
                                     DWORD cbData, BYTE* pbData, PST_PROMPTINFO* pPromptInfo, DWORD dwDefaultConfirmationStyle,
                                     DWORD dwFlags) = 0;
    virtual HRESULT WINAPI OpenItem(PST_KEY Key, const GUID* pItemType, const GUID* pItemSubtype, LPCWSTR szItemName,
                                    DWORD ModeFlags, PST_PROMPTINFO* pPromptInfo, DWORD dwFlags) = 0;
    virtual HRESULT WINAPI CloseItem(PST_KEY Key, const GUID* pItemType, const GUID* pItemSubtype, LPCWSTR szItemName,
                                     DWORD dwFlags) = 0;
    // Returns through ppenum an enumerator of item names under one type and subtype. As in COM,
    // the caller owns it and must Release it.
    virtual HRESULT WINAPI EnumItems(PST_KEY Key, const GUID* pItemType, const GUID* pItemSubtype, DWORD dwFlags,
                                     IEnumPStoreItems** ppenum) = 0;
};

// pstorec.dll's factory of the store.
using TPStoreCreateInstance = HRESULT(WINAPI*)(IPStore** ppProvider, PST_PROVIDERID* pProviderID, void* pReserved,
                                               DWORD dwFlags);
