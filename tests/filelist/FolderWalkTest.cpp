// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "filelist/FolderWalk.h"
#include "kernel/Failure.h"
#include "tests/filelist/QtPrinters.h"
#include "tests/support/TempDir.h"

using tess::CollectSubFolders;
using tess::ListFiles;
using tess::test::TempDir;

namespace {

void noYield() {}

QStringList relativeTo(const QString& root, const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) {
        out << p.mid(root.size());
    }
    return out;
}

}  // namespace

TEST(CollectSubFolders, LevelByLevelGroupedByParentInNameOrder) {
    TempDir t;
    for (const char* d : {"b/b2/deep", "b/b1", "a/a1", "A2", ".hid/inner", "q?mark/inner"}) {
        t.mkdir(QString::fromUtf8(d));
    }
    t.write(QStringLiteral("a/file.xlsx"));
    const QString root = t.path() + u'/';
    QStringList folders{root};
    CollectSubFolders(folders, true, noYield);
    // Hidden folders and names holding "?" are neither listed nor entered.
    EXPECT_EQ(relativeTo(root, folders),
              (QStringList{"", "a/", "A2/", "b/", "a/a1/", "b/b1/", "b/b2/", "b/b2/deep/"}));

    QStringList shallow{root};
    CollectSubFolders(shallow, false, noYield);
    EXPECT_EQ(relativeTo(root, shallow), (QStringList{"", "a/", "A2/", "b/"}));
}

TEST(CollectSubFolders, StartFoldersKeepTheirOrderAndLinkedLoopsEnd) {
    TempDir t;
    t.mkdir(QStringLiteral("z/sub"));
    t.mkdir(QStringLiteral("y"));
    // A link back up the tree would walk forever if followed every time.
    ASSERT_EQ(symlink("..", QFile::encodeName(t.file(QStringLiteral("z/sub/up"))).constData()), 0);
    QStringList folders{t.file(QStringLiteral("z/")), t.file(QStringLiteral("y/"))};
    int yields = 0;
    CollectSubFolders(folders, true, [&] { ++yields; });
    EXPECT_EQ(relativeTo(t.path(), folders), (QStringList{"/z/", "/y/", "/z/sub/"}));
    EXPECT_GT(yields, 3);
}

TEST(CollectSubFolders, UnreadableFolderIsReportedAfterTheRestIsCollected) {
    TempDir t;
    t.mkdir(QStringLiteral("ok/below"));
    const QString gone = t.file(QStringLiteral("gone"));
    QStringList folders{gone + u'/', t.file(QStringLiteral("ok/"))};
    try {
        CollectSubFolders(folders, true, noYield);
        FAIL() << "no failure";
    } catch (const tess::Failure& f) {
        EXPECT_EQ(f.description(), QStringLiteral("Cannot read the folder %1: No such file or "
                                                  "directory. Its files are not listed.")
                                       .arg(gone));
    }
    EXPECT_EQ(folders.size(), 3);
    EXPECT_EQ(folders.last(), t.file(QStringLiteral("ok/below/")));
}

TEST(ListFiles, FilesMatchingThePatternHiddenIncludedFoldersAndPipesNot) {
    TempDir t;
    for (const char* f : {"b.xlsx", "A.XLS", ".hidden.xls", "~$b.xlsx", "c.csv", "noext"}) {
        t.write(QString::fromUtf8(f));
    }
    t.mkdir(QStringLiteral("folder.xls"));
    ASSERT_EQ(mkfifo(QFile::encodeName(t.file(QStringLiteral("pipe.xls"))).constData(), 0600), 0);
    ASSERT_EQ(symlink("b.xlsx", QFile::encodeName(t.file(QStringLiteral("link.xls"))).constData()),
              0);

    EXPECT_EQ(ListFiles(t.path(), QStringLiteral("*.xl*")),
              (QStringList{".hidden.xls", "A.XLS", "b.xlsx", "link.xls", "~$b.xlsx"}));
    EXPECT_EQ(ListFiles(t.path() + u'/', QStringLiteral("*.*")).size(), 7);
    EXPECT_TRUE(ListFiles(t.file(QStringLiteral("missing")), QStringLiteral("*.*")).isEmpty());
}

TEST(FoldRootSeparator, OnlyTheDoubledSeparatorAfterTheRoot) {
    EXPECT_EQ(tess::foldRootSeparator(QStringLiteral("//Book1.xls")), QStringLiteral("/Book1.xls"));
    EXPECT_EQ(tess::foldRootSeparator(QStringLiteral("//Data/b.xls")),
              QStringLiteral("/Data/b.xls"));
    EXPECT_EQ(tess::foldRootSeparator(QStringLiteral("/a//b.xls")), QStringLiteral("/a//b.xls"));
}
