// The splash window, up while the main window measures the processor.
#pragma once

#include "platform/Forms.h"

namespace quarzel {

class TCpuspeed : public TForm {
 public:
  explicit TCpuspeed(TComponent* AOwner);

  TImage* Image1 = nullptr;
};

extern TCpuspeed* Cpuspeed;

// The splash picture: a processor package, 300 x 300 pixels.
TBitmap ProcessorPicture();

}  // namespace quarzel
