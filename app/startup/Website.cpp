#include "app/startup/Website.h"

#include <QTime>
#include <cmath>
#include <random>

#include "kernel/Dialogs.h"
#include "kernel/ErrorReport.h"

namespace tess {

int drawOneToHundred() {
    std::mt19937 generator(
        static_cast<std::mt19937::result_type>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return static_cast<int>(std::floor(uniform(generator) * 100.0)) + 1;
}

void MaybeOpenWebsite(const std::function<int()>& draw) {
    if (draw() == 7) {
        dialogs().openInShell(kWebSite);
    }
}

}  // namespace tess
