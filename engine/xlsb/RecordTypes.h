// SPDX-License-Identifier: Apache-2.0
// The record types the engine reads or rewrites; every other record is
// copied as it is.
#pragma once

#include <cstdint>

namespace engine::xlsb::rt {

// A row record: SheetReferences reads its format from byte 4 of the data and counts it only when
// bit 0x40 of byte 11 is set. Inside the cell data it starts the row that the cells after it
// belong to.
inline constexpr std::uint32_t RowHdr = 0;
inline constexpr std::uint32_t CellBlank = 1;
inline constexpr std::uint32_t CellRk = 2;
inline constexpr std::uint32_t CellError = 3;
inline constexpr std::uint32_t CellBool = 4;
inline constexpr std::uint32_t CellReal = 5;
inline constexpr std::uint32_t CellSt = 6;
// Names its shared string entry with the 32-bit word at byte 8 of its data. ShortIsst has no
// column, so it holds that word at byte 4.
inline constexpr std::uint32_t CellIsst = 7;
inline constexpr std::uint32_t FmlaString = 8;
inline constexpr std::uint32_t FmlaNum = 9;
inline constexpr std::uint32_t FmlaBool = 10;
inline constexpr std::uint32_t FmlaError = 11;
// Cells without a column of their own: one right of the cell before them.
inline constexpr std::uint32_t ShortBlank = 12;
inline constexpr std::uint32_t ShortIsst = 18;
// One entry of the shared strings table. SharedStringsPart takes it only when it follows BeginSst,
// or another entry, with no record between them.
inline constexpr std::uint32_t SstItem = 19;
// Future-record blocks nest, so readers count their depth. Types inside a block are numbered on
// their own, so everything inside passes unread.
inline constexpr std::uint32_t FrtBegin = 35;
inline constexpr std::uint32_t FrtEnd = 36;
// Alternate-content blocks nest like future-record blocks. The scan and the rewriter count both
// kinds in one depth.
inline constexpr std::uint32_t AcBegin = 37;
inline constexpr std::uint32_t AcEnd = 38;
inline constexpr std::uint32_t Name = 39;
// The styles part's tables and their entries.
inline constexpr std::uint32_t Font = 43;
inline constexpr std::uint32_t Fmt = 44;
inline constexpr std::uint32_t Fill = 45;
inline constexpr std::uint32_t Border = 46;
inline constexpr std::uint32_t Xf = 47;
inline constexpr std::uint32_t Style = 48;
// Data: the first and last column at bytes 0 and 4, each one below the column numbers the extent
// keeps, and the format at byte 12. A nonzero format marks the columns as formatted.
inline constexpr std::uint32_t ColInfo = 60;
// A cell with its own rich text. Its runs may name any font, so reading one marks every font as
// named.
inline constexpr std::uint32_t CellRString = 62;
// A validation with its range list. It belongs with a DValList record directly before it, and the
// two are kept or dropped together.
inline constexpr std::uint32_t DVal = 64;
// Must be the first record of a worksheet part, or the scan rejects the part.
inline constexpr std::uint32_t BeginSheet = 129;
inline constexpr std::uint32_t EndSheet = 130;
inline constexpr std::uint32_t BeginBook = 131;
inline constexpr std::uint32_t BeginWsView = 137;
// Only the first one outside any block opens the cell data. Its EndSheetData is the first record
// of the tail the scan keeps.
inline constexpr std::uint32_t BeginSheetData = 145;
inline constexpr std::uint32_t EndSheetData = 146;
// The stored dimension. It is rewritten from the used range and never read to find that range.
inline constexpr std::uint32_t WsDim = 148;
inline constexpr std::uint32_t Pane = 151;
inline constexpr std::uint32_t Sel = 152;
// A sheet entry: visibility at byte 0, then the tab id, then the relationship id and the name at
// byte 8 or at byte 12.
inline constexpr std::uint32_t BundleSh = 156;
// Its data opens with two 32-bit counts: cell references first, then entries.
inline constexpr std::uint32_t BeginSst = 159;
inline constexpr std::uint32_t EndSst = 160;
inline constexpr std::uint32_t BeginAFilter = 161;
inline constexpr std::uint32_t EndAFilter = 162;
inline constexpr std::uint32_t BeginFilterColumn = 163;
inline constexpr std::uint32_t EndFilterColumn = 164;
inline constexpr std::uint32_t MergeCell = 176;
// Its first 32-bit word counts the MergeCell records inside it. BeginDVals keeps its count at byte
// 14. The break containers keep all breaks at byte 0 and manual breaks at byte 4.
inline constexpr std::uint32_t BeginMergeCells = 177;
inline constexpr std::uint32_t EndMergeCells = 178;
inline constexpr std::uint32_t BeginStyleSheet = 278;
inline constexpr std::uint32_t EndStyleSheet = 279;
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
inline constexpr std::uint32_t BeginColorPalette = 473;
inline constexpr std::uint32_t EndColorPalette = 474;
inline constexpr std::uint32_t BeginDxfs = 505;
inline constexpr std::uint32_t EndDxfs = 506;
inline constexpr std::uint32_t BeginTableStyles = 508;
inline constexpr std::uint32_t EndTableStyles = 509;
inline constexpr std::uint32_t BeginSortState = 530;
// Its flags start at byte 2 of the data; SheetProtectionIso's start at byte 4. The locked flag
// comes first, and the flags allowing column and row deletion are the tenth and eleventh words.
inline constexpr std::uint32_t SheetProtection = 535;
inline constexpr std::uint32_t RangeProtection = 536;
// A sheet's phonetic setting: the font of its readings by number, first.
inline constexpr std::uint32_t PhoneticInfo = 537;
inline constexpr std::uint32_t BeginDVals = 573;
inline constexpr std::uint32_t EndDVals = 574;
inline constexpr std::uint32_t BeginFills = 603;
inline constexpr std::uint32_t EndFills = 604;
inline constexpr std::uint32_t BeginFonts = 611;
inline constexpr std::uint32_t EndFonts = 612;
inline constexpr std::uint32_t BeginBorders = 613;
inline constexpr std::uint32_t EndBorders = 614;
inline constexpr std::uint32_t BeginFmts = 615;
inline constexpr std::uint32_t EndFmts = 616;
inline constexpr std::uint32_t BeginCellXfs = 617;
inline constexpr std::uint32_t EndCellXfs = 618;
inline constexpr std::uint32_t BeginStyles = 619;
inline constexpr std::uint32_t EndStyles = 620;
inline constexpr std::uint32_t BeginCellStyleXfs = 626;
inline constexpr std::uint32_t EndCellStyleXfs = 627;
inline constexpr std::uint32_t BeginCellIgnoreECs = 648;
inline constexpr std::uint32_t CellIgnoreEC = 649;
inline constexpr std::uint32_t EndCellIgnoreECs = 650;
// Names a table part by a nullable relationship id. A null id names no part.
inline constexpr std::uint32_t ListPart = 661;
inline constexpr std::uint32_t SupAddin = 667;
inline constexpr std::uint32_t SheetProtectionIso = 678;
inline constexpr std::uint32_t DValList = 681;
// The styles part's own extensions: the default slicer and timeline styles
// by name, and the fonts table's note that its fonts are known.
inline constexpr std::uint32_t KnownFonts = 1025;
inline constexpr std::uint32_t BeginStyleSheetExt14 = 1131;
inline constexpr std::uint32_t EndStyleSheetExt14 = 1132;
inline constexpr std::uint32_t BeginSlicerStyles = 1142;
inline constexpr std::uint32_t EndSlicerStyles = 1143;
inline constexpr std::uint32_t BeginTimelineStylesheetExt15 = 2096;
inline constexpr std::uint32_t EndTimelineStylesheetExt15 = 2097;
inline constexpr std::uint32_t BeginTimelineStyles = 2098;
inline constexpr std::uint32_t EndTimelineStyles = 2099;

}  // namespace engine::xlsb::rt
