// Running the real zel binary from a test: a temporary folder that is the process's working
// folder, HOME and APPDATA (so nothing touches a real home), standard input from a file, and
// standard output and error captured together.
#pragma once
#include <string>
#include <vector>

namespace zel::test {

struct Outcome {
  std::string output;
  int status = -1;  // the exit status, or 128 + the signal that ended the process
};

// A folder made under /tmp when constructed and removed with everything in it when destroyed.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes the text to the named file in the folder; answers its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

std::string read_file(const std::string& path);

// Runs zel with the arguments in `folder`, with the input file as its standard input
// (/dev/null when empty).
Outcome run_zel(const std::vector<std::string>& args, const std::string& folder,
                const std::string& input_file = "");
// The same with another program of the build.
Outcome run_program(const char* binary, const std::vector<std::string>& args,
                    const std::string& folder, const std::string& input_file = "");

}  // namespace zel::test
