// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "filelist/FileListHandlers.h"
#include "filelist/FileListModel.h"
#include "kernel/FileSystem.h"
#include "kernel/MainFormState.h"
#include "kernel/Settings.h"
#include "tests/filelist/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

using tess::Answer;
using tess::PointerShape;
using tess::test::ScriptedDialogs;
using tess::test::TempDir;

namespace {

// Each test gets a fresh list, form state, scripted dialogs and temporary folder.
class FileListHandlersTest : public testing::Test {
  protected:
    QObject window;
    tess::FileListModel list;
    tess::MainFormState form;
    // Members are built in declaration order, so window, list and form exist before the handlers
    // that hold them.
    tess::FileListHandlers handlers{list, form, &window};
    ScriptedDialogs dialogs;
    TempDir t;

    QStringList entries() const { return list.paths(); }
    // The first line of each error report shown, which names the failure.
    QStringList reports() const {
        // Only messages titled "Application Error" count; section keeps the text before the first
        // "\r\r", and a text without one is kept whole.
        QStringList out;
        for (const auto& m : dialogs.messages) {
            if (m.title == QStringLiteral("Application Error")) {
                out << m.text.section(QStringLiteral("\r\r"), 0, 0);
            }
        }
        return out;
    }
    // The queued answers are taken by this click: the extension box gets extension, the folder
    // browser gets folder.
    void addFolder(const QString& extension, const QString& folder) {
        dialogs.inputAnswers.push_back(extension);
        dialogs.browseAnswers.push_back(folder);
        handlers.PushButton4_Click();
    }
};

// A small tree: matches and non-matches at three levels, plus the entries
// that must never be listed or entered.
void layOutTree(const TempDir& t) {
    // With "xl*" from the root, the walk lists .hidden.xls, Top.XLS, top.xlsx, one.xlsm, two.xls
    // and three.xls, and leaves out the lock file, notes.csv and everything under .secret and
    // odd?name.
    for (const char* f :
         {"top.xlsx", "Top.XLS", "~$top.xlsx", "notes.csv", ".hidden.xls", "sub1/one.xlsm",
          "sub1/deeper/three.xls", "sub2/two.xls", ".secret/no.xls", "odd?name/no.xls"}) {
        t.write(QString::fromUtf8(f));
    }
}

}  // namespace

