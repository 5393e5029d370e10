// SPDX-License-Identifier: Apache-2.0
// Paths: trailing slashes, joining, and whether a file or folder exists.
#include <gtest/gtest.h>

#include "kernel/FileSystem.h"
#include "tests/support/TempDir.h"

using tess::test::TempDir;

TEST(Paths, FoldersLoseTrailingSlashesButTheRootStaysAndJoinWithOne) {
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/data/out/")),
              QStringLiteral("/data/out"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/data/out//")),
              QStringLiteral("/data/out"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QStringLiteral("//")), QStringLiteral("/"));
    EXPECT_EQ(tess::withoutTrailingSlashes(QString()), QString());
    EXPECT_EQ(tess::joinPath(QStringLiteral("/data"), QStringLiteral("a.xls")),
              QStringLiteral("/data/a.xls"));
    EXPECT_EQ(tess::joinPath(QStringLiteral("/data/"), QStringLiteral("a.xls")),
              QStringLiteral("/data/a.xls"));
    EXPECT_EQ(tess::joinPath(QStringLiteral("/"), QStringLiteral("a.xls")),
              QStringLiteral("/a.xls"));
    EXPECT_EQ(tess::withTrailingSlash(QStringLiteral("/data")), QStringLiteral("/data/"));
    EXPECT_EQ(tess::withTrailingSlash(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(FileExists, FileFolderMissingAndEmpty) {
    TempDir dir;
    const QString file = dir.write(QStringLiteral("a.xls"), "x");
    const QString folder = dir.mkdir(QStringLiteral("sub"));
    EXPECT_TRUE(tess::FileExists(file));
    EXPECT_TRUE(tess::FileExists(folder));
    EXPECT_TRUE(tess::FileExists(QStringLiteral("/")));
    EXPECT_FALSE(tess::FileExists(folder + u'/'));  // folders are named without one
    EXPECT_FALSE(tess::FileExists(dir.file(QStringLiteral("missing.xls"))));
    EXPECT_FALSE(tess::FileExists(QString()));
    EXPECT_FALSE(tess::FileExists(QString::fromUtf16(u"bad\0name", 8)));
}
