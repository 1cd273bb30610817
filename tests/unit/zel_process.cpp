// Running the zel binary in a child process (see zel_process.h).
#include "tests/unit/zel_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zel::test {

TempFolder::TempFolder() {
  // mkdtemp replaces the X's in this buffer in place, so afterwards the buffer holds the folder's
  // path.
  char pattern[] = "/tmp/zel-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload of remove_all reports errors instead of throwing, so the destructor
  // never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name, const std::string& text) const {
  const std::string p = file(name);
  // The stream is binary, so the text is written byte for byte. A failed open is not reported, and
  // the path is returned anyway.
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

[[noreturn]] void exec_child(const char* binary, const std::vector<std::string>& args,
                             const std::string& folder, const std::string& input_file, int out) {
  // Runs only in the forked child. Standard input comes from the file or /dev/null, and standard
  // output and error both go to the pipe's write end. HOME and APPDATA are pointed at the folder
  // before exec.
  const int in = open(input_file.empty() ? "/dev/null" : input_file.c_str(), O_RDONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (chdir(folder.c_str()) != 0) _exit(127);
  setenv("HOME", folder.c_str(), 1);
  setenv("APPDATA", folder.c_str(), 1);
  // argv[0] is the binary's path, and the array ends with a null pointer as execv requires. Exit
  // status 127 means chdir or execv failed.
  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(binary, argv.data());
  _exit(127);
}

}  // namespace

Outcome run_zel(const std::vector<std::string>& args, const std::string& folder,
                const std::string& input_file) {
  return run_program(ZEL_BINARY, args, folder, input_file);
}

Outcome run_program(const char* binary, const std::vector<std::string>& args,
                    const std::string& folder, const std::string& input_file) {
  int out[2];
  // If the pipe cannot be made, the default Outcome is returned, with status -1.
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    exec_child(binary, args, folder, input_file, out[1]);
  }
  // The parent closes its copy of the write end, so read sees end of file once the child has
  // closed its own. Reading to the end before waitpid keeps the child from blocking on a full
  // pipe.
  close(out[1]);
  Outcome r;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    r.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace zel::test
