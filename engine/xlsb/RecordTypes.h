// SPDX-License-Identifier: Apache-2.0
// The record types the engine reads or rewrites; every other record is
// copied as it is.
#pragma once

#include <cstdint>

namespace engine::xlsb::rt {

inline constexpr std::uint32_t RowHdr = 0;
inline constexpr std::uint32_t CellBlank = 1;
inline constexpr std::uint32_t CellRk = 2;
inline constexpr std::uint32_t CellError = 3;
inline constexpr std::uint32_t CellBool = 4;
inline constexpr std::uint32_t CellReal = 5;
inline constexpr std::uint32_t CellSt = 6;
inline constexpr std::uint32_t CellIsst = 7;
inline constexpr std::uint32_t FmlaString = 8;
inline constexpr std::uint32_t FmlaNum = 9;
inline constexpr std::uint32_t FmlaBool = 10;
inline constexpr std::uint32_t FmlaError = 11;
// Cells without a column of their own: one right of the cell before them.
inline constexpr std::uint32_t ShortBlank = 12;
inline constexpr std::uint32_t ShortIsst = 18;
inline constexpr std::uint32_t FrtBegin = 35;
inline constexpr std::uint32_t FrtEnd = 36;
inline constexpr std::uint32_t AcBegin = 37;
inline constexpr std::uint32_t AcEnd = 38;
inline constexpr std::uint32_t Name = 39;
inline constexpr std::uint32_t ColInfo = 60;
inline constexpr std::uint32_t CellRString = 62;
inline constexpr std::uint32_t DVal = 64;
inline constexpr std::uint32_t BeginSheet = 129;
inline constexpr std::uint32_t EndSheet = 130;
inline constexpr std::uint32_t BeginBook = 131;
inline constexpr std::uint32_t BeginWsView = 137;
inline constexpr std::uint32_t BeginSheetData = 145;
inline constexpr std::uint32_t EndSheetData = 146;
inline constexpr std::uint32_t WsDim = 148;
inline constexpr std::uint32_t Pane = 151;
inline constexpr std::uint32_t Sel = 152;
inline constexpr std::uint32_t BundleSh = 156;
inline constexpr std::uint32_t BeginAFilter = 161;
inline constexpr std::uint32_t EndAFilter = 162;
inline constexpr std::uint32_t BeginFilterColumn = 163;
inline constexpr std::uint32_t EndFilterColumn = 164;
inline constexpr std::uint32_t MergeCell = 176;
inline constexpr std::uint32_t BeginMergeCells = 177;
inline constexpr std::uint32_t EndMergeCells = 178;
inline constexpr std::uint32_t BeginList = 343;
// Supporting books (the workbook itself, others, add-ins) and the sheet
// references formulas go through.
inline constexpr std::uint32_t SupBookSrc = 355;
inline constexpr std::uint32_t SupSelf = 357;
inline constexpr std::uint32_t SupSame = 358;
inline constexpr std::uint32_t ExternSheet = 362;
inline constexpr std::uint32_t BeginColInfos = 390;
inline constexpr std::uint32_t EndColInfos = 391;
inline constexpr std::uint32_t BeginRwBrk = 392;
inline constexpr std::uint32_t EndRwBrk = 393;
inline constexpr std::uint32_t BeginColBrk = 394;
inline constexpr std::uint32_t EndColBrk = 395;
inline constexpr std::uint32_t Brk = 396;
inline constexpr std::uint32_t ArrFmla = 426;
inline constexpr std::uint32_t ShrFmla = 427;
inline constexpr std::uint32_t BeginConditionalFormatting = 461;
inline constexpr std::uint32_t EndConditionalFormatting = 462;
inline constexpr std::uint32_t BeginSortState = 530;
inline constexpr std::uint32_t SheetProtection = 535;
inline constexpr std::uint32_t RangeProtection = 536;
inline constexpr std::uint32_t BeginDVals = 573;
inline constexpr std::uint32_t EndDVals = 574;
inline constexpr std::uint32_t BeginCellIgnoreECs = 648;
inline constexpr std::uint32_t CellIgnoreEC = 649;
inline constexpr std::uint32_t EndCellIgnoreECs = 650;
inline constexpr std::uint32_t ListPart = 661;
inline constexpr std::uint32_t SupAddin = 667;
inline constexpr std::uint32_t SheetProtectionIso = 678;
inline constexpr std::uint32_t DValList = 681;

}  // namespace engine::xlsb::rt
