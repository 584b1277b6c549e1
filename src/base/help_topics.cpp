/*
 * Turns a help topic number into a page name and opens that page with xdg-open, from the web or
 * from the local help folder. A fixed table maps the numbers to pages, and the contents page
 * stands in for a number outside it. With web help on, the web page is tried first, and the local
 * file is the fallback when xdg-open cannot be started. The local file must exist before it is
 * opened, and a failure on that route is shown to the user as an error text. An anchor is used for
 * local pages alone, as part of a percent-encoded file URL.
 */
#include "base/help_topics.h"

#include <array>
#include <filesystem>
#include <string>

#include "base/folder_paths.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr std::string_view kContentsPage = "contents.htm";
// Beside the program, as on the web server.
constexpr std::string_view kHelpFolder = "help/html/";

// Topics 100 and 111 have no page of their own and open the contents.
constexpr std::array<std::string_view, kHelpTopicCount> kPages{{
    /* 1 */ "wynh3znb.htm",
    /* 2 */ "wynh033o.htm",
    /* 3 */ "wynh3cyt.htm",
    /* 4 */ "wynh3md1.htm",
    /* 5 */ "wynh1ub2.htm",
    /* 6 */ "wynh62if.htm",
    /* 7 */ "wynh2r1r.htm",
    /* 8 */ "wynh1ub2.htm",
    /* 9 */ "wynh3md1.htm",
    /* 10 */ "wynh923z.htm",
    /* 11 */ "wynh68j0.htm",
    /* 12 */ "wynh2rqf.htm",
    /* 13 */ "thk_dialog.htm",
    /* 14 */ "wynh6436.htm",
    /* 15 */ "wynh0z6v.htm",
    /* 16 */ "wynh4fjn.htm",
    /* 17 */ "wynh8790.htm",
    /* 18 */ "wynh17ow.htm",
    /* 19 */ "Wynh_multipipe.htm",
    /* 20 */ "wynh0uef.htm",
    /* 21 */ "wynh_updates.htm",
    /* 22 */ "wynh_feed_summary.htm",
    /* 23 */ "tees.htm",
    /* 24 */ "wynh7ltd.htm",
    /* 25 */ "wynh0ca6.htm",
    /* 26 */ "wynh4fxw.htm",
    /* 27 */ "wynh3a28.htm",
    /* 28 */ "tube_stress_analysis.html",
    /* 29 */ "wynh4nhh.htm",
    /* 30 */ "wynh4nhh.htm",
    /* 31 */ "tapered_pipes.htm",
    /* 32 */ "pole_design_module.html",
    /* 33 */ "iges_interface_1.htm",
    /* 34 */ "wynh7svj.htm",
    /* 35 */ "advanced_graphics_window.html",
    /* 36 */ "pipe_reducer.html",
    /* 37 */ "multibend_ducts_option.htm",
    /* 38 */ "wynh_ppformats.htm",
    /* 39 */ "sm_file_edit.html",
    /* 40 */ "wynh6zar.htm",
    /* 41 */ "wynh4bjj.htm",
    /* 42 */ "wynh1obr.htm",
    /* 43 */ "joining_path_wizard.html",
    /* 44 */ "entec-mcl-file-conversion.htm",
    /* 45 */ "wynh1rn8.htm",
    /* 46 */ "abaqus_fea_interface.htm",
    /* 47 */ "ansys-acm-fea-interface.htm",
    /* 48 */ "wynh01ik.htm",
    /* 49 */ "wynh088g.htm",
    /* 50 */ "wynh08q0.htm",
    /* 51 */ "wynh0n35.htm",
    /* 52 */ "wynh0otm.htm",
    /* 53 */ "wynh0oz8.htm",
    /* 54 */ "wynh0whe.htm",
    /* 55 */ "wynh1g6m.htm",
    /* 56 */ "wynh1gq3.htm",
    /* 57 */ "wynh1t7m.htm",
    /* 58 */ "wynh1vn3.htm",
    /* 59 */ "wynh22y7.htm",
    /* 60 */ "wynh284w.htm",
    /* 61 */ "wynh289t.htm",
    /* 62 */ "wynh289u.htm",
    /* 63 */ "wynh2cvs.htm",
    /* 64 */ "wynh2isl.htm",
    /* 65 */ "wynh2jho.htm",
    /* 66 */ "wynh2kvn.htm",
    /* 67 */ "wynh2oft.htm",
    /* 68 */ "wynh2qi6.htm",
    /* 69 */ "wynh30dq.htm",
    /* 70 */ "wynh30mc.htm",
    /* 71 */ "wynh31ez.htm",
    /* 72 */ "wynh36ch.htm",
    /* 73 */ "wynh3pbatch.htm",
    /* 74 */ "wynh3rty.htm",
    /* 75 */ "wynh3xkp.htm",
    /* 76 */ "wynh41gl.htm",
    /* 77 */ "wynh4a0e.htm",
    /* 78 */ "wynh4ap8.htm",
    /* 79 */ "wynh4c6o.htm",
    /* 80 */ "wynh5cth.htm",
    /* 81 */ "wynh67ab.htm",
    /* 82 */ "wynh68pu.htm",
    /* 83 */ "wynh6gx8.htm",
    /* 84 */ "wynh6vmp.htm",
    /* 85 */ "wynh7nfz.htm",
    /* 86 */ "wynh7rch.htm",
    /* 87 */ "wynh7rci.htm",
    /* 88 */ "wynh7v92.htm",
    /* 89 */ "wynh7wod.htm",
    /* 90 */ "wynh7xro.htm",
    /* 91 */ "wynh84c0.htm",
    /* 92 */ "wynh8833.htm",
    /* 93 */ "wynh8a9b.htm",
    /* 94 */ "wynh8bfz.htm",
    /* 95 */ "wynh8nqc.htm",
    /* 96 */ "wynh8tgi.htm",
    /* 97 */ "wynh9oop.htm",
    /* 98 */ "wynh_ex01.htm",
    /* 99 */ "wynh_ex_intro.htm",
    /* 100 */ "contents.htm",
    /* 101 */ "wynh_mat_db.htm",
    /* 102 */ "wynh_NC_transfer.htm",
    /* 103 */ "wynh_pplogicals.htm",
    /* 104 */ "wynh_spar_dxf.htm",
    /* 105 */ "wynh_spar_high_angle_parms.htm",
    /* 106 */ "wynh_spar_low_angle_parms.htm",
    /* 107 */ "wynh_spar_low_angle_parms_dome1.htm",
    /* 108 */ "wynh_spar_low_angle_parms_dome2.htm",
    /* 109 */ "cad_fric_dialog.htm",
    /* 110 */ "contents.htm",
    /* 111 */ "contents.htm",
    /* 112 */ "multibend_ducts_parameter_notes.htm",
    /* 113 */ "nastran_fea_interface.htm",
    /* 114 */ "pipe_examples_1.htm",
    /* 115 */ "post_proc_twist_shear_wrap.html",
    /* 116 */ "Formwiz-Vessel-with-endcaps-tutorial_01.htm",
    /* 117 */ "sim_with_static_scene.html",
    /* 118 */ "tees_parallel_path.htm",
    /* 119 */ "tees_payout_path.htm",
    /* 120 */ "tees_symmetry_path.htm",
    /* 121 */ "tees_template_path.htm",
    /* 122 */ "tube_stress_analysis2.htm",
    /* 123 */ "tube_stress_analysis_example.html",
    /* 124 */ "whats_new.html",
}};