TEST_F(FileListHandlersTest, RemoveSelectedOnlyOnDeleteOrDoubleClickAndNeverComplains) {
    // On an empty list, Delete (46) and a double-click with nothing selected do nothing.
    handlers.ListView1_KeyDown(46, 0);
    handlers.ListView1_DblClick(0);
    EXPECT_TRUE(entries().isEmpty());

    // Duplicates are kept as separate entries.
    list.appendAll({"/a.xls", "/b.xls", "/a.xls"});
    handlers.ListView1_KeyDown(8, 1);                    // Backspace
    handlers.ListView1_KeyDown(int(Qt::Key_Delete), 1);  // Qt's own code is not 46
    handlers.ListView1_DblClick(0);                      // nothing selected
    handlers.ListView1_KeyDown(46, 7);                   // gone meanwhile
    // None of the four calls above removed anything.
    EXPECT_EQ(entries().size(), 3);

    // The second argument is a 1-based position: on {a, b, a}, position 1 removes the first
    // "/a.xls", leaving {b, a}.
    handlers.ListView1_KeyDown(46, 1);
    EXPECT_EQ(entries(), (QStringList{"/b.xls", "/a.xls"}));
    // Position 2 now is the remaining "/a.xls".
    handlers.ListView1_DblClick(2);
    EXPECT_EQ(entries(), (QStringList{"/b.xls"}));
    handlers.PushButton6_Click();
    // Clearing an already empty list raises no message either.
    handlers.PushButton6_Click();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FileListHandlersTest, AddFilesTakesOnePathAsReturnedAndSeveralFromTheirFolder) {
    handlers.PushButton1_Click();  // Cancel
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].title,
              QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(dialogs.fileDialogs[0].filter, QStringLiteral("Excel Files (*.xl*)|*.xl*|"));
    // The flags are compared as the exact value handed to the file dialog.
    EXPECT_EQ(dialogs.fileDialogs[0].flags, 0x280201u);

    // A multiple selection comes back as the folder followed by each name, separated by NUL
    // characters.
    const QChar nul(u'\0');
    // The four answers are used by the four clicks in turn.
    dialogs.openFilesAnswers = {
        QStringLiteral("//typed.txt"), QStringLiteral("/data") + nul + "b.xls" + nul + "~$a.xls",
        QStringLiteral("/") + nul + "a.xls" + nul + "b.xls", QStringLiteral("/data/b.xls")};
    for (int i = 0; i < 4; ++i) {
        handlers.PushButton1_Click();
    }
    // One path is kept exactly as returned; names chosen together are joined
    // to their folder, with the root's doubled separator folded.
    EXPECT_EQ(entries(), (QStringList{"//typed.txt", "/data/b.xls", "/data/~$a.xls", "/a.xls",
                                      "/b.xls", "/data/b.xls"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FileListHandlersTest, AddFolderCancelsAndTheExtensionIsKeptBeforeTheFolderIsAsked) {
    tess::SaveSetting(tess::settings_keys::kExtension, QStringLiteral("before"));
    // A cancelled box (nullopt) and an empty answer both stop before the setting is saved or the
    // folder is asked for.
    dialogs.inputAnswers = {std::nullopt, QString()};
    handlers.PushButton4_Click();
    handlers.PushButton4_Click();
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kExtension), QStringLiteral("before"));
    EXPECT_TRUE(dialogs.browseInstructions.isEmpty());

    ASSERT_EQ(dialogs.inputs.size(), 2u);
    EXPECT_EQ(dialogs.inputs[0].prompt,
              QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt "
                             "files, doc for all doc files, etc.)"));
    EXPECT_EQ(dialogs.inputs[0].title, QStringLiteral("Tessaline"));
    // The box opens with "xl*" as its default text.
    EXPECT_EQ(dialogs.inputs[0].defaultText, QStringLiteral("xl*"));

    QList<PointerShape> pointers;
    QObject::connect(&form.pointer, &tess::MousePointer::changed,
                     [&](PointerShape s) { pointers << s; });
    // The leading space is not trimmed: the setting stores " csv" as typed.
    dialogs.inputAnswers = {QStringLiteral(" csv")};
    // No folder answer is queued, so the folder browser cancels.
    handlers.PushButton4_Click();  // Cancel in the folder dialog
    // The extension is saved before the folder is asked for, so cancelling the folder keeps the
    // new value.
    EXPECT_EQ(tess::GetSetting(tess::settings_keys::kExtension), QStringLiteral(" csv"));
    EXPECT_EQ(dialogs.browseInstructions, QStringList{"Please select folder:"});
    EXPECT_EQ(dialogs.browseOwners.at(0), &window);
    // The pointer changes only around a walk, and a cancelled dialog starts none.
    EXPECT_TRUE(pointers.isEmpty());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(FileListHandlersTest, AddFolderListsMatchesLevelByLevelWithoutLockFilesOrHiddenFolders) {
    layOutTree(t);
    const QString r = t.path();
    addFolder(QStringLiteral("xl*"), r);
    // Files of a folder come before those of its subfolders, one level at a time; the extension
    // match ignores case, so Top.XLS counts.
    EXPECT_EQ(entries(), (QStringList{r + "/.hidden.xls", r + "/Top.XLS", r + "/top.xlsx",
                                      r + "/sub1/one.xlsm", r + "/sub2/two.xls",
                                      r + "/sub1/deeper/three.xls"}));
    list.clear();
    addFolder(QStringLiteral("*"), r + "/sub1/");  // a trailing "/" is not doubled
    EXPECT_EQ(entries(), (QStringList{r + "/sub1/one.xlsm", r + "/sub1/deeper/three.xls"}));
    // No file matches "pdf"; the walk appends, so the two earlier entries stay.
    addFolder(QStringLiteral("pdf"), r);
    EXPECT_EQ(entries().size(), 2);
    // What "Add All" builds gets the root fix: a doubled separator at the
    // start (as the root "/" plus "/" gives) comes out single.
    list.clear();
    // r already starts with "/", so this folder begins with "//".
    addFolder(QStringLiteral("xl*"), "/" + r + "/sub2");
    EXPECT_EQ(entries(), QStringList{r + "/sub2/two.xls"});
    EXPECT_TRUE(dialogs.messages.empty());
    // The pointer ends as Arrow after a successful walk.
    EXPECT_EQ(form.pointer.shape(), PointerShape::Arrow);
}

