/*
 * Decides whether a token from an NC template names a known field, and can write out the built-in
 * ones. The built-in fields are a single comma-joined constant, which is both searched for a token
 * and split for the listing. A token not found there is compared with the configuration keys in
 * the session's registry, so the answer depends on what that registry holds at the time of the
 * call.
 */
#include "post/template_tokens.h"

#include <string>

#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"

namespace wyndra {
namespace {

// Two commas stand between "@@P38-WIND-LENGTH@@" and the field after it.
constexpr std::string_view kBuiltinFields =
    "@@FEED@@,@@LINE-NUMBER-SPF@@,@@LINE-NUMBER-MPF@@,@@LAB-AX-1@@,@@LAB-AX-2@@"
    ",@@LAB-AX-3@@,@@LAB-AX-4@@,@@LAB-AX-5@@,@@LAB-AX-6@@,@@AX-INC-1@@,@@AX-INC-2@@"
    ",@@AX-INC-3@@,@@AX-INC-4@@,@@AX-INC-5@@,@@AX-INC-6@@,@@POS-1@@,@@POS-2@@,@@POS-3@@"
    ",@@POS-4@@,@@POS-5@@,@@POS-6@@,@@NO-PASSES@@,@@WYNDRA-VERSION@@,@@DATE@@"
    ",@@MDF-NAME@@,@@SPF-NAME@@,@@MPF-NAME@@,@@CTL-FILE-NAME@@,@@BLANK-LINE@@"
    ",@@TENSION-VALUE-1@@,@@TENSION-VALUE-2@@,@@TENSION-VALUE-3@@,@@ANR-TXT@@,@@WTIME@@"
    ",@@RMAX@@,@@RCLR@@,@@BLOCK-START-POSN@@,@@PAY-FILE-NAME@@,@@SPOS-1@@,@@SPOS-2@@"
    ",@@SPOS-3@@,@@SPOS-4@@,@@SPOS-5@@,@@SPOS-6@@,@@BANDWIDTH@@,@@XDAT@@,@@USER-NAME@@"
    ",@@FIRST-SPF-ONLY@@,@@Q1@@,@@Q2@@,@@Q3@@,@@Q4@@,@@DTIME@@,@@TOT-FIB-LEN@@"
    ",@@P38-TAPE-LAY-ANG@@,@@P38-TAPE-THICK@@,@@P38-TAPE-WIDTH@@,@@P38-ACTION-UPPER@@"
    ",@@P38-ACTION-LOWER@@,@@P38-TAPE-SPEED@@,@@P38-CONE-HALF-ANGLE@@"
    ",@@P38-START-DIAMETER@@,@@P38-WIND-LENGTH@@,,@@P38-REVS-BEFORE-COOLING@@"
    ",@@FIBER-TEX@@,@@FIBER-NAME@@,@@FIBER-TYPE@@,@@FIBER-NUM-ROVINGS@@"
    ",@@FIBER-ROVING-WIDTH@@,@@FIBER-MASS-PERCENT@@,@@FIBER-VOLUME-PERCENT@@"
    ",@@RESIN-NAME@@,@@RESIN-TYPE@@,@@MASS-RESIN@@,@@MASS-FIBRE@@,@@MASS@@"
    ",@@PW-MANDREL-RAD@@,@@PW-CLEARANCE-RAD@@,@@PW-START-POS@@,@@PW-WIND-LENGTH@@"
    ",@@PW-WIND-ANGLE@@,@@PW-WIND-LAYER-NO@@,@@LINE-NUMBER-SPF++@@,@@SPF-FIRST-LINE-NO@@"
    ",@@NO-LAYER-REPEATS@@,@@NO-PAYOUT-FILES@@,@@AX-INC-1U@@,@@AX-INC-2U@@,@@AX-INC-3U@@"
    ",@@AX-INC-4U@@,@@AX-INC-5U@@,@@AX-INC-6U@@,@@DMAX@@,@@SPOS-INC-1@@,@@SPOS-INC-2@@"
    ",@@SPOS-INC-3@@,@@SPOS-INC-4@@,@@SPOS-INC-5@@,@@SPOS-INC-6@@,@@ANR08@@,@@INVTIME@@"
    ",@@TOTAL-NO-PASSES@@,@@K1++@@,@@K2++@@,@@K3++@@,@@K1-VALUE@@,@@K2-VALUE@@"
    ",@@K3-VALUE@@,@@K1-RESET@@,@@K2-RESET@@,@@K3-RESET@@,@@ANGT@@,@@USER-DEF-1@@"
    ",@@USER-DEF-2@@,@@USER-DEF-3@@,@@USER-DEF-4@@,@@USER-DEF-5@@,@@FIRST-SPF-EXCLUDE@@"
    ",@@TOOL-NUM@@,@@TSW-1@@,@@TSW-2@@,@@TSW-3@@,@@FFL@@,@@MODPOS-1@@,@@MODPOS-2@@"
    ",@@MODPOS-3@@,@@MODPOS-4@@,@@MODPOS-5@@,@@MODPOS-6@@,@@SUM-RESIN-MASS@@"
    ",@@SUM-FIBRE-MASS@@,@@SUM-MASS@@,@@SUM-FIBRE-LENGTH@@,@@SUM-WIND-TIME@@"
    ",@@MODSPOS-1@@,@@MODSPOS-2@@,@@MODSPOS-3@@,@@MODSPOS-4@@,@@MODSPOS-5@@,@@MODSPOS-6@@"
    ",@@USR-PRMT-VAL-1@@,@@USR-PRMT-VAL-2@@,@@USR-PRMT-VAL-3@@,@@USR-PRMT-VAL-4@@"
    ",@@USR-PRMT-VAL-5@@,@@$NO-SUBS@@,@@SHJ@@";

}  // namespace

// The view refers to a constant, so it stays valid for the whole run. Code that splits it must
// expect one empty entry, where the two commas stand.
std::string_view builtin_template_field_list() {
  return kBuiltinFields;
}

int pp_token_check(Session& session, std::string_view token, FileSave* channel) {
  if (channel) {
    std::string_view rest = kBuiltinFields;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const std::string_view field = rest.substr(0, comma);
      // The doubled comma gives an empty field, which would otherwise go out as a line with a lone
      // blank.
      if (!field.empty()) {
        channel->buffer() += ' ';
        channel->buffer() += field;
        channel->end_record();
      }
      // The last field has no comma after it. Without this exit npos + 1 would wrap to 0, nothing
      // would be removed and that field would be written endlessly.
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return 1;
  }
  token = trim_right(token);
  // Tested before the search, because the built-in list holds this field too and would accept it.
  if (token == "@@MDF-NAME@@") {
    constexpr std::string_view kRedundant = "@@MDF-NAME@@ Redundant in SM use @@CONFIG@@";
    text_window_write(session, kRedundant);
    show_error_text(session, kRedundant);
    return 0;
  }
  // An empty token must be kept out here, since find() reports an empty text at position 0.
  if (!token.empty() && kBuiltinFields.find(token) != std::string_view::npos) return 1;
  const SmRegistry& registry = session.post.sm_registry;
  for (int i = 0; i < registry.ppvar_count; ++i) {
    const std::string& name = registry.G_PPVAR[i].name;
    // A one-character name leaves nothing to compare and would accept "@@@@"; on an empty one
    // substr(1) could throw.
    if (name.size() < 2) continue;
    // The key's first character gives way to four "@" signs, hence the 3: "$ABC" has 4 characters
    // and matches "@@ABC@@" with 7, comparing the 3 from position 2.
    if (token.size() == name.size() + 3 && token.starts_with("@@") && token.ends_with("@@") &&
        token.substr(2, name.size() - 1) == std::string_view(name).substr(1))
      return 1;
  }
  return 0;
}

int check_template_tokens(Session& session, std::string_view token) {
  return pp_token_check(session, token, nullptr);
}

}  // namespace wyndra
