/*
 * Drives the winding material dialog through a fake host and checks both its fields and the
 * material data it writes into the session. The fixture fills that data, and each test hands a
 * script to run(), which queues it, opens the dialog and returns the id that closed it. Calculate
 * and OK both work out band width and thickness from the fields; the tests also cover refused
 * input, inch output and how names are stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/material_dialogs.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using platform::Dialog;

constexpr int kFibreName = 1358;
constexpr int kRovings = 1347;
constexpr int kRovingWidth = 1077;
constexpr int kTex = 1076;
constexpr int kResinDensity = 1348;
constexpr int kFractionKind = 1346;
constexpr int kFraction = 1349;
constexpr int kBandWidth = 1350;
constexpr int kBandThickness = 1351;
constexpr int kCalculate = 1352;
constexpr int kBandWidthUnit = 1005;
constexpr int kMassFraction = 0;  // rows of the sorted fraction list

class WindingMaterialDialogTest : public ::testing::Test {
 protected:
  // These values make round numbers: 1200 tex at density 2.4 is 1200 / (1000 * 2.4) = 0.5 mm2 of
  // fibre, and at 50 percent volume that makes 1 mm2 of laminate per roving.
  WindingMaterialDialogTest() {
    // The defaults the material selection applies when no fibre is chosen.
    m.num_rovings = 1;
    m.roving_width = 3.0;
    m.fibre_tex = 1200;
    m.fibre_density = 2.4;
    m.resin_density = 1.2;
    m.fibre_volume_percent = 50;
    // Does not match 50 percent volume at these densities, so a test can see Calculate overwrite
    // it.
    m.fibre_mass_percent = 50;
  }
  // The script is queued before the dialog starts because the call below returns only when the
  // dialog has ended; a script therefore has to close it.
  int run(std::function<void(Dialog&)> script) {
    host.dialog_host.queue(std::move(script));
    return run_winding_material_dialog(session);
  }
  int warnings() const { return static_cast<int>(host.dialog_host.boxes.size()); }

  platform::fake::FakeHost host;
  Session session{host};
  // Refers into the session, so it must be declared after it.
  MaterialData& m = session.payout.material_data;
};

TEST_F(WindingMaterialDialogTest, DefaultsGiveBandWidthThicknessAndMassFraction) {
  // Any value but 1000, so that the check at the end shows the calculation set it.
  session.payout.build_up.tex_divisor = 3;
  std::string width, thickness, fraction, kind;
  const int result = run([&](Dialog& d) {
    fraction = d.text(kFraction);
    kind = d.at(kFractionKind).items[std::size_t(d.selection(kFractionKind))];
    EXPECT_EQ(d.text(kBandWidth), "");
    d.user_click(kCalculate);
    width = d.text(kBandWidth);
    thickness = d.text(kBandThickness);
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(result, platform::id_ok);
  EXPECT_EQ(fraction, "50.00");
  EXPECT_EQ(kind, "Volume Fraction %");
  EXPECT_EQ(width, "3.000");
  EXPECT_EQ(thickness, "0.3333");
  // From 50 percent volume: 0.5 * 2.4 / (0.5 * 2.4 + 0.5 * 1.2) = 1.2 / 1.8.
  EXPECT_NEAR(m.fibre_mass_percent, 66.6667, 1e-4);
  EXPECT_EQ(m.material_band_width, 3.0);
  EXPECT_NEAR(m.band_thickness, 1.0 / 3.0, 1e-6);  // from single-precision fields
  EXPECT_EQ(session.payout.build_up.tex_divisor, 1000.0f);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(WindingMaterialDialogTest, MassFractionGivesVolumeFractionAndThickness) {
  std::string thickness;
  run([&](Dialog& d) {
    d.user_select(kFractionKind, kMassFraction);
    d.user_set_text(kFraction, "50");
    d.user_click(kCalculate);
    thickness = d.text(kBandThickness);
    d.user_click(platform::id_cancel);
  });
  // (0.5 / 2.4) / (0.5 / 2.4 + 0.5 / 1.2) = 1/3, so 0.5 mm2 of fibre fills 1.5 mm2, and over a
  // band of 3 mm that is 0.5 thick.
  EXPECT_NEAR(m.fibre_volume_percent, 33.3333, 1e-4);
  EXPECT_EQ(thickness, "0.5000");
  // Cancel keeps what Calculate stored.
  EXPECT_NEAR(m.band_thickness, 0.5, 1e-6);
}

TEST_F(WindingMaterialDialogTest, BadFieldsAreReplacedReportedAndKeepTheDialogOpen) {
  struct Case {
    int id;
    const char* typed;
    const char* replaced;  // nullptr: accepted as typed
  };
  // The replacements are fixed defaults, not the last good values: an empty resin density gives
  // 1.000 although the fixture set 1.2, and a fraction of 0 gives 50.00 right after 99.9 was
  // accepted.
  const Case cases[] = {
      {kFraction, "100", "50.00"},   {kFraction, "99.9", nullptr}, {kFraction, "0", "50.00"},
      {kRovings, "", "1"},           {kRovings, "2.5", "1"},       {kRovings, "3", nullptr},
      {kRovingWidth, "-1", "3.000"}, {kTex, "abc", "1200."},       {kResinDensity, "", "1.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.id));
    // Host and session serve all rows, so the boxes and beeps of the row before have to go; the
    // material data is carried over on purpose.
    host.dialog_host.boxes.clear();
    host.sys.beeps.clear();
    bool open_after_ok = false;
    std::string shown;
    run([&](Dialog& d) {
      d.user_set_text(c.id, c.typed);
      d.user_click(platform::id_ok);
      open_after_ok = !d.ended();
      shown = d.text(c.id);
      // After a refused OK the dialog is still open, and this is what ends it.
      d.user_click(platform::id_cancel);
    });
    EXPECT_EQ(open_after_ok, c.replaced != nullptr);
    EXPECT_EQ(warnings(), c.replaced ? 1 : 0);
    EXPECT_EQ(host.sys.beeps.size(), c.replaced ? 1u : 0u);
    if (c.replaced) {
      EXPECT_EQ(shown, c.replaced);
      EXPECT_EQ(host.dialog_host.boxes[0].text, "Errors, Check Data");
    }
  }
  // The 3 accepted in the sixth row survives the later rows, whose faults are in other fields.
  EXPECT_EQ(m.num_rovings, 3);
}

TEST_F(WindingMaterialDialogTest, InchModeDividesBandWidthAndThickness) {
  session.program.inch_units = true;
  std::string unit, width;
  run([&](Dialog& d) {
    unit = d.at(kBandWidthUnit).caption;
    d.user_set_text(kRovings, "2");
    // Typed in mm even in inch mode: 2 rovings of 25.4 make 50.8 mm, shown as 2.000 inches.
    d.user_set_text(kRovingWidth, "25.4");
    d.user_click(platform::id_ok);
    width = d.text(kBandWidth);
  });
  EXPECT_EQ(unit, "[Inch]");
  EXPECT_EQ(width, "2.000");
  EXPECT_NEAR(m.material_band_width, 2.0, 1e-6);
  // 1 mm2 over 25.4 mm of band: t = 1/25.4 mm, in inches.
  EXPECT_NEAR(m.band_thickness, 1.0 / 25.4 / 25.4, 1e-8);
  bool noted = false;
  for (const auto& line : host.text.lines())
    noted = noted || line == "Note! INCH conversion applied to bw and t";
  EXPECT_TRUE(noted);
}

TEST_F(WindingMaterialDialogTest, NamesAreStoredAsTypedAndMaterialTypedByHandSetsNoFlag) {
  m.fibre_name = "Old fibre";
  run([](Dialog& d) {
    EXPECT_EQ(d.text(kFibreName), "Old fibre");
    d.user_set_text(kFibreName, "");
    d.user_set_text(1357, "Epoxy résine");
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(m.fibre_name, "");
  // One byte for the accented letter, which the script typed as UTF-8. The hex escape ends before
  // the s, since s is no hex digit.
  EXPECT_EQ(m.resin_name, "Epoxy r\xe9sine");  // kept as 8-bit text
  EXPECT_EQ(m.fibre_data_set, 0);
}

}  // namespace
}  // namespace wyndra