TEST_F(FileListHandlersTest, AFailedWalkIsReportedAndStillResetsThePointer) {
    QList<PointerShape> pointers;
    QObject::connect(&form.pointer, &tess::MousePointer::changed,
                     [&](PointerShape s) { pointers << s; });
    // The folder does not exist, so reading it fails at the first level.
    const QString gone = t.file(QStringLiteral("gone"));
    addFolder(QStringLiteral("xl*"), gone);
    // The report's first line carries the system error text and the handler's location line.
    EXPECT_EQ(reports(),
              QStringList{QStringLiteral("Cannot read the folder %1: No such file or directory. "
                                         "Its files are not listed.\r\nin "
                                         "Corvexa11/7/2013.Form1.PushButton4_Click at line 114")
                              .arg(gone)});
    // The hourglass is set before the walk and the arrow restored after it, even when the walk
    // fails.
    EXPECT_EQ(pointers, (QList<PointerShape>{PointerShape::Hourglass, PointerShape::Arrow}));
    EXPECT_TRUE(entries().isEmpty());
}

// The walk yields to the event loop; whatever the user does meanwhile, the
// walk carries on with its own folders and appends to what the list holds.
TEST_F(FileListHandlersTest, ClearingOrWalkingAgainDuringAWalkIsSafe) {
    layOutTree(t);
    int yields = 0;
    // The hook runs at every yield of the walk; only the first one acts.
    handlers.setYield([&] {
        if (++yields == 1) {
            // The appended path is wiped by the clear right after it.
            list.append(QStringLiteral("/added/meanwhile.xls"));
            list.clear();
            // The nested csv walk runs to its end inside the first yield.
            addFolder(QStringLiteral("csv"), t.path());  // a second walk inside the first
        }
    });
    addFolder(QStringLiteral("xlsm"), t.path());
    // notes.csv from the nested walk comes first; the outer walk then appends its own xlsm match
    // after it.
    EXPECT_EQ(entries(), (QStringList{t.file("notes.csv"), t.file("sub1/one.xlsm")}));
    EXPECT_EQ(form.pointer.shape(), PointerShape::Arrow);
}

TEST_F(FileListHandlersTest, WindowGoingAwayDuringAWalkEndsTheWalkQuietly) {
    layOutTree(t);
    auto* owner = new QObject;
    auto* model = new tess::FileListModel;
    auto* doomed = new tess::FileListHandlers(*model, form, owner);
    // The first yield deletes owner and model and nulls owner, so later yields do nothing.
    doomed->setYield([&] {
        if (owner) {
            delete owner;  // takes the handlers with it
            delete model;
            owner = nullptr;
        }
    });
    dialogs.inputAnswers = {QStringLiteral("*")};
    dialogs.browseAnswers = {t.path()};
    doomed->PushButton4_Click();
    // Control came back here after the handlers and their model were deleted mid-walk.
    EXPECT_EQ(owner, nullptr);
}

