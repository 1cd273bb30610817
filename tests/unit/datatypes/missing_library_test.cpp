// A host without an optional library, made by refusing its soname (ZEL_REFUSED_LIBRARIES) in a
// zel process of its own (each library is loaded once per process): the features that need it
// raise internal `feature-na`, digests and images alike, and the features that need another
// library or none work on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "../zel_process.h"

namespace zel {
namespace {

// For each format: the outcome of saving an image and of loading data that starts with the
// format's signature (too short to decode: bad-media when the library is there); then a digest.
constexpr const char* kScript = R"(Zel []
image: make image! [2x2 1.2.3]
foreach [format signature] [
	png #{89504E470D0A1A0A00} jpeg #{FFD8FF00} gif #{47494638396100} tiff #{49492A0000}
	bmp #{424D00}
][
	saved: try [save/as none image format]
	loaded: try [load/as signature format]
	print [format either error? saved [saved/id] ['saved] either error? loaded [loaded/id] ['loaded]]
]
digest: try [checksum "a" 'sha256]
print ['sha256 either error? digest [digest/id] ['digest]]
)";

struct MissingCase {
  const char* refused;
  const char* expected;
};

std::string run_refusing(const char* sonames) {
  const test::TempFolder folder;
  const std::string script = folder.write("refused.zel", kScript);
  setenv("ZEL_REFUSED_LIBRARIES", sonames, 1);
  const test::Outcome outcome = test::run_zel({script}, folder.path());
  unsetenv("ZEL_REFUSED_LIBRARIES");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  return outcome.output;
}

TEST(MissingLibrary, ItsFeaturesAreNotAvailableAndTheOthersWork) {
  const MissingCase cases[] = {
      {"",
       "png saved bad-media\njpeg saved bad-media\ngif saved bad-media\n"
       "tiff saved bad-media\nbmp saved bad-media\nsha256 digest\n"},
      {"libpng16.so.16",
       "png feature-na feature-na\njpeg saved bad-media\ngif saved bad-media\n"
       "tiff saved bad-media\nbmp saved bad-media\nsha256 digest\n"},
      {"libjpeg.so.62:libgif.so.7:libtiff.so.6",
       "png saved bad-media\njpeg feature-na feature-na\ngif feature-na feature-na\n"
       "tiff feature-na feature-na\nbmp saved bad-media\nsha256 digest\n"},
      {"libcrypto.so.3",
       "png saved bad-media\njpeg saved bad-media\ngif saved bad-media\n"
       "tiff saved bad-media\nbmp saved bad-media\nsha256 feature-na\n"},
  };
  for (const MissingCase& c : cases) EXPECT_EQ(run_refusing(c.refused), c.expected) << c.refused;
}

}  // namespace
}  // namespace zel
