// SPDX-License-Identifier: Apache-2.0
#include "cli/StreamPlan.h"

#include <QCryptographicHash>
#include <cstring>

#include "kernel/NativeName.h"

namespace tess::cli {

OutputPlanner::Digest OutputPlanner::digest(const QString& path) {
    // A digest, not a security measure: two identities meeting by chance
    // would refuse a workbook, never overwrite one.
    const QByteArray hash =
        QCryptographicHash::hash(nativeName(fileIdentity(path)), QCryptographicHash::Md5);
    Digest d;
    std::memcpy(&d.high, hash.constData(), sizeof d.high);
    std::memcpy(&d.low, hash.constData() + sizeof d.high, sizeof d.low);
    return d;
}

PlannedWorkbook OutputPlanner::plan(const QString& input) {
    PlannedWorkbook item = outputFor(input, outputFolder_);
    const Digest in = digest(input);
    inputs_.insert(in);
    if (!item.error.isEmpty()) {
        return item;
    }
    if (outputs_.contains(in)) {
        // Reading it could meet the copy half written.
        item.error = QStringLiteral(
                         "Cannot reduce %1: an earlier workbook in this run writes it "
                         "as its reduced copy")
                         .arg(input);
        return item;
    }
    const Digest out = digest(item.output);
    if (inputs_.contains(out)) {
        item.error = QStringLiteral("Cannot write %1: it is one of the inputs").arg(item.output);
    } else if (!outputs_.insert(out).second) {
        item.error = QStringLiteral(
                         "Cannot write %1: an earlier workbook in this run already "
                         "writes it")
                         .arg(item.output);
    }
    return item;
}

}  // namespace tess::cli
