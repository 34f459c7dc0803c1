// The File Shredder page: the pass level and the two lists, with the dialogs answered by hooks
// (and the Never remove list of the Advanced page, which uses the same dialogs);
// and the two system dialogs themselves, answered from their own message loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>
#include <shlobj.h>

#include "SettingsFiles.h"
#include "TestSupport.h"
#include "app/Main.h"

using Strings = std::vector<std::string>;

namespace {

// Answers the open dialog with files, or cancels it (nullopt); counts the dialogs shown.
struct FileChooser {
    std::vector<std::optional<Strings>> answers;
    int shown = 0;
    void Attach(TMainForm& form)
    {
        // The hook captures this, so the chooser must outlive the form's use of the dialog. On a
        // cancel, d.Files is left as it was and false is returned, as a closed dialog would
        // report.
        form.OpenDialog->ExecuteHook = [this](ui::TOpenDialog& d) {
            // The post-increment makes the first dialog read answers[0]. at() throws when more
            // dialogs open than answers were given, which fails the test instead of reading past
            // the end.
            const std::optional<Strings>& answer = answers.at(size_t(shown++));
            if (answer)
                d.Files = *answer;
            return answer.has_value();
        };
    }
};

} // namespace

// The passes expected are the position plus three, capped at 35: position 0 gives 3, 1 gives 4, 16
// gives 19, and both 32 and 99 give 35.
TEST(ShredderPage, TrackBarSetsThePassCountAndTheLabel)
{
    TMainForm form;
    struct Case {
        int position;
        int passes;
    };
    for (Case c : {Case{32, 35}, Case{0, 3}, Case{16, 19}, Case{1, 4}, Case{99, 35}}) {
        form.trackEraseLevel->SetPosition(c.position);
        // The pass count is read from the run right after SetPosition, so moving the slider must
        // update the run at once, with no further event.
        EXPECT_EQ(form.Run().PassCount(), c.passes) << c.position;
        EXPECT_EQ(form.lblCurrent->Caption(),
                  "(currently selected " + std::to_string(c.passes) + " passes for each file)")
            << c.position;
    }
}

TEST(ShredderPage, DialogsAndTheOptionsTheyOpenWith)
{
    TMainForm form;
    EXPECT_EQ(form.OpenDialog->Title, "Select Files");
    EXPECT_EQ(form.OpenDialog->Filter, "All Files (*.*)|*.*");
    const DWORD wanted = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                         OFN_SHAREAWARE | OFN_ENABLESIZING;
    // Only these bits are masked and compared, so the dialog may carry other OFN flags as well.
    EXPECT_EQ(form.OpenDialog->Options & wanted, wanted);
    EXPECT_EQ(form.FolderDialog->Title, "Choose a folder to shred");
}

TEST(ShredderPage, ThePassesSliderAndItsTextsAreForSecureEraseOnly)
{
    TMainForm form;
    const std::vector<ui::TControl*> passes = {form.Label19, form.trackEraseLevel, form.lblCurrent,
                                               form.Label20, form.Label28,         form.Label21};
    // Going false, true, false checks both directions, including a switch back to normal delete
    // after secure erase.
    for (bool secure : {false, true, false}) {
        (secure ? form.radioSecureErase : form.radioNormalDelete)->SetChecked(true); // as a click or a restore
        for (ui::TControl* c : passes)
            EXPECT_EQ(c->Enabled(), secure) << c->Name << (secure ? " with secure erase" : " with normal delete");
    }
}

