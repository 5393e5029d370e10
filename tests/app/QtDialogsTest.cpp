// How the Qt dialogs' results are put into the forms the program expects.
#include <gtest/gtest.h>

#include "QtDialogs.h"

TEST(QtDialogs, ChosenFilesJoinedWithNulAfterTheFolder) {
    EXPECT_EQ(tess::joinChosenFiles({}), QString());
    EXPECT_EQ(tess::joinChosenFiles({QStringLiteral("/data/a.xls")}),
              QStringLiteral("/data/a.xls"));
    const QChar nul(u'\0');
    EXPECT_EQ(
        tess::joinChosenFiles({QStringLiteral("/data/a.xls"), QStringLiteral("/data/b c.xls")}),
        QStringLiteral("/data") + nul + QStringLiteral("a.xls") + nul + QStringLiteral("b c.xls"));
    EXPECT_EQ(tess::joinChosenFiles({QStringLiteral("/a.xls"), QStringLiteral("/b.xls")}),
              QStringLiteral("/") + nul + QStringLiteral("a.xls") + nul + QStringLiteral("b.xls"));
}

TEST(QtDialogs, FoldersLoseTrailingSlashesButTheRootStays) {
    EXPECT_EQ(tess::withoutTrailingSlash(QStringLiteral("/data/out/")),
              QStringLiteral("/data/out"));
    EXPECT_EQ(tess::withoutTrailingSlash(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(tess::withoutTrailingSlash(QString()), QString());
}

TEST(QtDialogs, FilterPairsBecomeCaselessQtFilters) {
    EXPECT_EQ(tess::qtNameFilters(QStringLiteral("Excel Files (*.xl*)|*.xl*|")),
              QStringList{QStringLiteral("Excel Files (*.xl*) (*.[xX][lL]*)")});
    EXPECT_EQ(tess::qtNameFilters(QStringLiteral("Books|*.xls;*.ods|All|*.*")),
              (QStringList{QStringLiteral("Books (*.[xX][lL][sS] *.[oO][dD][sS])"),
                           QStringLiteral("All (*.*)")}));
}

TEST(QtDialogs, CarriageReturnsShowAsLineBreaks) {
    EXPECT_EQ(tess::displayLineBreaks(QStringLiteral("a\r\nb at line 1\r\rPlease")),
              QStringLiteral("a\nb at line 1\n\nPlease"));
}
