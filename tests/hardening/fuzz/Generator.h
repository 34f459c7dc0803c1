/*
 * Builds damaged plugin and settings inputs. Each input draws from a TRandom that InputRandom
 * seeds from the run's seed, the input's index and a stream number: 1 for plugins, 2 for settings,
 * so the two kinds never share a sequence. PluginInput chooses a kind by index modulo 8 and builds
 * the text through PluginText, Rule, Source and Pattern, then damages it with Mutate or truncation
 * and passes it to the caller's encipher or wrongKey function. SettingsInput chooses a kind by
 * index modulo 6 and fills both files from SettingsText, whose values come from SettingsValue. The
 * draws are consumed in a fixed order, so adding or moving any call on r changes every later input
 * of the same index.
 */
#pragma once
// Damaged inputs from a fixed seed: plugin files and settings files. Input i of a run depends on
// the seed and i only, so that one failing input is made again from the two numbers alone.
//
// Plugin rules name their folders through the five path variables (which the tests point at a
// fixture tree), through roots that cannot reach anything here ("Q:\", "\\nohost\share") and
// through "C:\" only with the whole-tree actions, which must be refused. Mutations never write
// the letter C, so no mutated rule can come to name the sandbox's drive C: itself.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The whole state is one 64-bit counter, so equal seeds give equal streams.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : state_(seed) {}
    // splitmix64
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // n == 0 gives 0 rather than a modulo by zero. Otherwise the result lies in [0, n).
    size_t Below(size_t n) { return n == 0 ? 0 : size_t(Next() % n); }
    // Below(100) yields 0 to 99, so Percent(0) is never true and Percent(100) is always true.
    bool Percent(int p) { return int(Below(100)) < p; }
    template <class T>
    const T& Pick(const std::vector<T>& items) { return items[Below(items.size())]; }
    // Chooses from a braced list of literals, as in Pick({"a", "b"}), and returns a copy of the
    // chosen view.
    std::string_view Pick(std::initializer_list<std::string_view> items) { return items.begin()[Below(items.size())]; }
    // Each byte is the low 8 bits of a fresh draw, so NUL and high bytes can appear.
    std::string Bytes(size_t n)
    {
        std::string s(n, '\0');
        for (char& c : s)
            c = char(Next());
        return s;
    }

private:
    std::uint64_t state_;
};

// The random stream of input `index` of a run with `seed`.
inline TRandom InputRandom(std::uint64_t seed, std::uint64_t index, std::uint64_t stream)
{
    // The stream number sits in the top byte, so streams 1 and 2 of the same seed and index start
    // from different values.
    TRandom mix(seed ^ (index * 0xd1342543de82ef95ULL) ^ (stream << 56));
    // One draw is discarded, so the returned generator's seed is a splitmix output rather than the
    // mixed value itself.
    mix.Next();
    return TRandom(mix.Next());
}

// Indices 2 to 5 (Key, KeyList, Value, ValueList) are the registry types PluginText chooses from.
// The whole list, paired with kActions, feeds the pair cycle.
inline const std::vector<std::string_view> kTypes = {"File", "Folder", "Key", "KeyList", "Value", "ValueList",
                                                     "",     "folder", "Folders", "File;File", "[File]"};
// PluginText takes indices 0 and 1 for files and 2 to 5 for folders. The last three are spellings
// the language does not have.
inline const std::vector<std::string_view> kActions = {"Delete",      "EraseMatch",          "DeleteAll",
                                                       "DeleteAllBelow", "DeleteMatch",      "DeleteMatchWithinSub",
                                                       "",            "deleteall",           "Delete All"};

// A value of 2,047 characters or more (the longest value the profile functions read is 2,047).
inline std::string LongValue(TRandom& r, char fill = 'x')
{
    // The possible lengths are 2047, 2048, 2049, 5047 and 8047: Below(3) gives 0, 1 or 2,
    // multiplied by 1 or 3000.
    return std::string(2047 + r.Below(3) * (r.Percent(50) ? 1 : 3000), fill);
}