TEST(ShredderPage, AddAppendsEveryChosenFileInTheDialogsOrder)
{
    TMainForm form;
    FileChooser chooser;
    // The middle answer is a cancel. The third repeats "C:\c.doc" in other letter case, so it
    // shows that the duplicate check ignores case.
    chooser.answers = {Strings{"C:\\b\\2.txt", "C:\\a\\1.txt", "C:\\c.doc"}, std::nullopt,
                       Strings{"c:\\C.DOC", "C:\\d.doc"}};
    chooser.Attach(form);
    std::vector<std::string> openedIn;
    // The chooser's hook is copied after Attach so the wrapper can record InitialDir and then pass
    // the call on to it.
    auto answer = form.OpenDialog->ExecuteHook;
    form.OpenDialog->ExecuteHook = [&](ui::TOpenDialog& d) {
        openedIn.push_back(d.InitialDir);
        return answer(d);
    };
    form.btnAdd->OnClick();
    EXPECT_EQ(form.FilesToErase->Items(), (Strings{"C:\\b\\2.txt", "C:\\a\\1.txt", "C:\\c.doc"}));
    form.btnAdd->OnClick(); // cancelled
    EXPECT_EQ(form.FilesToErase->Count(), 3);
    form.btnAdd->OnClick(); // a file listed already (letter case aside) is not added again
    EXPECT_EQ(form.FilesToErase->Items(), (Strings{"C:\\b\\2.txt", "C:\\a\\1.txt", "C:\\c.doc", "C:\\d.doc"}));
    EXPECT_EQ(chooser.shown, 3);
    // The user's documents the first time, then the folder of the last choice.
    ASSERT_EQ(openedIn.size(), 3u);
    // Before any choice, the dialog opens in the personal documents folder that the run's
    // ComputerInfoEx reports.
    EXPECT_EQ(openedIn[0], form.Run().ComputerInfoEx.Folder(CSIDL_PERSONAL));
    EXPECT_FALSE(openedIn[0].empty());
    // "C:\b" is the folder of the first file of the first answer, not of the last one ("C:\").
    EXPECT_EQ(openedIn[1], "C:\\b");
    // The cancelled second dialog left the remembered folder unchanged.
    EXPECT_EQ(openedIn[2], "C:\\b");
}

TEST(ShredderPage, RemoveTakesTheSelectedEntryAndRemoveAllAsksNothing)
{
    TMainForm form;
    int boxes = 0;
    // Every message box is counted and answered yes, so a confirmation could not block the test.
    // The count of zero at the end shows that none was asked.
    ui::Application->MessageBoxHook = [&](const std::string&, const std::string&, UINT) {
        ++boxes;
        return IDYES;
    };
    struct List {
        ui::TListBox* list;
        ui::TButton *remove, *removeAll;
    };
    for (List l : {List{form.FilesToErase, form.btnRemove, form.btnRemoveAll},
                   List{form.DirectoriesToErase, form.btnRemoveDir, form.btnRemoveAllDir}}) {
        SCOPED_TRACE(l.list->Name);
        // The list holds two equal entries so the test can show that Remove goes by the selected
        // index, not by the text.
        l.list->SetItems({"C:\\one", "C:\\two", "C:\\one"});
        // After SetItems nothing is selected, and Remove then changes nothing.
        l.remove->OnClick(); // nothing selected
        EXPECT_EQ(l.list->Items(), (Strings{"C:\\one", "C:\\two", "C:\\one"}));
        l.list->SetItemIndex(2);
        l.remove->OnClick();
        EXPECT_EQ(l.list->Items(), (Strings{"C:\\one", "C:\\two"})) << "the selected one of two equal entries";
        l.list->SetItemIndex(0);
        l.remove->OnClick();
        EXPECT_EQ(l.list->Items(), (Strings{"C:\\two"}));
        l.removeAll->OnClick();
        EXPECT_TRUE(l.list->Items().empty());
        // Remove All on a list that is already empty is a plain no-op.
        l.removeAll->OnClick();
        EXPECT_TRUE(l.list->Items().empty());
    }
    EXPECT_EQ(boxes, 0);
    // The hook lives on the shared Application object, so it is cleared to keep later tests from
    // inheriting it.
    ui::Application->MessageBoxHook = nullptr;
}

