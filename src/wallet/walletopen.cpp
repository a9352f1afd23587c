#include <road/userwallet.h>

void UserWallet::open(QWidget *)
{
}