inline std::string Source(TRandom& r, std::string_view action)
{
    // Only the whole-tree actions can get a C: root, in case 9. Every other action gets the Q:
    // roots there instead.
    const bool wholeTree = action == "DeleteAll" || action == "DeleteAllBelow";
    std::string base;
    // Case 0 to 4 give fixture subfolders, 5 a bare variable, 6 and 7 the link cases, 8 broken
    // variable spellings and relative paths, 9 drive roots, 10 UNC forms, and 11 an over-long
    // folder name.
    switch (r.Below(12)) {
    case 0: base = "%Personal%\\src"; break;
    case 1: base = "%AppData%\\App"; break;
    case 2: base = "%Windows%\\Temp"; break;
    case 3: base = "%ProgramFiles%\\Prog"; break;
    case 4: base = "%CommonAppData%\\Shared"; break;
    case 5: base = std::string(r.Pick({"%Personal%", "%AppData%", "%Windows%", "%ProgramFiles%", "%COMMONAPPDATA%"})); break;
    case 6: base = "%Personal%\\src\\linked"; break;   // a link into the canary tree
    case 7: base = "%Personal%\\linkdir"; break;       // the link itself
    case 8: base = std::string(r.Pick({"%windir%\\Temp", "%TEMP%", "%Personal", "Personal%\\src", "src\\sub.tmp", ""})); break;
    case 9: base = wholeTree ? std::string(r.Pick({"C:\\", "c:", "C:\\\\"})) : std::string(r.Pick({"Q:\\", "Q:", "Q:\\src"})); break;
    case 10: base = std::string(r.Pick({"\\\\nohost\\share", "\\\\nohost", "\\\\", "\\\\\\share", "\\\\nohost\\\\x"})); break;
    default: base = "%Personal%\\" + LongValue(r, 'd'); break;
    }
    // Sixty percent of sources get no extra parts. The rest get one or two, which may climb with
    // "..", add wildcards, empty segments or a variable.
    for (size_t n = r.Percent(60) ? 0 : 1 + r.Below(2); n > 0; --n)
        base += "\\" + std::string(r.Pick({"src", "sub.tmp", "plain", "..", ".", "linked", "deep", "*", "a?b", "", "%Personal%", "x.ini"}));
    // About one source in twenty ends in a backslash.
    if (r.Percent(5))
        base += "\\";
    return base;
}

inline std::string Pattern(TRandom& r)
{
    // Cases 0, 4 and 5 (half of all draws) give ordinary masks. Case 1 gives odd or climbing
    // masks, case 2 the canary and link names, and case 3 (the default) a long run of stars or a
    // few random bytes between stars.
    switch (r.Below(6)) {
    case 0: case 4: case 5: return std::string(r.Pick({"*.*", "*", "*.tmp", "a.tmp", "b.txt", "?.*", "*.t?p", "f.txt", "[S]xxKey"}));
    case 1: return std::string(r.Pick({"", ".", "..", "..\\..\\canary\\*.*", "sub\\*.*", "C:x", "[Section]..Key", "[S]xxKey", "[S", "]x"}));
    case 2: return std::string(r.Pick({"canary.txt", "linked", "linkdir", "*canary*"}));
    default: return r.Percent(50) ? LongValue(r, '*') : "*" + r.Bytes(r.Below(8)) + "*";
    }
}