TEST(ShredderPage, AddDirAppendsTheChosenFolder)
{
    TMainForm form;
    // An empty answer stands for a cancelled dialog. The third answer is the first one in other
    // letter case and must not be listed again.
    std::vector<std::string> answers = {"C:\\Users\\me\\Secret", "", "c:\\users\\ME\\secret"};
    std::vector<std::string> openedAt;
    size_t shown = 0;
    form.FolderDialog->ExecuteHook = [&](ui::TFolderDialog& d) {
        openedAt.push_back(d.Folder);
        const std::string& answer = answers.at(shown++);
        if (answer.empty())
            return false;
        d.Folder = answer;
        return true;
    };
    for (int i = 0; i < 3; ++i)
        form.btnAddDir->OnClick();
    EXPECT_EQ(form.DirectoriesToErase->Items(), (Strings{"C:\\Users\\me\\Secret"})) << "listed once";
    // The dialog first opens in the documents folder, then at the chosen folder. The cancel in
    // between does not move it.
    EXPECT_EQ(openedAt, (Strings{form.Run().ComputerInfoEx.Folder(CSIDL_PERSONAL), "C:\\Users\\me\\Secret",
                                 "C:\\Users\\me\\Secret"}));
}

TEST(OpenDialog, SplitsTheDialogsAnswerIntoFullPaths)
{
    struct Case {
        std::string buffer; // as the dialog leaves it, double zero at the end
        Strings files;
    };
    using namespace std::string_literals;
    // With one file, the buffer holds its full path. With several, the first item is the folder
    // and the rest are names joined to it. A root folder like "C:\" already ends in a backslash
    // and gets no second one. An empty buffer gives no files.
    const Case cases[] = {
        {"C:\\data\\one.txt\0\0"s, {"C:\\data\\one.txt"}},
        {"C:\\data\0b.txt\0a.txt\0c d.txt\0\0"s, {"C:\\data\\b.txt", "C:\\data\\a.txt", "C:\\data\\c d.txt"}},
        {"C:\\\0x.bin\0y.bin\0\0"s, {"C:\\x.bin", "C:\\y.bin"}},
        {"\0\0"s, {}},
    };
    // The s-suffixed literals keep their embedded zeros, so c_str() hands over the whole buffer up
    // to the double zero.
    for (const Case& c : cases)
        EXPECT_EQ(ui::TOpenDialog::SplitSelection(c.buffer.c_str()), c.files) << c.buffer;
}

namespace {

// Answers the next system dialog of this thread from its own message loop: answer gets the
// dialog's window once it is there.
class DialogAnswer {
public:
    // The timer is a thread timer, with no window. Any message loop of this thread dispatches
    // Tick, including the modal loop of a dialog that Execute is blocked in.
    explicit DialogAnswer(std::function<void(HWND)> answer)
    {
        // answer_ is static because the timer callback gets no user pointer, so only one
        // DialogAnswer can be pending at a time.
        answer_ = std::move(answer);
        // Polls every 100 ms until a dialog window appears.
        timer_ = SetTimer(nullptr, 0, 100, Tick);
    }
    ~DialogAnswer() { KillTimer(nullptr, timer_); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND dialog = nullptr;
        // Visits the top-level windows of this thread and keeps the last visible one whose class
        // is "#32770", the system class of dialog boxes.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM found) {
                // Sixteen bytes hold "#32770" and its terminator. A longer class name comes back
                // truncated and cannot compare equal.
                char cls[16];
                GetClassNameA(w, cls, sizeof cls);
                if (std::string(cls) == "#32770" && IsWindowVisible(w))
                    *reinterpret_cast<HWND*>(found) = w;
                return TRUE;
            },
            LPARAM(&dialog));
        if (dialog && answer_) {
            // answer_ is moved out and cleared before the call, so ticks that still fire during
            // the answer or afterwards do nothing, and the answer runs once.
            auto answer = std::move(answer_);
            answer_ = nullptr;
            answer(dialog);
        }
    }
    static inline std::function<void(HWND)> answer_;
    UINT_PTR timer_;
};

} // namespace