// A file URL that keeps the anchor, which a plain path cannot carry.
std::string file_url(const std::string& path, std::string_view anchor) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Used for the path and the anchor separately, so that the "#" between them stays bare while a
  // "#" inside either one becomes "%23" and cannot be taken for the start of the anchor.
  const auto encode = [](std::string& out, std::string_view text) {
    for (const char c : text) {
      // A plain char may be signed; without the cast a byte from 128 up could be negative and give
      // an index outside kHex.
      const auto byte = static_cast<unsigned char>(c);
      // The slash stays as it is because it separates the folders of the path. A "%" is not in the
      // set, so a name that already contains "%20" is written "%2520" and still names the same
      // file.
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                         c == '/' || c == '$';
      if (plain) {
        out += c;
      } else {
        out += '%';
        // High half of the byte first, then the low half: a blank is 32, so 32 >> 4 gives "2" and
        // 32 & 15 gives "0", making "%20". A character of several UTF-8 bytes becomes one such
        // group for each byte.
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
      }
    }
  };
  std::string url = "file://";
  encode(url, path);
  url += '#';
  encode(url, anchor);
  return url;
}

}  // namespace

// Topics count from 1, the table from 0, so topic 13 is kPages[12]. Zero, negative numbers and
// numbers above kHelpTopicCount give the contents page, so a caller needs no check of its own. The
// view refers to a string literal and stays valid for the whole run.
std::string_view help_page_name(int topic) {
  if (topic < 1 || topic > kHelpTopicCount) return kContentsPage;
  return kPages[static_cast<std::size_t>(topic - 1)];
}

// Without an anchor the local page opens at its top. An attempt that cannot be started on the web
// is not reported by itself; the user sees a message when the local page fails as well.
void show_help_topic(Session& session, int topic, std::optional<std::string_view> anchor) {
  const std::string page(help_page_name(topic));
  auto& processes = session.host.processes();
  // The address and the page name are joined as they stand, so the address must end with whatever
  // separates the two, such as a slash. A start that succeeds ends the call here, whether or not
  // the browser then finds the page.
  if (session.program.web_help == 1) {
    // The anchor is not used on the web pages.
    if (processes.start({"xdg-open", session.program.web_help_address + page}, false) != -1) return;
  }
  std::error_code ec;
  std::filesystem::path path = program_file_path(session, std::string(kHelpFolder) + page);
  // A relative program folder is resolved against the current directory, because file_url needs a
  // path from the root and the message below should name the full folder. The error_code form
  // reports a failure in ec instead of throwing.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (!ec) path = absolute;
  // A failure to make the path absolute counts as a missing page. A folder with the page's name is
  // refused too, since the test is for a regular file.
  if (ec || !std::filesystem::is_regular_file(path, ec)) {
    // A fresh install may have no help pages: say where they were looked for.
    show_error_text(session, "Help page " + page + " was not found in " +
                                 path.parent_path().string() +
                                 ". Put the help pages in that folder, or turn on web help "
                                 "in the Help menu.");
    return;
  }
  // Trailing blanks, as in a text padded to a fixed length, would otherwise be encoded as "%20"
  // and become part of the anchor's name.
  std::string_view mark = anchor.value_or(std::string_view());
  while (!mark.empty() && mark.back() == ' ') mark.remove_suffix(1);
  // The choice depends on whether an anchor was given, not on what is left of it: an anchor of
  // blanks still goes out as a URL, ending in a bare "#". Without one the plain path is passed,
  // which needs no encoding.
  if (processes.start({"xdg-open", anchor ? file_url(path.string(), mark) : path.string()},
                      false) == -1)
    show_error_text(session, "Help page " + path.string() +
                                 " could not be shown: xdg-open could not be started.");
}

}  // namespace wyndra
