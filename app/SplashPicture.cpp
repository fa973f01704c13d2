// The splash picture as the program carries it: the bytes of
// data/splash.rgb555 (300 x 300 pixels, two bytes each, least significant
// first), linked into the program like any other resource. Drawing it anew
// at every start cost a quarter of the start-up time.
#include <cstring>

#include "app/Usplash.h"

// Read-only data is .rodata in an ELF object and .rdata in a Windows one,
// whose assembler has no section stack: there the compiler's .text follows.
// The symbols carry their assembler names, as 32-bit Windows would otherwise
// expect a leading underscore.
#if defined(__ELF__)
#define QUARZEL_READ_ONLY_DATA ".pushsection .rodata\n"
#define QUARZEL_END_OF_DATA ".popsection\n"
#else
#define QUARZEL_READ_ONLY_DATA ".section .rdata, \"dr\"\n"
#define QUARZEL_END_OF_DATA ".text\n"
#endif

// One line of assembly per line of source.
// clang-format off
asm(QUARZEL_READ_ONLY_DATA
    ".balign 2\n"
    "quarzel_splash_picture:\n"
    ".incbin \"" QUARZEL_SPLASH_PICTURE "\"\n"
    "quarzel_splash_picture_end:\n"
    QUARZEL_END_OF_DATA);
// clang-format on

extern "C" const unsigned char quarzel_splash_picture[] asm("quarzel_splash_picture");
extern "C" const unsigned char quarzel_splash_picture_end[] asm("quarzel_splash_picture_end");

namespace quarzel {

TBitmap SplashPicture() {
  constexpr int kSize = 300;
  TBitmap picture{kSize, kSize, std::vector<uint16_t>(kSize * kSize)};
  const size_t bytes = static_cast<size_t>(quarzel_splash_picture_end - quarzel_splash_picture);
  if (bytes != picture.Pixels.size() * 2) return picture;  // a blank picture rather than none
  for (size_t i = 0; i < picture.Pixels.size(); ++i) {
    picture.Pixels[i] = static_cast<uint16_t>(quarzel_splash_picture[2 * i] |
                                              quarzel_splash_picture[2 * i + 1] << 8);
  }
  return picture;
}

}  // namespace quarzel
