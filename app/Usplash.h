// The splash window, up while the main window measures the processor.
#pragma once

#include "toolkit/Forms.h"

namespace quarzel {

class TCpuspeed : public TForm {
 public:
  explicit TCpuspeed(TComponent* AOwner);

  TImage* Image1 = nullptr;
};

extern TCpuspeed* Cpuspeed;

// The splash picture: a processor package, 300 x 300 pixels, as the program
// carries it.
TBitmap SplashPicture();
// The same picture drawn from its shapes: how the carried one was made.
TBitmap ProcessorPicture();

}  // namespace quarzel
