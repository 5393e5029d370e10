// SPDX-License-Identifier: Apache-2.0
#include "tests/engine/fidelity/FidelitySupport.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace tess::test {

CommandRun runScript(const fs::path& script, const std::vector<std::string>& args) {
    QStringList list{QString::fromStdString(script.string())};
    for (const auto& a : args) {
        list << QString::fromStdString(a);
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), list);
    CommandRun o;
    if (!p.waitForFinished(-1)) {
        o.output = "cannot run /usr/bin/python3: " + p.errorString().toStdString();
        return o;
    }
    o.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.output = p.readAll().toStdString();
    return o;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.is_regular_file()) {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string testName(const std::string& fileName, std::size_t index) {
    std::string name = std::to_string(index) + "_";
    for (const char c : fileName) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

bool containsNoCase(const std::string& text, const std::string& phrase) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(phrase)) != std::string::npos;
}

}  // namespace tess::test