TEST(SystemDialogs, OpenAndFolderDialogsReturnFullPaths)
{
    testing_support::TempDir dir;
    for (const char* name : {"b.txt", "a.txt"})
        ASSERT_TRUE(testing_support::WriteText(dir / name, name));
    // The current folder is switched to the temp folder so the bare quoted names typed into the
    // dialog resolve there. It is restored once the dialog returns.
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(dir.Path().c_str());
    TMainForm form;
    {
        DialogAnswer answer([](HWND dialog) {
            // cmb13 is the file-name box of the open dialog. Several quoted names there select
            // several files, and the result keeps the typed order, b first.
            SetDlgItemTextA(dialog, cmb13, "\"b.txt\" \"a.txt\"");
            // Posted rather than sent, so the OK is handled by the dialog's own loop after this
            // callback has returned.
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        // Execute blocks until the dialog closes. The enclosing scope kills this timer before the
        // folder dialog gets its own.
        ASSERT_TRUE(form.OpenDialog->Execute(nullptr));
    }
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(form.OpenDialog->Files, (Strings{dir / "b.txt", dir / "a.txt"}));

    {
        DialogAnswer answer([&](HWND dialog) {
            // With TRUE as wParam, lParam is taken as a path string to select.
            SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(dir.Path().c_str()));
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_TRUE(form.FolderDialog->Execute(nullptr));
    }
    EXPECT_EQ(form.FolderDialog->Folder, dir.Path());
}

// The Never remove list of the Advanced page: files and a folder from the dialogs (under titles
// of their own), an entry already listed is not added twice, Remove takes the selected one off;
// each change is in the options file at once, for the runs that another copy starts.
using NeverRemovePage = settings_test::SettingsFilesTest;

TEST_F(NeverRemovePage, TheListIsEditedAndSavedAtOnce)
{
    TMainForm form;
    form.Show();
    std::vector<std::string> titles;
    FileChooser files;
    // The answers are two files, then the first again in other case (not added), then a cancel.
    files.answers = {Strings{"C:\\Notes\\plan.txt", "C:\\Notes\\b.txt"}, Strings{"c:\\notes\\PLAN.TXT"}, std::nullopt};
    files.Attach(form);
    const auto hook = form.OpenDialog->ExecuteHook;
    form.OpenDialog->ExecuteHook = [&](ui::TOpenDialog& d) {
        titles.push_back(d.Title);
        return hook(d);
    };
    form.FolderDialog->ExecuteHook = [&](ui::TFolderDialog& d) {
        titles.push_back(d.Title);
        d.Folder = "D:\\Photos";
        return true;
    };
    // Reads the options file's section directly, skipping the Count key, so the test compares what
    // is on disk and not the form's list.
    auto stored = [] {
        Strings items;
        for (const auto& [key, value] : settings_test::SectionLines(settings_test::OptionsPath(), "Settings.NeverRemove_Items"))
            if (key != "Count")
                items.push_back(value);
        return items;
    };

    for (int i = 0; i < 3; ++i)
        form.btnNeverRemoveAddFile->OnClick();
    form.btnNeverRemoveAddFolder->OnClick();
    const Strings all{"C:\\Notes\\plan.txt", "C:\\Notes\\b.txt", "D:\\Photos"};
    EXPECT_EQ(form.NeverRemove->Items(), all);
    EXPECT_EQ(stored(), all);
    EXPECT_EQ(titles, (Strings{"Files Never to Remove", "Files Never to Remove", "Files Never to Remove",
                               "Folder Never to Remove"}));
    // Once the Never remove dialogs are done, the shared dialogs carry the shredder's titles
    // again.
    EXPECT_EQ(form.OpenDialog->Title, "Select Files") << "the shredder's own title is back";
    EXPECT_EQ(form.FolderDialog->Title, "Choose a folder to shred");

    // Index 1 is "C:\Notes\b.txt"; the folder behind it moves up.
    form.NeverRemove->SetItemIndex(1);
    form.btnNeverRemoveDelete->OnClick();
    EXPECT_EQ(form.NeverRemove->Items(), (Strings{"C:\\Notes\\plan.txt", "D:\\Photos"}));
    EXPECT_EQ(stored(), form.NeverRemove->Items());
}
