// TPStorage and the AutoComplete forms cleaner against an in-process store with Protected
// Storage's interface (the real one, under Wine, answers every method with E_NOTIMPL).
#include <objbase.h>

#include "IeOsSupport.h"
#include "cleaners/PStorage.h"
#include "cleaners/Cleaners.h"

using namespace ieos_test;

namespace {

// kForms is passed as both the type and the subtype GUID in every listing and removal below, and
// EnumItems records both so that the tests can compare them with IsEqualGUID.
constexpr GUID kForms = {0xe161255a, 0x37c3, 0x11d2, {0xbc, 0xaa, 0x00, 0xc0, 0x4f, 0xd9, 0x29, 0xdb}};

// Counted is the base of every COM object here. refs starts at 1 for the test that owns the
// object, so a count back at 1 after a run shows that each AddRef by the code under test was
// matched by a Release.
template <class Interface>
class Counted : public Interface {
public:
    // Every interface is refused, so the code under test has to work through the pointer it was
    // handed and cannot reach the object another way.
    HRESULT WINAPI QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef and Release only count and never delete, because these objects are members or locals
    // of the test and not heap allocations.
    ULONG WINAPI AddRef() override { return ++refs; }
    ULONG WINAPI Release() override { return --refs; }
    ULONG refs = 1;
};

// FakeEnum hands out names starting at position at. It records each requested count in asked and
// each delivered count in given, so a test can check how the caller batches its calls.
class FakeEnum : public Counted<IEnumPStoreItems> {
public:
    std::vector<std::wstring> names;
    size_t at = 0;
    std::vector<DWORD> asked, given;
    // Each name is copied into a CoTaskMemAlloc buffer that the caller then owns. With 20 names
    // and celt 16, the calls deliver 16 (S_OK), then 4 (S_FALSE), then 0 (S_FALSE), which gives
    // asked {16,16,16} and given {16,4,0}.
    HRESULT WINAPI Next(DWORD celt, LPWSTR* rgelt, DWORD* fetched) override
    {
        asked.push_back(celt);
        DWORD n = 0;
        // at advances together with n, so the next call resumes where this one stopped. Reset is
        // not implemented, so nothing rewinds it.
        for (; n < celt && at < names.size(); ++n, ++at) {
            const std::wstring& name = names[at];
            rgelt[n] = static_cast<LPWSTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(wchar_t)));
            wcscpy(rgelt[n], name.c_str());
        }
        *fetched = n;
        given.push_back(n);
        // S_OK only for a full batch; a short or empty batch gives S_FALSE with *fetched telling
        // how many names are valid.
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT WINAPI Skip(DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI Reset() override { return E_NOTIMPL; }
    HRESULT WINAPI Clone(IEnumPStoreItems**) override { return E_NOTIMPL; }
};

// Only EnumItems and DeleteItem do any work; each call's key, GUIDs, prompt and flags are logged
// for the tests to inspect.
class FakeStore : public Counted<IPStore> {
public:
    // The enumerator is a member handed out by address with an AddRef, so its refs returning to 1
    // shows that the caller released it.
    FakeEnum enumerator;
    // Setting a failure here makes EnumItems fail before it hands out the enumerator.
    HRESULT enumResult = S_OK;
    // Names that DeleteItem accepted, in call order; refused names are not added.
    std::vector<std::wstring> deleted;
    std::wstring refuse; // DeleteItem fails for this name
    // One record per EnumItems or DeleteItem call. EnumItems has no prompt, so its record holds a
    // value-initialised PST_PROMPTINFO.
    struct Call {
        PST_KEY key;
        GUID type, subtype;
        PST_PROMPTINFO prompt;
        DWORD flags;
    };
    std::vector<Call> enumCalls, deleteCalls;

