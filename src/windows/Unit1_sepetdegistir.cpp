// The change path of a basket line opens the add-to-basket dialog on the line; until that dialog
// is in, a change does nothing.
#include "Unit1.h"

void TForm1::EditBasketLine(int)
{
}