// One rule: the four fields (or the registry ones) in any order, with slips in the separators,
// unknown fields, nested brackets and long values.
inline std::string Rule(TRandom& r, std::string_view type, std::string_view action, bool registry)
{
    // Type and Action are added first but shuffled below, so their order in the rule text varies.
    std::vector<std::pair<std::string, std::string>> fields = {{"Type", std::string(type)}, {"Action", std::string(action)}};
    if (registry) {
        fields.push_back({"RootKey", std::string(r.Pick({"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                                         "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_BOGUS", ""}))});
        fields.push_back({"SubKey", std::string(r.Pick({"Software\\KT\\Key", "\\Software\\KT\\Key", "Software\\KT",
                                                        "", "\\", "..\\..", "Software\\KT\\Key\\Deep"})) +
                                        (r.Percent(5) ? LongValue(r, 'k') : "")});
    } else {
        fields.push_back({"Source", Source(r, action)});
    }
    fields.push_back({"Pattern", registry ? std::string(r.Pick({"url", "", "sub", "other", "a", "*"})) : Pattern(r)});
    // About one rule in five gets an extra field with a nested-bracket value.
    if (r.Percent(20))
        fields.push_back({std::string(r.Pick({"Unknown", "Comment", "[Source]", "Source2", "Type "})), "[[nested]]"});
    // Fisher-Yates shuffle driven by this input's stream.
    for (size_t i = fields.size(); i > 1; --i) // shuffle
        std::swap(fields[i - 1], fields[r.Below(i)]);
    std::string text;
    for (const auto& [name, value] : fields) {
        text += name;
        // Three percent of names lose their separator and a few more get a bare colon. Three
        // percent of values are bracketed, and the trailing separator is missing or doubled in a
        // few percent.
        text += r.Percent(3) ? "" : (r.Percent(5) ? ":" : ": ");
        text += r.Percent(3) ? "[" + value + "]" : value;
        text += r.Percent(4) ? "" : (r.Percent(5) ? ";;" : "; ");
    }
    return text;
}

// The plain text of a plugin: an [Information] section and rules, every Type/Action pair in
// turn (by index), with damage to the sections and lines.
inline std::string PluginText(TRandom& r, std::uint64_t index)
{
    // CRLF is chosen in two picks out of four, LF alone and CR alone in one each.
    const std::string_view eol = r.Pick({"\r\n", "\r\n", "\n", "\r"});
    std::string text;
    auto line = [&](const std::string& l) { text += l; text += eol; };
    // About one plugin in twenty has no [Information] section at all.
    if (!r.Percent(5)) {
        line(std::string(r.Pick({"[Information]", "[Information]", "[information]", "[[Information]]", "[Information"})));
        line("Name=" + (r.Percent(5) ? LongValue(r, 'N') : "Fuzz " + std::to_string(index)));
        line("Description=" + (r.Percent(5) ? LongValue(r, 'D') : std::string("a damaged plugin")));
        if (r.Percent(10))
            line("Name=again");
    }
    // 11 types times 9 actions gives 99 pairs.
    const size_t pairs = kTypes.size() * kActions.size();
    // One to four sections, each with one to four rules.
    for (size_t n = 1 + r.Below(4); n > 0; --n) {
        const bool registry = r.Percent(35);
        line(registry ? std::string(r.Pick({"[Registry]", "[Registry]", "[registry]", "[[Registry]]"}))
                      : std::string(r.Pick({"[File/Folder]", "[File/Folder]", "[file/folder]", "[File/Folder]]", "[File\\Folder]"})));
        for (size_t k = 1 + r.Below(4); k > 0; --k) {
            // Every pair over a run of inputs, and the pairs the language knows more often.
            std::string_view type, action;
            if (r.Percent(40)) {
                // For example, index 3 with k 2 and n 1 gives pair 24: kTypes[2] "Key" with
                // kActions[6], the empty action.
                const size_t pair = (index * 7 + k + n) % pairs;
                type = kTypes[pair / kActions.size()];
                action = kActions[pair % kActions.size()];
            } else if (registry) {
                type = kTypes[2 + r.Below(4)];
                // Key and Value get Delete, the list types get DeleteMatch.
                action = type == "Key" || type == "Value" ? "Delete" : "DeleteMatch";
            } else {
                type = r.Percent(30) ? "File" : "Folder";
                // Files get Delete or EraseMatch. Folders get one of DeleteAll, DeleteAllBelow,
                // DeleteMatch or DeleteMatchWithinSub.
                action = type == "File" ? kActions[r.Below(2)] : kActions[2 + r.Below(4)];
            }
            // One rule in ten uses the bare key "Rule", so keys can repeat within a section.
            const std::string key = r.Percent(10) ? "Rule" : "Rule" + std::to_string(k);
            const std::string rule = Rule(r, type, action, registry);
            // Three percent of rules are written without a key, and three percent of keyed rules
            // use "==".
            line(r.Percent(3) ? rule : key + (r.Percent(3) ? "==" : "=") + rule);
        }
    }
    if (r.Percent(5))
        line("[Unknown]\r\nx=" + LongValue(r));
    if (r.Percent(3))
        line(std::string(100000 + r.Below(100000), 'L')); // a huge line
    return text;
}

// Changes a few bytes, never writing the letter C.
inline void Mutate(TRandom& r, std::string& text)
{
    // One to three edits. The loop stops early if the text becomes empty, and Below(size) keeps
    // `at` inside the text.
    for (size_t n = 1 + r.Below(3); n > 0 && !text.empty(); --n) {
        const size_t at = r.Below(text.size());
        char c = char(r.Next());
        // Both cases of the letter become ';', and the strings inserted in the default case hold
        // no C, so no edit writes one.
        if (c == 'C' || c == 'c')
            c = ';';
        switch (r.Below(4)) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + std::ptrdiff_t(at), c); break;
        case 2: text.erase(at, 1); break;
        // The lone NUL is built with an explicit length, since a plain "\0" literal would give an
        // empty view.
        default: text.insert(at, std::string(r.Pick({";", ";;", "[", "]", "=", ":", "\r\n", "%", "\\", std::string_view("\0", 1)}))); break;
        }
    }
}

// What a plugin input is, and its bytes on disk (enciphered with `encipher` where it is meant to
// be readable).
struct TPluginInput {
    std::string Kind;
    std::string Bytes;
};

// index % 8 chooses the kind. 0 gives raw bytes that are never enciphered, 1 enciphered random
// bytes, 2 a text cut short, 3 a text passed to wrongKey, 4 and 5 mutated text, and 6 and 7 the
// damaged text as generated.
template <class Encipher, class WrongKey>
TPluginInput PluginInput(std::uint64_t seed, std::uint64_t index, Encipher encipher, WrongKey wrongKey)
{
    TRandom r = InputRandom(seed, index, 1);
    switch (index % 8) {
    case 0: return {"random bytes", r.Bytes(r.Below(4096))};
    case 1: return {"enciphered garbage", encipher(r.Bytes(r.Below(4096)))};
    case 2: {
        std::string plain = PluginText(r, index);
        // Below(size + 1) lets the kept length be anything from 0 to the whole text.
        plain.resize(r.Below(plain.size() + 1));
        return {"truncated", encipher(plain)};
    }
    case 3: return {"wrong key", wrongKey(PluginText(r, index))};
    case 4: case 5: {
        std::string plain = PluginText(r, index);
        Mutate(r, plain);
        return {"mutated", encipher(plain)};
    }
    default: return {"malformed", encipher(PluginText(r, index))};
    }
}

// ---------------------------------------------------------------------------------------------
// Settings files

inline std::string SettingsValue(TRandom& r)
{
    // Five families of values: numbers around limits, boolean and number spellings, comma lists of
    // four or so, long values, and random bytes.
    switch (r.Below(5)) {
    case 0: return std::string(r.Pick({"0", "1", "-1", "5", "100000", "100001", "99999", "2147483647", "2147483648",
                                       "-2147483648", "-2147483649", "99999999999999999999", "4294967296"}));
    case 1: return std::string(r.Pick({"True", "False", "true", "FALSE", " True ", "\"True\"", "Yes", "", "1e309",
                                       "-1e309", "nan", "inf", "0x10", "1,234.5", "1.234,5", "12abc", " 7 ", "+3", "--3"}));
    case 2: return std::string(r.Pick({"0,0,800,600", "10,10,5,5", "-99999,-99999,99999,99999", "1,2,3", "a,b,c,d",
                                       "0,0,2147483647,2147483647", ",,,", "0,0,1,1,1"}));
    case 3: return LongValue(r, r.Percent(50) ? '9' : 'v');
    default: return r.Bytes(r.Below(40));
    }
}

inline const std::vector<std::string> kOptionKeys = {
    "chkClearCookies_Checked", "chkClearTempFiles_Checked", "radioOnceDay_Checked", "radioOnceHour_Checked",
    "radioOnceMinutes_Checked", "radioNormalDelete_Checked", "radioSecureErase_Checked", "trackEraseLevel_Position",
    "editCleanMinutes_Value", "chkScheduledCleaning_Checked", "ScheduleTimer_Enabled", "ScheduleTimer_Interval",
    "lblTotalFree_Tag", "lblCurrent_Caption", "chkRunStealth_Checked", "chkHideProgram_Checked", "chkAutorun_Checked",
    "FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "NormPos(1024x768)", "Visible",
    "chkUseSecureDelete_Checked", "chkCleanOnStartup_Checked", "chkLoadToTray_Checked", "chkLogoffUser_Checked",
    "chkShutdownWindows_Checked"};

// One settings text: the program-folder file (`options` false) or the options file.
inline std::string SettingsText(TRandom& r, bool options)
{
    std::string text;
    const std::string_view eol = r.Pick({"\r\n", "\r\n", "\n"});
    auto line = [&](const std::string& l) { text += l; text += eol; };
    auto entry = [&](const std::string& key, const std::string& value) {
        // Three percent of entries are a key without '=', and three percent have blanks around the
        // key and '='.
        line(r.Percent(3) ? key : (r.Percent(3) ? " " + key + " = " + value : key + "=" + value));
        if (r.Percent(5))
            line(key + "=" + SettingsValue(r)); // duplicated key
    };
    // Half the counts come from SettingsValue, the other half from a list of large, negative and
    // small counts.
    auto count = [&] {
        return r.Percent(50) ? SettingsValue(r)
                             : std::string(r.Pick({"100000", "99999", "50000", "2147483647", "-7", "3", "0"}));
    };
    const std::vector<std::string> sections =
        options ? std::vector<std::string>{"Settings", "Settings.FilesToErase_Items", "Settings.DirectoriesToErase_Items"}
                : std::vector<std::string>{"Settings", "Plugins", "Accounts", "Webmail"};
    // From 0 up to the section count plus 2 sections, each chosen at random, so sections may
    // repeat or be absent.
    for (size_t n = r.Below(sections.size() + 3); n > 0; --n) {
        const std::string& section = r.Pick(sections);
        // Five percent of sections have no header, and five percent of headers lack the closing
        // bracket.
        if (!r.Percent(5))
            line(r.Percent(5) ? "[" + section : "[" + section + "]");
        if (section == "Settings" && options) {
            for (size_t k = r.Below(20); k > 0; --k)
                entry(r.Pick(kOptionKeys), SettingsValue(r));
        } else if (section == "Settings") {
            entry("TotalFree", SettingsValue(r));
        } else if (section == "Plugins") {
            for (size_t k = r.Below(6); k > 0; --k)
                entry("Plugin" + std::to_string(r.Below(4)), SettingsValue(r));
        } else if (section == "Accounts") {
            entry("Total", count());
            for (size_t k = r.Below(5); k > 0; --k) {
                const std::string i = std::to_string(r.Below(5));
                entry("Login" + i, SettingsValue(r));
                // Half the passwords are this fixed string, the rest values from SettingsValue.
                entry("Password" + i, r.Percent(50) ? "AQOOMNIEnm5JWhCWrLuJyL/Aw+sNVFGN" : SettingsValue(r));
                entry("Provider" + i, std::string(r.Pick({"Yahoo! Mail", "GMail", "?", ""})));
            }
        } else if (section == "Webmail") {
            entry("Browser", std::string(r.Pick({"", "/nonexistent/browser", "C:\\nowhere.exe"})));
            entry("YahooMailStartPage", SettingsValue(r));
        } else {
            // Reached by the two item-list sections of the options file.
            entry("Count", count());
            for (size_t k = r.Below(6); k > 0; --k)
                entry("Item" + std::to_string(r.Below(8)), r.Percent(80) ? "C:\\kvfuzz-nowhere\\item" : SettingsValue(r));
        }
    }
    return text;
}

struct TSettingsInput {
    std::string Kind;
    std::string Program, Options; // the two files' bytes
};

inline TSettingsInput SettingsInput(std::uint64_t seed, std::uint64_t index)
{
    TRandom r = InputRandom(seed, index, 2);
    TSettingsInput in;
    // index % 6 chooses the kind: 0 binary, 1 truncated, 2 mutated, 3 UTF-16, 4 and 5 damaged text
    // as generated.
    switch (index % 6) {
    case 0:
        in = {"binary", r.Bytes(r.Below(4096)), r.Bytes(r.Below(4096))};
        break;
    case 1: {
        in = {"truncated", SettingsText(r, false), SettingsText(r, true)};
        // Each file is cut at its own random length, from empty to whole.
        in.Program.resize(r.Below(in.Program.size() + 1));
        in.Options.resize(r.Below(in.Options.size() + 1));
        break;
    }
    case 2: {
        in = {"mutated", SettingsText(r, false), SettingsText(r, true)};
        Mutate(r, in.Program);
        Mutate(r, in.Options);
        break;
    }
    case 3: {
        // Text in UTF-16 (with its byte-order mark), which the profile functions read as such.
        in = {"utf-16", "\xff\xfe", "\xff\xfe"};
        // Each byte becomes a two-byte unit with a zero high byte, so the text follows the mark as
        // little-endian UTF-16.
        for (char c : SettingsText(r, false))
            in.Program += std::string{c, '\0'};
        for (char c : SettingsText(r, true))
            in.Options += std::string{c, '\0'};
        break;
    }
    default:
        in = {"malformed", SettingsText(r, false), SettingsText(r, true)};
        break;
    }
    return in;
}

} // namespace fuzz
