#pragma once

#include <map>
#include <string>

#include "designs/shaped/duct/mbd_parameters.h"
#include "platform/dialog_model.h"

namespace wyndra::testing {

// A plate and an elbow that wind, as their sheets take them row by row.
inline const std::map<int, std::string> kPlateSheet{{1, "7"},  {2, "2"},   {3, "80"},  {4, "100"},
                                                    {5, "10"}, {6, "100"}, {7, "300"}, {8, "10"},
                                                    {9, "20"}, {10, "15"}, {11, "10"}, {12, "5"}};
inline const std::map<int, std::string> kElbowSheet{
    {1, "50"}, {2, "200"}, {3, "90"},   {4, "300"}, {5, "-100"}, {6, "24"}, {7, "20"},
    {8, "1"},  {9, "100"}, {10, "0.2"}, {11, "60"}, {12, "1"},   {13, "0"}, {14, "30"}};

// Types each value into the duct dialog's row its key names; rows without a
// value are left as they are.
inline void type_duct_values(platform::Dialog& d,
                             const std::map<std::string, std::string>& values) {
  for (int row = 1; row <= kMbdRows; ++row) {
    const auto it = values.find(std::string(kMbdParameters[row - 1].key));
    if (it != values.end()) d.user_set_text(mbd_value_edit(row), it->second);
  }
}

}  // namespace wyndra::testing
