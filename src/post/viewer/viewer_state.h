#pragma once

#include <array>
#include <string>

namespace wyndra {

// Ids of the controls of the configuration viewer (117) and its value editor (217).
inline constexpr int kSmDataDialog = 117;
inline constexpr int kEditValueDialog = 217;
inline constexpr int kIdHelp = 1055;
inline constexpr int kIdNameText = 1057;  // 117: the file line; 217: the item's name
inline constexpr int kIdSecondText = 1058;
inline constexpr int kIdFamilyList = 1070;
inline constexpr int kIdScalarList = 1071;
inline constexpr int kIdBlockList = 1072;
inline constexpr int kIdNextPage = 1362;
inline constexpr int kIdFirstLabel = 1011;
inline constexpr int kIdSecondLabel = 1012;
inline constexpr int kIdCopyLine = 1013;
inline constexpr int kIdDeleteLine = 1014;
inline constexpr int kIdValueEdit = 1036;
inline constexpr int kIdAxisEdit1 = 1037;  // to 1042 for axis 6

// Results of the value editor besides an item number (1 or more) and 0.
inline constexpr int kLineCopied = -50;
inline constexpr int kLineDeleted = -51;

// The viewer's page (1 families, 2 scalar keys, 3 template lines) and the
// edit buffers it shares with the value editor: the clicked row's cells,
// 1 the name or caption, 2 the type name or line number, 3.. the values.
// Texts are 8-bit, as the configuration holds them.
struct SmViewerState {
  int page = 1;
  std::array<std::string, 8> buffers;
};

// List-view rows hold their cells separated by tabs.
inline constexpr char kCellSeparator = '\t';

}  // namespace wyndra
