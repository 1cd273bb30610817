// The command splitter of `call` and its metacharacter test.
#include "services/call_command.h"

namespace zel::call {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks the text once with the cursor at_, which all the private steps share and advance; run
// drives them one argument at a time.
class Splitter {
 public:
  explicit Splitter(std::string_view text) : text_(text) {}

  std::optional<std::vector<std::string>> run() {
    std::vector<std::string> args;
    // skip_blanks returns false at the end of the text, so an empty or all-blank command gives an
    // empty list rather than nullopt.
    while (skip_blanks()) {
      std::string arg;
      if (!read_argument(arg)) return std::nullopt;
      args.push_back(std::move(arg));
    }
    return args;
  }

 private:
  bool skip_blanks() {
    while (at_ < text_.size() && blank(text_[at_])) ++at_;
    return at_ < text_.size();
  }

  bool read_argument(std::string& arg) {
    while (at_ < text_.size() && !blank(text_[at_])) {
      const char c = text_[at_++];
      // A quote inside an argument does not end it: after the quoted part the loop keeps
      // appending, which joins a"b c"d into one argument.
      if (c == '\'') {
        if (!single_quoted(arg)) return false;
      } else if (c == '"') {
        if (!double_quoted(arg)) return false;
      } else if (c == '\\' && at_ < text_.size()) {
        arg.push_back(text_[at_++]);
      } else {
        arg.push_back(c);
      }
    }
    return true;
  }

  bool single_quoted(std::string& arg) {
    const std::size_t close = text_.find('\'', at_);
    // No closing quote: the whole command is refused.
    if (close == std::string_view::npos) return false;
    arg.append(text_.substr(at_, close - at_));
    at_ = close + 1;
    return true;
  }

  bool double_quoted(std::string& arg) {
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Any other backslash inside double quotes is kept along with the character after it, so \n
      // stays two characters.
      if (c == '\\' && at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\\')) {
        arg.push_back(text_[at_++]);
      } else {
        arg.push_back(c);
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<std::string>> split_command(std::string_view command) {
  return Splitter(command).run();
}

bool has_shell_metacharacters(std::string_view command) {
  return command.find_first_of("|&;<>()$`\\\"'*?[]#~=\r\n") != std::string_view::npos;
}

}  // namespace zel::call