TEST_F(FileListHandlersTest, NothingChangesWhileARunReadsTheList) {
    list.append(QStringLiteral("/a.xls"));
    // While a run is in progress every handler that changes the list returns first.
    form.setRunInProgress(true);
    handlers.ListView1_KeyDown(46, 1);
    handlers.PushButton6_Click();
    handlers.PushButton1_Click();
    handlers.PushButton4_Click();
    handlers.PushButton7_Click();
    handlers.ListView1_OLEDragDrop({QStringLiteral("/b.xls")});
    EXPECT_EQ(entries(), QStringList{"/a.xls"});
    // No input box, file dialog or message was opened: the handlers return before asking anything.
    EXPECT_TRUE(dialogs.inputs.empty() && dialogs.fileDialogs.empty() && dialogs.messages.empty());
}

TEST_F(FileListHandlersTest, SamplesAreListedEveryTimeAndTheFolderOpenedOnYes) {
    // The program folder is global state, so each test resets it to an empty string afterwards.
    tess::setProgramFolder(t.path());
    t.write(QStringLiteral("Samples/~$lock.xlsx"));
    t.write(QStringLiteral("Samples/Bloated.xlsx"));
    t.write(QStringLiteral("Samples/readme.txt"));
    // A subfolder of Samples is not listed as an entry.
    t.mkdir(QStringLiteral("Samples/not-listed"));
    // The first click is answered No, the second Yes.
    dialogs.messageAnswers = {Answer::No, Answer::Yes};
    handlers.PushButton7_Click();
    handlers.PushButton7_Click();
    tess::setProgramFolder(QString());

    const QString s = t.path() + "/Samples/";
    // Only files of Samples are listed, the lock file included, in the order shown.
    const QStringList once{s + "Bloated.xlsx", s + "readme.txt", s + "~$lock.xlsx"};
    // Each click lists the samples again, whatever the answer, so entries appear twice.
    EXPECT_EQ(entries(), once + once);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    const auto& box = dialogs.messages[0];
    EXPECT_EQ(box.text, QStringLiteral("Would you like this software to open the folder where "
                                       "these sample files are stored (so that you can view them "
                                       "before working with them)?"));
    EXPECT_EQ(box.buttons, tess::Buttons::YesNo);
    EXPECT_EQ(box.defaultButton, Answer::Yes);
    EXPECT_EQ(box.icon, tess::Icon::None);
    EXPECT_EQ(box.title, QStringLiteral("Tessaline"));
    // Only the Yes answer opens the folder, given with a trailing "/".
    EXPECT_EQ(dialogs.shellOpened, QStringList{s});
}

TEST_F(FileListHandlersTest, MissingSamplesFolderStillAsks) {
    // Samples does not exist here: nothing is listed, but the question is still asked.
    tess::setProgramFolder(t.file(QStringLiteral("nowhere")));
    dialogs.messageAnswers = {Answer::Yes};
    handlers.PushButton7_Click();
    tess::setProgramFolder(QString());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // The missing folder's path is still handed to the opener.
    EXPECT_EQ(dialogs.shellOpened, QStringList{t.file(QStringLiteral("nowhere/Samples/"))});
}

TEST_F(FileListHandlersTest, SaysWhereTheSamplesAreWhenNothingCanShowTheFolder) {
    tess::setProgramFolder(t.path());
    t.write(QStringLiteral("Samples/Bloated.xlsx"));
    dialogs.messageAnswers = {Answer::Yes};
    // The opener reports failure, so a second message gives the folder's path.
    dialogs.shellOpens = false;
    handlers.PushButton7_Click();
    tess::setProgramFolder(QString());

    ASSERT_EQ(dialogs.messages.size(), 2u);
    const auto& box = dialogs.messages[1];
    EXPECT_TRUE(box.text.startsWith("The folder of the sample files could not be opened"));
    EXPECT_TRUE(box.text.endsWith("\r" + t.path() + "/Samples/")) << box.text.toStdString();
    EXPECT_EQ(box.title, QStringLiteral("Tessaline"));
    // The sample file stays listed although the folder could not be opened.
    EXPECT_EQ(entries().size(), 1);
}

