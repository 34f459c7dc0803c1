#include "cleaners/Cleaners.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/Registry.h"
#include "removal/RecurseDir.h"

namespace cleaners {

void CollectMore(TRun& form, const std::string& folder, const std::string& mask, bool recurse)
{
    TRecurseDir& walker = *form.RecurseDir;
    walker.Directory = folder;
    walker.Mask = mask;
    walker.RecurseSubDirs = recurse;
    walker.Stopped = form.CancelRequested; // a stop left from a cancelled run ends no later walk
    walker.Execute();
    walker.RecurseSubDirs = true; // the walker is shared: leave it as the others expect it
}

void Collect(TRun& form, const std::string& folder, const std::string& mask, bool recurse)
{
    form.FoundFiles.clear();
    form.FoundDirs.clear();
    CollectMore(form, folder, mask, recurse);
}

bool KeptUserFile(std::string_view path)
{
    // Explorer's own AppID: its jump list is the Quick Access list, pins and all.
    constexpr std::string_view kQuickAccess = "f01b4d95cf55d32a.automaticDestinations-ms";
    if (path.size() < kQuickAccess.size() + 1 || path[path.size() - kQuickAccess.size() - 1] != '\\')
        return false;
    const std::string_view name = path.substr(path.size() - kQuickAccess.size());
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), int(name.size()), kQuickAccess.data(),
                          int(kQuickAccess.size())) == CSTR_EQUAL;
}

bool SpareUserFiles(TRun& form)
{
    std::vector<std::string> kept;
    std::erase_if(form.FoundFiles, [&](const std::string& path) {
        if (!KeptUserFile(path))
            return false;
        kept.push_back(path);
        return true;
    });
    if (kept.empty())
        return false;
    std::erase_if(form.FoundDirs, [&](const std::string& dir) { return TRun::HoldsAny(dir, kept); });
    return true;
}

void CleanFolder(TRun& form, const TFolderCleaner& cleaner)
{
    const std::string folder = form.ComputerInfoEx.Folder(cleaner.Folder);
    // An unknown folder stays unknown: never the sub-folder of the current drive's root.
    Collect(form, folder.empty() ? folder : folder + std::string(cleaner.SubFolder), std::string(cleaner.Mask),
            cleaner.Recurse);
    // A walk that Cancel cut short found only part of the folder: nothing "has been cleaned".
    if (form.CancelRequested)
        return;
    if (!cleaner.Recurse)
        form.FoundDirs.clear();
    SpareUserFiles(form);
    form.RemoveFoundItems(cleaner.Texts);
}

void CleanRegistry(TRun& form, const TRegistryCleaner& cleaner)
{
    const std::string key(cleaner.Key);
    const platform::TRegIniFile registry(HKEY_CURRENT_USER, key);
    auto report = [&](bool removed, const std::string& name) {
        std::string line(cleaner.Tag);
        line.append(removed ? cleaner.Removed : cleaner.NotRemoved).append(name).append("\".");
        form.AddReport(line);
        form.CountItem(removed);
    };
    if (cleaner.Entries == TRegistryCleaner::SubKeys) {
        std::vector<std::string> names = registry.ReadSections();
        std::erase(names, std::string());
        for (const std::string& name : names)
            report(form.DeleteRegistryKey(HKEY_CURRENT_USER, key, name), name);
    } else {
        for (std::string_view section : cleaner.Sections) {
            if (section.empty())
                break;
            std::vector<std::string> names = registry.ReadSection(std::string(section));
            std::erase(names, std::string());
            for (const std::string& name : names)
                report(form.DeleteRegistryValue(HKEY_CURRENT_USER, key + "\\" + std::string(section), name), name);
        }
    }
    form.AddReport(std::string(cleaner.Tag).append(cleaner.Summary));
}

} // namespace cleaners
