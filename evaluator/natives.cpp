// The natives: their order in the table, what each takes, and their registration at start-up.
#include "datatypes/natives.h"

#include "evaluator/encoding_natives.h"
#include "evaluator/host_natives.h"
#include "evaluator/native_entries.h"
#include "evaluator/parse.h"
#include "evaluator/value_natives.h"

namespace zel::natives {

// Each entry gives a native's name, its argument count and its refinement count. For example,
// now's 10 matches its ten refinements, and shift's 2 matches the two refinement slots shift_star
// reads. An entry's position is its native's number, so entries[] in init must list the functions
// in exactly this order: "max" at position 51 pairs with max_star.
const Info kInfo[kCount] = {
    {"if", 2, 0}, {"unless", 2, 0}, {"either", 3, 0}, {"any", 1, 0}, {"all", 1, 0},
    {"while", 2, 0}, {"until", 1, 0}, {"loop", 2, 0}, {"repeat", 3, 0}, {"forever", 1, 0},
    {"foreach", 3, 0}, {"forall", 2, 0}, {"remove-each", 3, 0}, {"func", 2, 0},
    {"function", 2, 1}, {"does", 1, 0}, {"has", 2, 0}, {"switch", 2, 1}, {"case", 1, 1},
    {"do", 1, 4}, {"get", 1, 2}, {"set", 2, 4}, {"print", 1, 0}, {"prin", 1, 0},
    {"equal?", 2, 0}, {"not-equal?", 2, 0}, {"strict-equal?", 2, 0}, {"lesser?", 2, 0},
    {"greater?", 2, 0}, {"lesser-or-equal?", 2, 0}, {"greater-or-equal?", 2, 0},
    {"same?", 2, 0}, {"not", 1, 0}, {"type?", 1, 1}, {"reduce", 1, 1}, {"compose", 1, 3},
    {"stats", 0, 2}, {"bind", 2, 1}, {"in", 2, 0}, {"parse", 2, 3}, {"union", 2, 2},
    {"intersect", 2, 2}, {"unique", 1, 2}, {"difference", 2, 2}, {"exclude", 2, 2},
    {"complement?", 1, 0}, {"dehex", 1, 0}, {"enhex", 1, 0}, {"negative?", 1, 0},
    {"positive?", 1, 0}, {"max", 2, 0}, {"min", 2, 0}, {"shift", 2, 2}, {"to-hex", 1, 1},
    {"sine", 1, 1}, {"cosine", 1, 1}, {"tangent", 1, 1}, {"arcsine", 1, 1},
    {"arccosine", 1, 1}, {"arctangent", 1, 1}, {"arctangent2", 2, 1}, {"NaN?", 1, 0},
    {"log-2", 1, 0}, {"log-10", 1, 0}, {"log-e", 1, 0}, {"exp", 1, 0},
    {"square-root", 1, 0}, {"construct", 1, 2}, {"value?", 1, 0}, {"try", 1, 2},
    {"uppercase", 1, 1}, {"lowercase", 1, 1}, {"as-pair", 2, 0}, {"as-point2D", 2, 0},
    {"as-point3D", 3, 0}, {"as-money", 2, 0}, {"break", 0, 1}, {"continue", 0, 0},
    {"exit", 0, 0}, {"return", 1, 0}, {"throw", 1, 1}, {"catch", 1, 1}, {"extend", 2, 1},
    {"debase", 1, 1}, {"to-local-file", 1, 1}, {"wait", 1, 1}, {"checksum", 2, 1},
    {"unset", 1, 0}, {"new-line", 2, 2}, {"new-line?", 1, 0}, {"enbase", 1, 1},
    {"context?", 1, 0}, {"set-env", 2, 0}, {"get-env", 1, 0}, {"list-env", 0, 0},
    {"now", 0, 10}, {"sign?", 1, 0}, {"as", 2, 0}, {"call", 1, 7}, {"zero?", 1, 0},
    {"size?", 1, 0}, {"browse", 1, 0}, {"compress", 2, 0}, {"decompress", 2, 1},
    {"recycle", 0, 2}, {"transcode", 1, 7}, {"apply", 2, 2},
};

// The table is reset before registering, so calling init again starts from an empty table rather
// than adding to the old one. entries is static, so its storage outlives this call.
void init() {
  table = Table{};
  static const Entry entries[kCount] = {
      if_star, unless_star, either_star, any_star, all_star,       // 1-5
      while_star, until_star, loop_star, repeat_star,              // 6-9
      forever_star, foreach_star, forall_star, remove_each_star,   // 10-13
      func_star, function_star, does_star, has_star, switch_star,  // 14-18
      case_star, do_star, get_star, set_star,                      // 19-22
      print_star, prin_star, equal_q_star, not_equal_q_star,       // 23-26
      strict_equal_q_star, lesser_q_star, greater_q_star,          // 27-29
      lesser_or_equal_q_star, greater_or_equal_q_star,             // 30-31
      same_q_star, not_star, type_q_star, reduce_star,             // 32-35
      compose_star, stats_star, bind_star, in_star, parse_entry,   // 36-40
      union_star, intersect_star, unique_star, difference_star,    // 41-44
      exclude_star, complement_q_star, dehex_star, enhex_star,     // 45-48
      negative_q_star, positive_q_star, max_star, min_star,        // 49-52
      shift_star, to_hex_star, sine_star, cosine_star,             // 53-56
      tangent_star, arcsine_star, arccosine_star, arctangent_star,  // 57-60
      arctangent2_star, NaN_q_star, log_2_star, log_10_star,       // 61-64
      log_e_star, exp_star, square_root_star,                      // 65-67
      construct_star, value_q_star, try_star,                     // 68-70
      uppercase_star, lowercase_star, as_pair_star,                // 71-73
      as_point2D_star, as_point3D_star, as_money_star,             // 74-76
      break_star, continue_star, exit_star, return_star,           // 77-80
      throw_star, catch_star, extend_star,                         // 81-83
      debase_star, to_local_file_star, wait_star, checksum_star,   // 84-87
      unset_star, new_line_star, new_line_q_star, enbase_star,     // 88-91
      context_q_star, set_env_star, get_env_star, list_env_star,   // 92-95
      now_star, sign_q_star, as_star, call_star,                   // 96-99
      zero_q_star, size_q_star, browse_star, compress_star,        // 100-103
      decompress_star, recycle_star, transcode_star, apply_star,   // 104-107
  };
  // kCount entries go in by position, so a function left out or added here would shift every later
  // native onto a different name from kInfo.
  register_(kCount, entries);
}

}  // namespace zel::natives
