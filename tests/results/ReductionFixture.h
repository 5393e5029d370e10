// SPDX-License-Identifier: Apache-2.0
// A stand-in for the main window as the reduction run sees it: the state, the
// input list and "Start Reducing", bound to the run and its results window.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <chrono>

#include "filelist/FileListModel.h"
#include "kernel/MainFormState.h"
#include "kernel/Settings.h"
#include "results/ui/ReductionBinding.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "widgets/MainWindowControls.h"

namespace tess::test {

class ReductionFixture : public testing::Test {
  protected:
    ReductionFixture() {
        setSettingsFile(dir.file("settings.ini"));
        controls.window = &form1;
        controls.state = &state;
        controls.fileList = &files;
        controls.pushButton2 = new QPushButton(QStringLiteral("Start Reducing"), &form1);
        QObject::connect(&state, &MainFormState::showRequested, &form1, &QWidget::show);
        QObject::connect(&state, &MainFormState::hideRequested, &form1, &QWidget::hide);
        binding = bindReduction(controls);
        // The one-second pauses are the run's; tests need not sit through them.
        binding->run().setPause(std::chrono::milliseconds(0));
        form1.show();
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    QWidget form1;
    MainFormState state;
    FileListModel files;
    MainWindowControls controls;
    ReductionBinding* binding = nullptr;
};

}  // namespace tess::test
