#pragma once
// What no removal takes. Two lists, asked by the removal primitives before they touch a path
// (TRun::RemoveFile, RemoveDirectoryTree and the walker's hook), so that every cleaner,
// plugin rule, the drive sweep and Analyze alike keep the same things:
// - the built-in list: the files and folders in which today's browsers keep what their users
//   keep (bookmarks, saved passwords and the key to them, settings, add-ons); plugin-tool's check
//   reads the same names (plugins/Check.cpp);
// - the user's Never remove list: files and folders; a folder keeps everything below it.
// The File Shredder lists are the user's explicit choice: while they run, only the user's list
// applies (TUserListOnly).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace removal {

enum class TBrowserKind { Chromium, Mozilla };

// One name of the built-in list.
struct TKeptName {
    std::string_view Name; // lower case, as the browser writes it but for the letter case
    TBrowserKind Kind;
    bool Folder;           // a folder: everything in it is kept with it
    std::string_view What; // what it holds, e.g. "the browser's bookmarks"
};

// Every name of the built-in list, files first.
std::span<const TKeptName> KeptNames();

// The built-in entry that a file or folder name is, whatever its letter case; a file also when
// it is one of the SQLite companions of a listed file ("-journal", "-wal", "-shm") or its ".bak"
// copy. Only the name is looked at: whether the item stands in a browser's profile is for
// TProtection to tell.
const TKeptName* KeptNameOf(std::string_view name, bool folder, TBrowserKind kind);

// Why a removal must leave a path: the item that is kept (the path itself, a folder above it,
// or, for a folder, an item below it) and what that item is ("holds the browser's bookmarks",
// "is on the Never remove list").
struct TKept {
    std::string Item;
    std::string What;
};

// The text after "was kept: " in a removal's line for `path`, without the closing full stop:
//   "it holds the browser's bookmarks"
//   "it lies in \"<item>\", which holds the browser's add-ons"
//   "it holds \"<item>\", which is on the Never remove list"
std::string KeptText(const std::string& path, const TKept& kept);

class TProtection {
public:
    // The Never remove list as the user gave it; blank entries are skipped, trailing
    // backslashes ignored, letter case ignored.
    void SetNeverRemove(const std::vector<std::string>& items);
    const std::vector<std::string>& NeverRemove() const { return items_; }

    // Why `path` (a file or a folder) must stay as it is named: it is on the Never remove list or
    // lies in a folder there, or it is an item of the built-in list or lies in a folder of it.
    // nullopt: it may go. One string scan for most paths; the disk is asked (a few attribute
    // reads) only when a name of the built-in list turns up.
    std::optional<TKept> WhyKept(const std::string& path) const;
    // The same for a folder that is to go with everything in it: also when it holds a kept item
    // anywhere below it (the walk never enters a link). `lookBelow` false: the caller has looked
    // at every item below already; the Never remove list is still asked.
    std::optional<TKept> WhyKeptTree(const std::string& folder, bool lookBelow = true) const;

    // While one lives, the built-in list is not applied: the File Shredder lists name what the
    // user chose to destroy. The Never remove list still is.
    class TUserListOnly {
    public:
        explicit TUserListOnly(TProtection& protection) : protection_(protection), was_(protection.builtIn_)
        {
            protection_.builtIn_ = false;
        }
        ~TUserListOnly() { protection_.builtIn_ = was_; }
        TUserListOnly(const TUserListOnly&) = delete;
        TUserListOnly& operator=(const TUserListOnly&) = delete;

    private:
        TProtection& protection_;
        bool was_;
    };

    static constexpr std::string_view kOnTheList = "is on the Never remove list";

private:
    std::optional<TKept> UserListed(const std::string& path) const;
    std::optional<TKept> BuiltIn(const std::string& path) const;

    std::vector<std::string> items_; // as given, trimmed
    std::vector<std::string> upper_; // the same, upper case, for the comparisons
    bool builtIn_ = true;
};

} // namespace removal
