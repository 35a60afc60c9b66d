// SPDX-License-Identifier: MIT
//
// A DLL built as the library is (textdes_EXPORTS defined), holding one member
// of the public class.
#include <des/des.h>

DES* DES::getInstance()
{
    return nullptr;
}
