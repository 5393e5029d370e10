// SPDX-License-Identifier: Apache-2.0
// Paths: trailing slashes, joining, whether a file or folder exists, and
// names as the bytes the system keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSet>
#include <vector>

#include "kernel/Failure.h"
#include "kernel/FileSystem.h"
#include "kernel/NativeName.h"
#include "kernel/PrintableText.h"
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

// File names are bytes. Whatever they hold comes back from a QString byte
// for byte, and names differing only in bytes that are not UTF-8 stay apart.
TEST(NativeName, EveryNameComesBackByteForByteAndValidTextReadsAsUtf8) {
    const std::vector<QByteArray> valid = {
        "plain.xlsx",
        "caf\xC3\xA9.xlsx",
        "\xE5\xA3\xB2\xE4\xB8\x8A.xls",
        "\xF0\x9F\x98\x80.xlsb",                     // beyond the first plane: a surrogate pair
        "\xEF\xBF\xBD.xlsx",                         // a real replacement character
        "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",  // around the surrogates, the last code point
    };
    for (const QByteArray& name : valid) {
        EXPECT_EQ(tess::nameFromNative(name), QString::fromUtf8(name)) << name.toStdString();
        EXPECT_EQ(tess::nativeName(tess::nameFromNative(name)), name) << name.toStdString();
    }
    const std::vector<QByteArray> strays = {
        "caf\xE9.xlsx",
        "caf\xE8.xlsx",
        "\xC3",  // a sequence cut short
        "\xE2\x82.xls",
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // an encoded surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\x80\xBF\xFE\xFF",
        "\xF0\x9F\x98\x80\xE9",  // a pair, then a stray byte
        "\xE9\xF0\x9F\x98\x80",
        "\xEF\xBB\xBF"
        "bom.xlsx",  // valid, but a leading byte order mark is part of the name
    };
    // Beside a stray byte, the valid text reads as it always does.
    const QByteArray mixed = "\xC3\xA9\xE5\xA3\xB2\xF0\x9F\x98\x80";
    EXPECT_EQ(tess::nameFromNative(mixed + "\xFF").chopped(1), QString::fromUtf8(mixed));
    EXPECT_EQ(tess::nameFromNative("\xFF" + mixed).mid(1), QString::fromUtf8(mixed));
    QSet<QString> seen;
    for (const QByteArray& name : strays) {
        const QString read = tess::nameFromNative(name);
        EXPECT_EQ(tess::nativeName(read), name) << name.toStdString();
        EXPECT_FALSE(read.contains(QChar::ReplacementCharacter)) << name.toStdString();
        EXPECT_FALSE(seen.contains(read)) << name.toStdString();
        seen.insert(read);
    }
    // Every one- and two-byte name, and each of them before a four-byte one.
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            const QByteArray name{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(tess::nativeName(tess::nameFromNative(name)), name) << a << " " << b;
            const QByteArray longer = name + "\xF0\x9F\x98\x80";
            ASSERT_EQ(tess::nativeName(tess::nameFromNative(longer)), longer) << a << " " << b;
        }
    }
}

TEST(NativeName, StrayBytesAreShownAsHexAndSurviveFailuresAndTheFileSystem) {
    const QString name = tess::nameFromNative("caf\xE9 \x1B \xF0\x9F\x98\x80\xE9.xlsx");
    EXPECT_EQ(tess::printableText(name), QStringLiteral("caf\\xE9 \\x1B \U0001F600\\xE9.xlsx"));
    EXPECT_EQ(tess::withStrayBytesWrittenOut(name),
              QStringLiteral("caf\\xE9 \x1B \U0001F600\\xE9.xlsx"));
    const QString message = QStringLiteral("Cannot read ") + name;
    EXPECT_EQ(tess::Failure(errors::Kind::CannotRead, message).description(), message);

    TempDir dir;
    const QByteArray folder = tess::nativeName(dir.path()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QString named = tess::nameFromNative(folder);
    EXPECT_TRUE(tess::isFolder(named));
    EXPECT_FALSE(tess::isFolder(tess::nameFromNative(folder + "x")));
    EXPECT_EQ(tess::nativeName(tess::realPath(named + QStringLiteral("/../") +
                                              tess::nameFromNative("d\xE9j\xE0"))),
              tess::nativeName(tess::realPath(dir.path())) + "/d\xE9j\xE0");
    ::rmdir(folder.constData());  // a name QTemporaryDir cannot say
}