// An opener that takes its time to fail (seconds, without a file manager):
// the click is over meanwhile, and the message comes with its verdict.
TEST_F(FileListHandlersTest, SaysWhereTheSamplesAreWhenASlowOpenerFailsAtLast) {
    tess::setProgramFolder(t.path());
    dialogs.messageAnswers = {Answer::Yes, Answer::Yes};
    // The opener's verdict is held back until answerShell is called.
    dialogs.shellAnswersLater = true;
    handlers.PushButton7_Click();
    handlers.PushButton7_Click();
    EXPECT_EQ(dialogs.messages.size(), 2u);  // the questions only, so far

    // answerShell answers the 2 pending openings; each failure adds a message with the folder's
    // path.
    EXPECT_EQ(dialogs.answerShell(false), 2);
    ASSERT_EQ(dialogs.messages.size(), 4u);
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_TRUE(dialogs.messages[i].text.endsWith("\r" + t.path() + "/Samples/"));
        // These messages are not error reports.
        EXPECT_TRUE(reports().isEmpty());
    }
    // An opener that succeeds, however late, says nothing.
    dialogs.messageAnswers = {Answer::Yes};
    handlers.PushButton7_Click();
    tess::setProgramFolder(QString());
    EXPECT_EQ(dialogs.answerShell(true), 1);
    // A late success adds nothing: 5 is the 4 earlier messages plus this click's question.
    EXPECT_EQ(dialogs.messages.size(), 5u);
}

TEST_F(FileListHandlersTest, DroppedPathsInOrderFoldersWalkedHiddenFolderAsOneEntry) {
    layOutTree(t);
    const QString r = t.path();
    const QString hidden = t.file(QStringLiteral(".secret"));
    const QString file = t.write(QStringLiteral("sub2/plain.txt"));
    // Order covers a file, a folder, a hidden folder, a missing path, the same file again and a
    // nested folder.
    handlers.ListView1_OLEDragDrop(
        {file, r + "/sub1", hidden, r + "/missing.xls", file, r + "/sub1/deeper"});
    EXPECT_EQ(entries(),
              (QStringList{file, r + "/sub1/one.xlsm", r + "/sub1/deeper/three.xls", hidden,
                           r + "/missing.xls", file, r + "/sub1/deeper/three.xls"}));
    // Even the missing path raises no message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FileListHandlersTest, DroppedFolderWithTrailingSeparatorIsJudgedByItsOwnName) {
    layOutTree(t);
    const QString r = t.path();
    // ".secret/" is judged hidden by ".secret" and kept as typed; "sub2/" is walked without a
    // doubled separator.
    handlers.ListView1_OLEDragDrop({r + "/.secret/", r + "/sub2/"});
    EXPECT_EQ(entries(), (QStringList{r + "/.secret/", r + "/sub2/two.xls"}));
}

TEST_F(FileListHandlersTest, DroppedPathThatCannotBeExaminedIsReportedAndTheDropGoesOn) {
    const QString loop = t.file(QStringLiteral("loop"));
    // A link to itself makes examining the path fail with too many levels of symbolic links.
    ASSERT_EQ(symlink("loop", QFile::encodeName(loop).constData()), 0);
    const QString after = t.write(QStringLiteral("after.xlsx"));
    handlers.ListView1_OLEDragDrop({loop, after});
    // The failed path is skipped and the drop carries on with the next one.
    EXPECT_EQ(entries(), QStringList{after});
    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports()[0], QStringLiteral("Cannot examine %1: Too many levels of symbolic links"
                                           "\r\nin Corvexa11/7/2013.Form1.ListView1_OLEDragDrop "
                                           "at line 104")
                                .arg(loop));
}
