#include "app/Usplash.h"

namespace quarzel {

TCpuspeed* Cpuspeed = nullptr;

TCpuspeed::TCpuspeed(TComponent* AOwner) : TForm(AOwner) {
  SetName("Cpuspeed");
  SetCaption("Wait calculating cpu speed");
  // Centred on the screen; the designed position only matters without one.
  SetBounds(343, 238, 297, 237);
  SetPosition(TPosition::poScreenCenter);
  SetBorderIcons(0);
  SetColor(TColor::clWhite);
  SetFormStyle(TFormStyle::fsStayOnTop);

  // The picture starts 40 pixels above the window, so its top rows are cut.
  Image1 = PlaceControl<TImage>(*this, *this, "Image1", 0, -40, 313, 281, "");
  Image1->SetPicture(SplashPicture());
  AfterConstruction();
}

}  // namespace quarzel
