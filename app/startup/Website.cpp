// SPDX-License-Identifier: Apache-2.0
#include "app/startup/Website.h"

#include <QTime>
#include <cmath>
#include <random>

#include "kernel/Dialogs.h"
#include "kernel/ErrorReport.h"

namespace tess {

int drawWithSeed(unsigned seed) {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return static_cast<int>(std::floor(uniform(generator) * 100.0)) + 1;
}

int drawOneToHundred() {
    return drawWithSeed(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
}

void MaybeOpenWebsite(const std::function<int()>& draw) {
    if (draw() == 7) {
        // A start-up nicety: without a browser there is nothing to say.
        dialogs().openInShell(kWebSite);
    }
}

}  // namespace tess
