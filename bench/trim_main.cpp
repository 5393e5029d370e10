// SPDX-License-Identifier: Apache-2.0
// tessaline-engine-trim [--json] INPUT OUTPUT
// Trims every worksheet of INPUT through the workbook engine and saves OUTPUT.
// Exit status: 0 trimmed and saved, 1 the engine failed (its description on
// standard error), 2 usage error.
#include <cstring>
#include <iostream>

#include "enginetrim/TrimDriver.h"
#include "enginetrim/TrimReportJson.h"

int main(int argc, char** argv) {
    bool json = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--json") == 0) {
        json = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::cerr << "usage: tessaline-engine-trim [--json] INPUT OUTPUT\n";
        return 2;
    }
    try {
        const auto report = enginetrim::trimWorkbook(argv[first], argv[first + 1]);
        if (json) {
            std::cout << enginetrim::toJson(report) << '\n';
        }
        return 0;
    } catch (const automation::Error& e) {
        std::cerr << e.what() << '\n';
        if (json) {
            std::cout << "{\"error\":" << enginetrim::jsonString(e.what()) << "}\n";
        }
        return 1;
    }
}
