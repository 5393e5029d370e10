// SPDX-License-Identifier: Apache-2.0
#include "app/startup/SplashPolicy.h"

#include <QDir>
#include <algorithm>

#include "kernel/FileSystem.h"
#include "kernel/Settings.h"

namespace tess {
namespace {
constexpr double kCheckBand = 300;  // the band under the picture for the check box
constexpr double kCheckLeft = 120, kCheckWidth = 4215, kCheckHeight = 375;
constexpr double kCheckMargin = 20;
constexpr double kLineLength = 10000;  // longer than any splash; the window clips it
constexpr double kLineInset = 10;
}  // namespace

bool splashDue() {
    bool numeric = false;
    const double value =
        GetSetting(settings_keys::kShowAgain, QStringLiteral("0")).trimmed().toDouble(&numeric);
    return !numeric || value == 0;
}

void recordShowAgain(bool ticked) {
    SaveSetting(settings_keys::kShowAgain, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

QString firstSplashPicture() {
    const QDir folder(besideProgram(QStringLiteral("Splash")));
    const QStringList names = folder.entryList(QDir::Files, QDir::Unsorted);
    if (names.isEmpty()) {
        return {};
    }
    const QString path =
        folder.filePath(*std::min_element(names.begin(), names.end(), nameOrderLess));
    return FileExists(path) ? path : QString();
}

SplashLayout splashLayout(double pictureWidthTwips, double pictureHeightTwips) {
    SplashLayout s{};
    s.imageWidth = pictureWidthTwips;
    s.imageHeight = pictureHeightTwips + kCheckBand;
    s.windowWidth = s.imageWidth;
    s.windowHeight = s.imageHeight;
    s.checkLeft = kCheckLeft;
    s.checkWidth = kCheckWidth;
    s.checkHeight = kCheckHeight;
    s.checkTop = s.imageHeight - kCheckHeight - kCheckMargin;
    const double w = s.imageWidth, h = s.imageHeight;
    s.left = {0, 0, 0, kLineLength};
    s.top = {0, 0, kLineLength, 0};
    s.right = {w - kLineInset, 0, w - kLineInset, kLineLength};
    s.bottom = {0, h - kLineInset, kLineLength, h - kLineInset};
    return s;
}

}  // namespace tess
