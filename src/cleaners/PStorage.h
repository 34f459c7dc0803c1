#pragma once
// TPStorage: the current user's Protected Storage (where Internet Explorer keeps AutoComplete
// form data), reached through pstorec.dll, which is loaded on first use and released at exit.

#include <string>
#include <vector>

#include "cleaners/PStorageIntfs.h"

// A list of names, in the order they were added.
class TEnumList {
public:
    int Count() const { return int(names_.size()); }
    void Add(const std::string& name) { names_.push_back(name); }
    std::string Get(int index) const { return names_.at(size_t(index)); }

private:
    std::vector<std::string> names_;
};

class TItemList : public TEnumList {};

class TPStorage {
public:
    TPStorage() = default;
    ~TPStorage() { Disconnect(); }
    TPStorage(const TPStorage&) = delete;
    TPStorage& operator=(const TPStorage&) = delete;

    // True when pstorec.dll and its factory were found (or a test's factory is set).
    static bool Available();
    // Connects to the store of `provider` (nullptr: the default provider); a connection that
    // exists is dropped first. False when unavailable or refused.
    bool Connect(PST_PROVIDERID* provider = nullptr);
    void Disconnect();
    bool Connected() const { return connected_; }

    // The names of the items of one type and subtype; empty when the store lists none.
    TItemList ListItems(const GUID& type, const GUID& subtype);
    // Deletes one item without asking the user; true when the store says it is deleted.
    bool RemoveItem(const GUID& type, const GUID& subtype, const std::string& name);

    // Tests put an in-process store in place of pstorec.dll's (nullptr: the library's again).
    static void SetCreateInstance(TPStoreCreateInstance factory);

private:
    PST_KEY key_ = PST_KEY_CURRENT_USER;
    bool connected_ = false;
    IPStore* store_ = nullptr;
};
