// SPDX-License-Identifier: Apache-2.0
// The record types the .xls engine reads or changes. Every other record is
// copied as it is.
#pragma once

#include <cstdint>

namespace engine::xls::rt {

// Substream markers: the scan and the writer count BOF and EOF to know the depth, so only the
// records directly inside a sheet's own BOF and EOF are read or changed.
inline constexpr std::uint16_t Bof = 0x0809;
inline constexpr std::uint16_t Eof = 0x000A;
// RecordReader::next joins these to the record before them, so none of the code here sees one on
// its own.
inline constexpr std::uint16_t Continue = 0x003C;
inline constexpr std::uint16_t FilePass = 0x002F;
inline constexpr std::uint16_t BoundSheet = 0x0085;
inline constexpr std::uint16_t SupBook = 0x01AE;
inline constexpr std::uint16_t ExternSheet = 0x0017;
inline constexpr std::uint16_t Name = 0x0018;
inline constexpr std::uint16_t ExtSst = 0x00FF;

// Records of the row and cell table: the writer drops DBCELL and holds INDEX back, writing both
// again for the rows it keeps, and replaces DIMENSIONS with the used range.
inline constexpr std::uint16_t Index = 0x020B;
inline constexpr std::uint16_t DbCell = 0x00D7;
inline constexpr std::uint16_t Dimensions = 0x0200;
inline constexpr std::uint16_t DefColWidth = 0x0055;
inline constexpr std::uint16_t Row = 0x0208;
inline constexpr std::uint16_t ColInfo = 0x007D;
inline constexpr std::uint16_t WsBool = 0x0081;
inline constexpr std::uint16_t Protect = 0x0012;
inline constexpr std::uint16_t FeatHeader = 0x0867;

// Cell records: each carries a 0-based row and column that the scan reads and the writer renumbers
// or drops.
inline constexpr std::uint16_t Blank = 0x0201;
inline constexpr std::uint16_t MulBlank = 0x00BE;
inline constexpr std::uint16_t Number = 0x0203;
inline constexpr std::uint16_t Rk = 0x027E;
inline constexpr std::uint16_t MulRk = 0x00BD;
inline constexpr std::uint16_t LabelSst = 0x00FD;
inline constexpr std::uint16_t Label = 0x0204;
inline constexpr std::uint16_t RString = 0x00D6;
inline constexpr std::uint16_t BoolErr = 0x0205;
inline constexpr std::uint16_t Formula = 0x0006;
inline constexpr std::uint16_t String = 0x0207;
// Formula parts: ARRAY, SHRFMLA and TABLE begin with a range that is clipped or dropped, and they
// follow the cell they belong to.
inline constexpr std::uint16_t Array = 0x0221;
inline constexpr std::uint16_t ShrFmla = 0x04BC;
inline constexpr std::uint16_t Table = 0x0236;

// Records outside the cell table that name rows or columns: the writer passes each to its function
// in CoordinateRecords.h, except CF, CF12, DVAL and USERSVIEWBEGIN, which it keeps or drops for
// reasons of their own.
inline constexpr std::uint16_t MergeCells = 0x00E5;
inline constexpr std::uint16_t CondFmt = 0x01B0;
inline constexpr std::uint16_t Cf = 0x01B1;
inline constexpr std::uint16_t CondFmt12 = 0x0879;
inline constexpr std::uint16_t Cf12 = 0x087A;
inline constexpr std::uint16_t CfEx = 0x087B;
inline constexpr std::uint16_t DVal = 0x01B2;
inline constexpr std::uint16_t Dv = 0x01BE;
inline constexpr std::uint16_t Selection = 0x001D;
inline constexpr std::uint16_t Pane = 0x0041;
inline constexpr std::uint16_t Window2 = 0x023E;
inline constexpr std::uint16_t UserSViewBegin = 0x01AA;
inline constexpr std::uint16_t HorizontalPageBreaks = 0x001B;
inline constexpr std::uint16_t VerticalPageBreaks = 0x001A;
inline constexpr std::uint16_t Feature = 0x0868;

}  // namespace engine::xls::rt
