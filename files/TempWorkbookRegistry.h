// SPDX-License-Identifier: Apache-2.0
// What a run may leave behind when it is killed (temporary workbooks and the
// save temporaries NAME.XXXXXX beside a file being saved), recorded so the
// next run can remove it.
//
// Each run keeps a record file "tessaline-run-XXXXXX" in the temporary folder
// and holds an exclusive lock on it while it lives. A record nobody holds is
// a run that ended without cleaning up: its files are removed, but only
// regular files of this user that no live run's record names.
#pragma once

#include <QString>
#include <QStringList>

namespace tess {

// Records, before it is created, a temporary workbook: the file and its save
// temporaries go with the run. The first record of a run first removes what
// ended runs left behind.
void recordTempWorkbook(const QString& path);

// Records that target is about to be saved through target.XXXXXX temporary
// files: only those go, never target itself.
void recordSaveTarget(const QString& target);

// The program's end: removes what this run recorded that is still there (its
// temporary workbooks, save temporaries) and then its record, so a run closed
// in the middle of its work leaves nothing behind. Call it once the files
// still in use are done with; recording again afterwards starts a new record.
void closeRunRecord();

// Removes what the ended runs recorded in folder left behind, and their
// records. Returns the files removed. Safe to call at any time: live runs,
// this one included, are left alone.
QStringList removeLeftoversOfEndedRuns(const QString& folder);

}  // namespace tess
