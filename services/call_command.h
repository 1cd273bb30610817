// How `call` turns a command string into a program and its arguments, without a shell.
//
// Splitting rules:
// - Blanks (space, tab, CR, LF) outside quotes separate arguments; runs of them count as one, and
//   leading and trailing blanks are ignored.
// - Single quotes take everything up to the next single quote literally.
// - Double quotes take everything up to the next unescaped double quote literally, except that
//   a backslash followed by a double quote or a backslash stands for that second character.
// - Outside quotes a backslash makes the next character literal (a final backslash stays).
// - Quoted and unquoted pieces next to each other join into one argument: a"b c"d is "ab cd";
//   "" alone is an empty argument.
// - A quote left open makes the command invalid: nothing is started.
// No other character is special: there are no variables, globs, pipes or redirections. Those
// need `/shell`, which hands the whole command to "/bin/sh -c".
//
// A program that is not found is retried through the shell only when the command holds none of
// the shell's metacharacters, so the retry reaches shell built-ins (`exit 3`, `cd dir`) and never
// changes what a command means.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::call {

// The arguments of the command (the program first); nullopt when a quote is left open.
std::optional<std::vector<std::string>> split_command(std::string_view command);

// True when the command holds a character the shell treats specially:
// | & ; < > ( ) $ ` \ " ' * ? [ ] # ~ = CR LF.
bool has_shell_metacharacters(std::string_view command);

}  // namespace zel::call