    // The call is logged before the result is checked, so failed listings are counted too. *out is
    // cleared first, so a failing call never leaves a stale pointer behind.
    HRESULT WINAPI EnumItems(PST_KEY key, const GUID* type, const GUID* subtype, DWORD flags,
                             IEnumPStoreItems** out) override
    {
        // type and subtype are dereferenced, so the caller must pass non-null GUIDs.
        enumCalls.push_back({key, *type, *subtype, {}, flags});
        *out = nullptr;
        if (FAILED(enumResult))
            return enumResult;
        enumerator.AddRef();
        *out = &enumerator;
        return S_OK;
    }
    HRESULT WINAPI DeleteItem(PST_KEY key, const GUID* type, const GUID* subtype, LPCWSTR name, PST_PROMPTINFO* prompt,
                              DWORD flags) override
    {
        // *prompt is copied, so every DeleteItem call needs a non-null prompt, whose fields the
        // first test then checks.
        deleteCalls.push_back({key, *type, *subtype, *prompt, flags});
        // A name equal to refuse is logged as a call but gets E_ACCESSDENIED and stays out of
        // deleted.
        if (name == refuse)
            return E_ACCESSDENIED;
        deleted.push_back(name);
        return S_OK;
    }
    // Not called.
    HRESULT WINAPI GetInfo(PST_PROVIDERINFO**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetProvParam(DWORD, DWORD*, BYTE**, DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI SetProvParam(DWORD, DWORD, BYTE*, DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI CreateType(PST_KEY, const GUID*, PST_TYPEINFO*, DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI GetTypeInfo(PST_KEY, const GUID*, PST_TYPEINFO**, DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI DeleteType(PST_KEY, const GUID*, DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI CreateSubtype(PST_KEY, const GUID*, const GUID*, PST_TYPEINFO*, PST_ACCESSRULESET*, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI GetSubtypeInfo(PST_KEY, const GUID*, const GUID*, PST_TYPEINFO**, DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI DeleteSubtype(PST_KEY, const GUID*, const GUID*, DWORD) override { return E_NOTIMPL; }
    HRESULT WINAPI ReadAccessRuleset(PST_KEY, const GUID*, const GUID*, PST_ACCESSRULESET**, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI WriteAccessRuleset(PST_KEY, const GUID*, const GUID*, PST_ACCESSRULESET*, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI EnumTypes(PST_KEY, DWORD, IEnumPStoreTypes**) override { return E_NOTIMPL; }
    HRESULT WINAPI EnumSubtypes(PST_KEY, const GUID*, DWORD, IEnumPStoreTypes**) override { return E_NOTIMPL; }
    HRESULT WINAPI ReadItem(PST_KEY, const GUID*, const GUID*, LPCWSTR, DWORD*, BYTE**, PST_PROMPTINFO*, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI WriteItem(PST_KEY, const GUID*, const GUID*, LPCWSTR, DWORD, BYTE*, PST_PROMPTINFO*, DWORD,
                             DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI OpenItem(PST_KEY, const GUID*, const GUID*, LPCWSTR, DWORD, PST_PROMPTINFO*, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT WINAPI CloseItem(PST_KEY, const GUID*, const GUID*, LPCWSTR, DWORD) override { return E_NOTIMPL; }
};

// The store the factory hands out, and what the factory was asked.
FakeStore* currentStore = nullptr;
// A failing value here makes FakeCreate return it without touching *out or the store's count.
HRESULT createResult = S_OK;
// The arguments of each factory call, kept so a test can check that TPStorage asks for no
// particular provider, passes no reserved pointer and uses zero flags.
struct CreateCall {
    PST_PROVIDERID* provider;
    void* reserved;
    DWORD flags;
};
std::vector<CreateCall> createCalls;

// Installed through TPStorage::SetCreateInstance. Each successful call adds a reference to
// currentStore, so two Connects would leave refs at 3 unless the first connection was released.
HRESULT WINAPI FakeCreate(IPStore** out, PST_PROVIDERID* provider, void* reserved, DWORD flags)
{
    createCalls.push_back({provider, reserved, flags});
    if (FAILED(createResult))
        return createResult;
    // currentStore must have been set by FakeProtectedStorage before any call that succeeds.
    currentStore->AddRef();
    *out = currentStore;
    return S_OK;
}

// Puts the fake factory in place for one test.
struct FakeProtectedStorage {
    FakeStore store;
    // These globals outlive each test, so the constructor resets them before installing the
    // factory. It must be built before the TPStorage it serves connects.
    FakeProtectedStorage()
    {
        currentStore = &store;
        createResult = S_OK;
        createCalls.clear();
        TPStorage::SetCreateInstance(&FakeCreate);
    }
    // The factory is cleared before store is destroyed, so TPStorage is never left pointing at a
    // store that no longer exists.
    ~FakeProtectedStorage()
    {
        TPStorage::SetCreateInstance(nullptr);
        currentStore = nullptr;
    }
};

// Every line of the forms cleaner starts with this tag; kSummary is the last line of each run,
// even when the store cannot be reached.
const std::string kTag = "[IE AutoComplete Forms]";
const std::string kSummary = kTag + " IE AutoComplete Forms have been cleaned.";

} // namespace

// Twenty names, so the listing needs more than one batch of sixteen.
TEST(PStorage, ConnectListRemoveAndDisconnect)
{
    FakeProtectedStorage fake;
    for (int i = 0; i < 20; ++i)
        fake.store.enumerator.names.push_back(L"field" + std::to_wstring(i));
    {
        TPStorage storage;
        EXPECT_TRUE(TPStorage::Available());
        // Before Connect, RemoveItem returns false without reaching the store.
        EXPECT_FALSE(storage.RemoveItem(kForms, kForms, "field0")) << "not connected";
        ASSERT_TRUE(storage.Connect());
        ASSERT_TRUE(storage.Connect()) << "connecting again drops the first connection";
        // Two references: the test's own and the live connection's. A third would mean the first
        // connection was kept.
        EXPECT_EQ(fake.store.refs, 2u);
        ASSERT_EQ(createCalls.size(), 2u);
        EXPECT_EQ(createCalls[0].provider, nullptr);
        EXPECT_EQ(createCalls[0].reserved, nullptr);
        EXPECT_EQ(createCalls[0].flags, 0u);

        const TItemList items = storage.ListItems(kForms, kForms);
        ASSERT_EQ(items.Count(), 20);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(items.Get(i), "field" + std::to_string(i));
        // Sixteen at a time while names come.
        EXPECT_EQ(fake.store.enumerator.asked, (std::vector<DWORD>{16, 16, 16}));
        EXPECT_EQ(fake.store.enumerator.given, (std::vector<DWORD>{16, 4, 0}));
        // Back to the enumerator's own reference, so ListItems released what EnumItems gave it.
        EXPECT_EQ(fake.store.enumerator.refs, 1u) << "the enumerator is released";
        ASSERT_EQ(fake.store.enumCalls.size(), 1u);
        EXPECT_EQ(fake.store.enumCalls[0].key, 0u) << "the current user's storage";
        EXPECT_TRUE(IsEqualGUID(fake.store.enumCalls[0].type, kForms));
        EXPECT_TRUE(IsEqualGUID(fake.store.enumCalls[0].subtype, kForms));

        // The name goes in narrow and reaches the store as the wide L"field3".
        EXPECT_TRUE(storage.RemoveItem(kForms, kForms, "field3"));
        ASSERT_EQ(fake.store.deleteCalls.size(), 1u);
        const PST_PROMPTINFO& prompt = fake.store.deleteCalls[0].prompt;
        // The prompt TPStorage builds has its size set, flag value 4, no owner window and an empty
        // but non-null prompt string.
        EXPECT_EQ(prompt.cbSize, sizeof(PST_PROMPTINFO));
        EXPECT_EQ(prompt.dwPromptFlags, 4u);
        EXPECT_EQ(prompt.hwndApp, nullptr);
        ASSERT_NE(prompt.szPrompt, nullptr);
        EXPECT_EQ(prompt.szPrompt[0], L'\0');
        EXPECT_EQ(fake.store.deleteCalls[0].flags, 0u);
        EXPECT_EQ(fake.store.deleted, std::vector<std::wstring>{L"field3"});
    }
    // Leaving the inner scope destroys storage, and the count returns to 1.
    EXPECT_EQ(fake.store.refs, 1u) << "the destructor disconnects";
}

// A failed factory call leaves storage unconnected, and ListItems on it returns an empty list.
// After a good Connect, a failing EnumItems also gives an empty list.
TEST(PStorage, ARefusedConnectionOrAFailedListing)
{
    FakeProtectedStorage fake;
    createResult = E_FAIL;
    TPStorage storage;
    EXPECT_FALSE(storage.Connect());
    EXPECT_FALSE(storage.Connected());
    EXPECT_EQ(storage.ListItems(kForms, kForms).Count(), 0);

    createResult = S_OK;
    fake.store.enumResult = E_NOTIMPL;
    // A name is present only to show that nothing is read from the enumerator when EnumItems
    // fails.
    fake.store.enumerator.names = {L"never listed"};
    ASSERT_TRUE(storage.Connect());
    EXPECT_EQ(storage.ListItems(kForms, kForms).Count(), 0);
}

// The cleaner lists every name and then removes each one with a line of its own. The refused name
// gets an "Unable to remove" line, and the summary comes last.
TEST(AutoCompleteForms, EveryItemIsRemovedWithItsLine)
{
    FakeProtectedStorage fake;
    // A name longer than 255 characters is kept whole, so that its removal can succeed.
    const std::string longName(300, 'n');
    // The wide 300-character name matches longName, so its line and its deletion can both be
    // checked in full.
    fake.store.enumerator.names = {L"q", L"email", std::wstring(300, L'n'), L"refused"};
    fake.store.refuse = L"refused";
    CleanerForm f;
    cleaners::CleanIEAutoCompleteForms(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()), (std::vector<std::string>{kTag + " Removed item \"q\" successfully.",
                                                       kTag + " Removed item \"email\" successfully.",
                                                       kTag + " Removed item \"" + longName + "\" successfully.",
                                                       kTag + " Unable to remove item \"refused\".", kSummary}));
    // The refused name is missing here, although its DeleteItem call was made.
    EXPECT_EQ(fake.store.deleted, (std::vector<std::wstring>{L"q", L"email", std::wstring(300, L'n')}));
    // Both the connection and the enumerator were released by the end of the run.
    EXPECT_EQ(fake.store.refs, 1u) << "released at the end";
}

// When the factory fails, the only line is the summary and nothing is deleted.
TEST(AutoCompleteForms, OnlyTheSummaryWhenTheStoreCannotBeReached)
{
    FakeProtectedStorage fake;
    fake.store.enumerator.names = {L"q"};
    createResult = E_FAIL;
    CleanerForm f;
    cleaners::CleanIEAutoCompleteForms(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{kSummary});
    EXPECT_TRUE(fake.store.deleted.empty());
}

// With SimulateOnly the lines read as in a real run with a "[SIMULATED] " prefix, yet DeleteItem
// is never called. The count back at 1 shows the connection was still opened and released.
TEST(AutoCompleteForms, AnalyzeListsEveryItemAndRemovesNone)
{
    FakeProtectedStorage fake;
    fake.store.enumerator.names = {L"q", L"email"};
    TRun run;
    run.SimulateOnly = true;
    cleaners::CleanIEAutoCompleteForms(run);
    EXPECT_EQ(Lines(run), (std::vector<std::string>{"[SIMULATED] " + kTag + " Removed item \"q\" successfully.",
                                                    "[SIMULATED] " + kTag + " Removed item \"email\" successfully.",
                                                    "[SIMULATED] " + kSummary}));
    EXPECT_TRUE(fake.store.deleteCalls.empty());
    EXPECT_TRUE(fake.store.deleted.empty());
    EXPECT_EQ(fake.store.refs, 1u) << "released at the end";
}

TEST(AutoCompleteForms, TheSystemStoreUnderThisPlatform)
{
    // Wine's pstorec.dll connects but implements no method: the list is empty. On Windows the
    // current user's real store would be emptied, so this runs only under Wine.
    if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "would empty the real store";
    // No FakeProtectedStorage is built here, so this test installs no factory of its own.
    CleanerForm f;
    cleaners::CleanIEAutoCompleteForms(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{kSummary});
}
