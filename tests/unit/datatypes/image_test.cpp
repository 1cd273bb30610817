// image! below the language: the collector frees the pixels of unreachable images, image/delete
// makes later pixel access a bad-media error, and the helpers the clipboard and the text UI use
// (pixels from memory, scaling, signatures) give the pixels they should.
#include <cstring>

#include "datatypes/binary.h"
#include "datatypes/image.h"
#include "datatypes/image_backend.h"
#include "runtime/externals.h"
#include "runtime/externals_probe.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

class Image : public Booted {
 protected:
  // Counts the slots of the externals table that are in use and whose class, after masking the
  // class word, is named image.
  static int live_images() {
    int n = 0;
    for (i32 i = 0; i < externals::probe::slot_count(); ++i) {
      const externals::Slot& s = externals::slot(i);
      if (s.class_word != externals::kFree &&
          std::strcmp(
              externals::probe::class_name(static_cast<int>(s.class_word & externals::kClassMask)),
              "image") == 0) {
        ++n;
      }
    }
    return n;
  }
};

TEST_F(Image, CollectorFreesUnreachablePixels) {
  eval("kept: make image! 3x3");
  const int before = live_images();
  // The five images are unreachable once the loop ends, so after recycle the count is back to
  // before.
  eval("loop 5 [make image! 10x10] recycle");
  EXPECT_EQ(live_images(), before);
  // Dropping the only reference to kept lets the collector free its pixels too.
  eval("kept: none recycle");
  EXPECT_EQ(live_images(), before - 1);
}

TEST_F(Image, DeletedPixelsAreBadMedia) {
  Cell img = eval("img: make image! [2x2 1.2.3]");
  EXPECT_EQ(mold(eval("pick img 1")), "1.2.3.0");
  // img here is a copy of the cell that the word img holds. Deleting through it still makes all
  // four later accesses through the word raise.
  image::delete_(&img);
  for (const char* source : {"pick img 1", "img/rgb", "mold img", "copy img"}) {
    try {
      eval(source);
      // Reaching this line means the access returned instead of raising.
      ADD_FAILURE() << source << " read deleted pixels";
    } catch (const FiredError& e) {
      EXPECT_EQ(e.category, ErrorCategory::access) << source;
      EXPECT_EQ(e.id, access_error::bad_media) << source;
    }
  }
}

TEST_F(Image, PixelsFromMemoryAreCopied) {
  // Three pixels of 4 bytes make 12 bytes per row.
  u8 memory[2 * 12] = {};  // two rows of 3 pixels; the stride leaves no gap
  for (int i = 0; i < 24; ++i) memory[i] = static_cast<u8>(i);
  Cell made{};
  // CellRoot keeps the image reachable while extract_data may allocate.
  const CellRoot keep(made);
  image::make_at(&made, image::make_from_memory(3, 2, 0, memory), 3, 2);
  // Changing the source after the image is made must not show in its pixels, so the first byte
  // must still read 0.
  memory[0] = 99;
  const Cell* argb = image::extract_data(&made, image::argb_mode);
  ASSERT_EQ(binary::length_from_head(const_cast<Cell*>(argb)), 24);
  EXPECT_EQ(*arena::at(binary::head_address(const_cast<Cell*>(argb))), 0);
  EXPECT_EQ(*(arena::at(binary::head_address(const_cast<Cell*>(argb))) + 23), 23);
}

TEST_F(Image, ResizingSamplesTheNearestPixel) {
  Cell img = eval("make image! [2x1 #{0102030A0B0C}]");
  const CellRoot keep(img);
  const Cell* big = image::push_resized(&img, 4, 2);
  Cell copy = *big;
  // Each source pixel is repeated twice along the row and the one row is repeated twice, so 010203
  // and 0A0B0C each occur twice in each of the two rows.
  EXPECT_EQ(mold(copy), "make image! [4x2 #{\n    0102030102030A0B0C0A0B0C0102030102030A0B0C0A0B0C\n}]");
}

TEST_F(Image, KnownSignatures) {
  for (const char* source : {"#{89504E47}", "#{FFD8FF}", "#{424D}", "#{474946383761}",
                             "#{474946383961}", "#{49492A00}", "#{4D4D002A}"}) {
    Cell b = eval(source);
    EXPECT_TRUE(image::known_format_q(&b)) << source;
  }
  // A prefix that is too short, a changed byte and an empty binary are all rejected.
  for (const char* source : {"#{89504E}", "#{474946383861}", "#{49492B00}", "#{}"}) {
    Cell b = eval(source);
    EXPECT_FALSE(image::known_format_q(&b)) << source;
  }
}

}  // namespace
}  // namespace zel::test
