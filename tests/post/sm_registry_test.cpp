/*
 * Checks the table of configuration keys that a read fills: which keys it holds, their default
 * texts, their format flags and the session variable each one is bound to. A read registers the
 * keys first and then applies the file, so most tests begin with a read of a text with few or no
 * settings. The last test calls the registration directly to reach the table's limit and its
 * complaints about flags.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/free_form.h"
#include "post/config/sm_key_table.h"
#include "post/config/sm_registration.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

using testing::PostFixture;

class SmRegistry : public PostFixture {
 protected:
  // Searches only the entries in use. An unknown name marks the test as failed and returns the
  // first entry, so the caller still gets a valid reference and the remaining checks run.
  const SmVariable& scalar(const std::string& name) const {
    const auto& registry = session.post.sm_registry;
    for (int i = 0; i < registry.ppvar_count; ++i)
      if (registry.G_PPVAR[i].name == name) return registry.G_PPVAR[i];
    ADD_FAILURE() << "no key " << name;
    return registry.G_PPVAR[0];
  }
};

TEST_F(SmRegistry, AReadRegistersEveryKeyOnceWithItsDefaultAsValueText) {
  ASSERT_EQ(read_config("no settings here\n"), 0);
  // The second read would leave 230 entries, or run into the table's limit, if registration added
  // to the earlier keys instead of starting over.
  ASSERT_EQ(read_config("a second read\n"), 0);
  const auto& registry = session.post.sm_registry;
  ASSERT_EQ(registry.ppvar_count, 115);
  EXPECT_EQ(registry.G_PPVAR[0].name, "$CONFIG");
  EXPECT_EQ(registry.G_PPVAR[114].name, "$NO-SUBS");
  std::set<std::string> names;
  for (int i = 0; i < registry.ppvar_count; ++i) names.insert(registry.G_PPVAR[i].name);
  EXPECT_EQ(names.size(), 115u);

  const std::pair<const char*, const char*> defaults[] = {
      {"$CONFIG", "DEMO"},         {"$LINE-NO-MAX", "9999"},       {"$SIO-BAUD", "9600"},
      {"$FORMAT-FEED", "(F15.4)"}, {"$FORMAT-SPF", "(I8.8)"},      {"$SPF-FILE-EXT", "SPF"},
      {"$USER-DEF-1", ""},         {"$NC-TRANSFER-PRG", ""},       {"$USR-PRMT-TYPE-4", "3"},
      {"$LEN_UNIT_NAME", "MM"},    {"$TIME_UNIT_NAME", "MINUTES"},
  };
  for (const auto& [name, text] : defaults) EXPECT_EQ(scalar(name).value_text, text) << name;

  // Real defaults are written so that they read back to the same value.
  for (int i = 0; i < registry.ppvar_count; ++i) {
    const SmVariable& record = registry.G_PPVAR[i];
    if (record.type != SmType::real) continue;
    // An unlikely start value, so that a parse reporting ok without storing anything is caught by
    // the comparison.
    double back = -12345.0;
    ASSERT_EQ(parse_free_form(record.value_text, back), ReadStatus::ok) << record.name;
    // The record points at the live session variable. std::get throws for another pointer type,
    // which is why the type is tested first.
    const double bound = *std::get<double*>(record.bound);
    // "$MAX-AX-3-INCR" shows its degrees while the variable holds radians.
    EXPECT_EQ(back, record.name == "$MAX-AX-3-INCR" ? 5.0 : bound) << record.name;
  }

  const AxisFamily& labels = registry.axis_families[0];
  // Family members are held in key order, so member n belongs to the key ending in n + 1.
  const char* letters[] = {"A", "B", "C", "X", "Y", "Z"};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(labels.members[n].value_text, letters[n]);
  EXPECT_EQ(registry.axis_families[1].members[3].value_text, "1");
  EXPECT_EQ(registry.axis_families[2].members[5].value_text, "(F15.4)");
  EXPECT_EQ(registry.axis_families[4].members[2].name, "$CHECK-LIMITS-AX-3");
  EXPECT_EQ(registry.axis_families[8].caption, "Null Incements OK?");
  EXPECT_EQ(registry.axis_families[8].members[5].name, "$NUL-INCREMENTS-OK-6");
}

TEST_F(SmRegistry, OnlyTheSevenFormatKeysCarryFormatFlags) {
  ASSERT_EQ(read_config(""), 0);
  const std::set<std::string> format_keys{"$FORMAT-TENSION", "$FORMAT-SPF",     "$FORMAT-MPF",
                                          "$FORMAT-FEED",    "$FORMAT-LINE-NO", "$FORMAT-PASSES",
                                          "$FORMAT-RADIUS"};
  const auto& registry = session.post.sm_registry;
  for (int i = 0; i < registry.ppvar_count; ++i) {
    const SmVariable& record = registry.G_PPVAR[i];
    // All three flags at zero mark a key whose value is not a format.
    const bool flagged = record.format_flags != std::array<int, 3>{0, 0, 0};
    EXPECT_EQ(flagged, format_keys.count(record.name) == 1) << record.name;
  }
  EXPECT_EQ(scalar("$FORMAT-SPF").format_flags, (std::array<int, 3>{0, 1, 1}));
  EXPECT_EQ(scalar("$FORMAT-LINE-NO").format_flags, (std::array<int, 3>{0, 1, 0}));
  EXPECT_EQ(scalar("$FORMAT-RADIUS").format_flags, (std::array<int, 3>{1, 1, 0}));
}

TEST_F(SmRegistry, KeysReachTheirOwnVariablesInKeyOrInternalAxisOrder) {
  ASSERT_EQ(read_config("$USR-PRMT-ACTIVE-5=1\n$USR-PRMT-MSG-5=Tool?\n$USR-PRMT-TYPE-5=2\n"
                        "$GEARING-AX-4=2.0\n$MIN-POS-AX-4=-7\n$MAX-SPEED-AX-4=55\n"
                        "$LAB-AX-4=XX\n$AX-STATUS-2=0\n$TENSION-VALUE-3=3.5\n$K2-STEP=9\n"),
            0);
  const SmValues& sm = session.post.sm;
  EXPECT_EQ(sm.user_prompts[4].active, 1);
  EXPECT_EQ(sm.user_prompts[4].message, "Tool?");
  EXPECT_EQ(sm.user_prompts[4].answer_type, 2);
  EXPECT_EQ(sm.user_prompts[2].active, 0);
  EXPECT_EQ(sm.user_prompts[2].answer_type, 3);
  // The place of an axis value depends on its family: $GEARING-AX-4 and $MAX-SPEED-AX-4 go to
  // index 1 and $AX-STATUS-2 to index 4, the internal order, while $MIN-POS-AX-4 and $LAB-AX-4
  // stay at index 3, the key order. Binding a family in the wrong order would set another axis
  // without any error.
  EXPECT_EQ(sm.axis_gearing, (std::array<double, 6>{1, 2, 1, 1, 1, 1}));
  EXPECT_EQ(sm.axis_min_positions[3], -7.0);
  EXPECT_EQ(sm.axis_max_speeds[1], 55.0);
  EXPECT_EQ(sm.axis_labels[3], "XX");
  EXPECT_EQ(sm.axis_present, (std::array<int, 6>{1, 1, 1, 1, 0, 1}));
  EXPECT_EQ(sm.tension_values[2], 3.5);
  EXPECT_EQ(sm.counter_steps, (std::array<int, 3>{1, 9, 1}));
}

TEST_F(SmRegistry, AFullTableRefusesTheNextKeyAndBadFormatFlagsAreReported) {
  ASSERT_EQ(read_config(""), 0);
  int spare = 0;
  // Thirteen fillers take the table from 115 to its limit of 128. They share a name and a
  // variable, which registration accepts: it does not look for duplicates.
  for (int i = 115; i < 128; ++i) ppvar_add(session, "$SPARE", &spare, SmType::integer);
  EXPECT_EQ(session.post.sm_registry.ppvar_count, 128);
  ppvar_add(session, "$ONE-TOO-MANY", &spare, SmType::integer);
  EXPECT_EQ(session.post.sm_registry.ppvar_count, 128);
  EXPECT_EQ(host.text.lines().back(), "Error G_PPVAR full");
  EXPECT_EQ(host.sys.beeps.size(), 1u);

  session.program.beep_off = 1;
  ppvar_add(session, "$ONE-TOO-MANY", &spare, SmType::integer);
  // Still one beep: with beep_off set the refusal is silent.
  EXPECT_EQ(host.sys.beeps.size(), 1u);

  // Setting the count back makes room again; the next keys overwrite the entries from the start.
  session.post.sm_registry.ppvar_count = 0;
  double real = 0;
  std::string text;
  ppvar_add(session, "$REAL-WITH-FORMAT", &real, SmType::real, 0, {1, 0, 0});
  ppvar_add(session, "$TEXT-BAD-FLAG", &text, SmType::text, 20, {0, 2, 0});
  const auto lines = host.text.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Formating code ICE for$REAL-WITH-FORMAT");
  EXPECT_EQ(lines.back(), "Formating code ICE for$TEXT-BAD-FLAG");
  // Both keys were added despite the complaints, one for a format flag on a real and one for a
  // flag of 2.
  EXPECT_EQ(session.post.sm_registry.ppvar_count, 2);
}

}  // namespace
}  // namespace wyndra
