/*
 * Turns an integer file kind code into the texts and flags a file chooser needs. The rows sit in a
 * constant table indexed directly by the code, and file_kind() checks the range before indexing.
 * Rows that several codes share are named constants, so one edit reaches each of those codes.
 */
#include "base/file_kinds.h"

#include <array>

namespace wyndra {
namespace {

// Also the fallback for codes out of range; unlike row 0, it keeps the extension check.
constexpr FileKind kAllFiles{"All Files", "*.*", false, true};
constexpr FileKind kMandrel{"Mandrel Files", "*.mnd", false, true};
constexpr FileKind kFibrePath{"Fibre Path Files", "*.fib", false, true};
constexpr FileKind kPayout{"Payout Path Files", "*.pay", false, true};
constexpr FileKind kNcOutput{"NC output Files", "*.prg", false, true};
// With several patterns no single extension fits, so the check is off.
constexpr FileKind kMorvaResult{"MORVA result Files", "*.pr;*.st;*.cn", false, false};
constexpr FileKind kMaterial{"Material property Files", "*.cnf", false, true};
constexpr FileKind kCombination{"Winding Combination Files", "*.ctl", false, true};

// Position alone ties a row to its code: inserting one midway shifts every later code. A missing
// row still compiles and leaves an empty last entry.
constexpr std::array<FileKind, kFileKindCount> kKinds{{
    /* 0 */ {"All Files", "*.*", false, false},
    /* 1 */ kMandrel,
    /* 2 */ kMandrel,
    /* 3 */ kFibrePath,
    /* 4 */ kFibrePath,
    /* 5 */ kPayout,
    /* 6 */ {"Post-Proc. input Files", "*.pay;*.ctl", false, false},
    /* 7 */ {"Thickness Files", "*.thk", false, true},
    /* 8 */ {"NC Start Model files", "*.sm", true, true},
    /* 9 */ kMandrel,
    /* 10 */ {"Parameter Files", "*.par", false, true},
    /* 11 */ kAllFiles,
    /* 12 */ kNcOutput,
    /* 13 */ kNcOutput,
    /* 14 */ kAllFiles,
    /* 15 */ kPayout,
    /* 16 */ kAllFiles,
    /* 17 */ kAllFiles,
    /* 18 */ {"PATRAN Neutral Files", "*.ptn", false, true},
    /* 19 */ {"MORVA Fill time Files", "*.fle", false, true},
    /* 20 */ {"MORVA dat Files", "*.dat", false, true},
    /* 21 */ kMorvaResult,
    /* 22 */ kMorvaResult,
    /* 23 */ kMorvaResult,
    /* 24 */ kMaterial,
    /* 25 */ kMaterial,
    /* 26 */ kCombination,
    /* 27 */ kCombination,
    /* 28 */ {"DXF Cad Files", "*.dxf", false, true},
    /* 29 */ kAllFiles,
    /* 30 */ {"File to transfer to Winder", "*.prg;*.txt;*.mpf;*.spf", false, false},
    /* 31 */ {"Thickness Files", "*.th2", false, true},
    /* 32 */ {"Nastran Bulk Data File", "*.bdf", false, true},
    /* 33 */ {"Stress Input File", "*.txt", false, true},
    /* 34 */ {"IGES File", "*.txt;*.igs", false, false},
    /* 35 */ {"Text File", "*.txt", false, true},
    /* 36 */ {"Language File (Unicode text)", "lang_*.txt", true, true},
    /* 37 */ {"STL File", "*.stl", false, true},
    /* 38 */ {"STL File", "*.stl", true, true},
    /* 39 */ {"Payout Head File", "*payhead_def.txt", true, true},
    /* 40 */ {"Comma separated Value File (CSV)", "*.csv", false, true},
    /* 41 */ {"Entec MCL format File", "*.mcl", false, true},
}};

}  // namespace

const FileKind& file_kind(int code) {
  // Tested while still signed: -1 cast to std::size_t would become a huge index.
  if (code < 0 || code >= kFileKindCount) return kAllFiles;
  return kKinds[static_cast<std::size_t>(code)];
}

}  // namespace wyndra
