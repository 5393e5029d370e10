#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QRegularExpression>

#include "kernel/Failure.h"
#include "reduce/TempWorkbook.h"
#include "tests/support/TempDir.h"

namespace tess {
namespace {

TEST(TempWorkbook, TakesTheExtensionFromTheFileNameOnly) {
    EXPECT_EQ(fileExtension("/home/john.doe/Budget.XLSX"), "XLSX");
    EXPECT_EQ(fileExtension("/home/john.doe/Budget"), "");
    EXPECT_EQ(fileExtension("/home/q/Q1.2013.report.xls"), "xls");
    EXPECT_EQ(fileExtension("/home/q/name."), "");
}

TEST(TempWorkbook, DrawsEightDigitsOneToNine) {
    const QRegularExpression form(QStringLiteral("^/tmp/x/tavrin[1-9]{8}\\.xls$"));
    QSet<QString> names;
    for (int i = 0; i < 200; ++i) {
        const QString name = drawTempWorkbookName(QStringLiteral("/tmp/x"), QStringLiteral("xls"));
        EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
        names.insert(name);
    }
    EXPECT_GT(names.size(), 190);  // names drawn in one clock tick still differ
    EXPECT_EQ(drawTempWorkbookName(QStringLiteral("/t"), QString()).size(), 17);
}

TEST(TempWorkbook, ClaimsOnlyNamesNobodyHoldsAndKeepsThemPrivate) {
    test::TempDir dir;
    const QString fresh = dir.file("tavrin11111111.xlsx");
    ASSERT_TRUE(claimTempWorkbook(fresh));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(claimTempWorkbook(fresh));  // never reused

    // A planted link is neither followed nor reused.
    const QString target = dir.file("victim.xlsx");
    const QString link = dir.file("tavrin22222222.xlsx");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(claimTempWorkbook(link));
    EXPECT_FALSE(QFile::exists(target));

    EXPECT_THROW(claimTempWorkbook(dir.file("no/such/folder/tavrin1.xls")), Failure);
}

}  // namespace
}  // namespace tess
