// The workbook engine's entry point.
#pragma once

namespace engine {

// Registers the engine as the "Excel.Application" automation server.
void registerAsExcelApplication();

}  // namespace engine
