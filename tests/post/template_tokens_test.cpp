/*
 * Checks which template field names are listed and which are accepted. One test has dumpmenu write
 * the list to LOGI.TXT and reads it back line by line. The other reads an empty configuration,
 * then compares pp_token_check's 1 or 0 for each name, and looks at the host's boxes and text for
 * the notice a redundant name brings.
 */
#include "post/template_tokens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

using testing::PostFixture;

class TemplateTokens : public PostFixture {};

TEST_F(TemplateTokens, ExportStringsListsThe147FieldsInOrder) {
  dumpmenu(session);
  const std::string text = read_text(path("LOGI.TXT"));
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A wrong count must end the test here, because the fixed indices below reach 145.
  ASSERT_EQ(lines.size(), 147u);
  EXPECT_EQ(lines.front(), " @@FEED@@");
  EXPECT_EQ(lines[1], " @@LINE-NUMBER-SPF@@");
  EXPECT_EQ(lines[62], " @@P38-WIND-LENGTH@@");
  EXPECT_EQ(lines[63], " @@P38-REVS-BEFORE-COOLING@@");
  EXPECT_EQ(lines[145], " @@$NO-SUBS@@");
  EXPECT_EQ(lines.back(), " @@SHJ@@");
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with(" @@") && line.ends_with("@@")) << line;
    EXPECT_EQ(line.find(','), std::string::npos) << line;
  }
  EXPECT_EQ(builtin_template_field_list().size(), 2170u);
}

TEST_F(TemplateTokens, AFieldIsKnownFromTheListOrAsAScalarKey) {
  ASSERT_EQ(read_config(""), 0);
  const std::pair<const char*, int> cases[] = {
      {"@@FEED@@", 1},
      {"@@K2-VALUE@@", 1},
      {"@@LAB-AX-1@@", 1},
      {"@@BLOCK-START-POSN@@", 1},
      {"@@FEED-MAX@@", 1},
      {"@@CONFIG@@", 1},
      {"@@USR-PRMT-MSG-5@@", 1},
      {"@@,@@", 1},
      {"@@OFFSET-AX-1@@", 0},
      {"@@BLOCK-NC-TOP@@", 0},
      {"@@FEE@@", 0},
      {"@@feed@@", 0},
      {"@@CONFIGX@@", 0},
  };
  for (const auto& [token, known] : cases)
    EXPECT_EQ(pp_token_check(session, token), known) << token;
  // No name in the table, known or not, opens a box, so the one counted below comes from
  // @@MDF-NAME@@.
  EXPECT_TRUE(host.dialog_host.boxes.empty());

  EXPECT_EQ(pp_token_check(session, "@@MDF-NAME@@"), 0);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  const auto lines = host.text.lines();
  // With fewer than two lines the unsigned size() - 2 would wrap round and index out of range.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "@@MDF-NAME@@ Redundant in SM use @@CONFIG@@");
  EXPECT_EQ(lines.back(), "@@MDF-NAME@@ Redundant in SM use @@CONFIG@@");
}

}  // namespace
}  // namespace wyndra
